/*
 * Checks the records behind the menus, PathModel, NewFileModel and FileIconModel: their built-in
 * lists, their dictionary form and how they treat damaged values. A value of the wrong type turns
 * into an empty string, false or empty data and leaves the other fields alone. Some tests replace
 * hooks of the shared MenuModelServices with lambdas that capture locals, so they must reset it
 * before those locals go. The icon test sets real custom icons on temporary files and reads them
 * back through FinderMetadata.
 */
#include "FileIconModel.h"
#include "FinderMetadata.h"
#include "MenuModelServices.h"
#include "ModelTestEnvironment.h"
#include "NSFileManager.h"
#include "NewFileModel.h"
#include "PathModel.h"
#include "TemporaryDirectory.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

TEST(PathModel, DictionaryFormDefaultsAndHome)
{
    // The number 12 is not converted to "12"; the path becomes empty while the name is still read.
    PathModel numeric(Dictionary { { "path", 12 }, { "name", "Twelve" } });
    EXPECT_EQ(numeric.path(), "");
    EXPECT_EQ(numeric.name(), "Twelve");
    auto sendTo = PathModel::defaultSendFileToDirList();
    ASSERT_EQ(sendTo.size(), 5u);
    EXPECT_EQ(sendTo[0]->path(), "~/Downloads");
    EXPECT_EQ(sendTo[4]->path(), "~/Documents");
    auto common = PathModel::defaultCommonDirList();
    ASSERT_EQ(common.size(), 3u);
    EXPECT_EQ(common[0]->expandedPath(), ModelTestEnvironment::home() + "/Music");
    EXPECT_EQ(common[0]->path(), "~/Music");
    // A tilde is expanded at the start of a path only.
    EXPECT_EQ(PathModel("/a/~b", "").expandedPath(), "/a/~b");
    // Each call builds new objects, so changing an entry of one list cannot alter another.
    EXPECT_NE(PathModel::defaultCommonDirList()[0], common[0]);
    // The dictionary form keeps the tilde, so a stored path does not depend on the home folder.
    EXPECT_EQ(PathModel::jsonList(common)[1], Value(Dictionary { { "name", "" }, { "path", "~/Pictures" } }));
}

TEST(NewFileModel, DefaultsDictionaryFormAndTemplateNames)
{
    auto list = NewFileModel::defaultList();
    ASSERT_EQ(list.size(), 16u);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Entries 0 to 9 start enabled and 10 to 15 disabled.
        EXPECT_EQ(list[i]->enable(), i < 10) << i;
        EXPECT_FALSE(list[i]->mainMenu()) << i;
        // Entries without an icon name get their image another way, shown with the first entry
        // below.
        if (!list[i]->icon().empty()) {
            EXPECT_NE(list[i]->iconImage(), nullptr) << list[i]->icon();
        }
    }
    EXPECT_EQ(list[0]->name(), "Create custom new file");
    EXPECT_EQ(list[0]->suffix(), "");
    EXPECT_EQ(list[9]->name(), "WPS Presentation");

    NewFileModel damaged(Dictionary { { "enable", "yes" }, { "name", 3 }, { "mainMenu", true } });
    // The text "yes" does not count as true; only a real boolean does, as mainMenu shows.
    EXPECT_FALSE(damaged.enable());
    EXPECT_EQ(damaged.name(), "");
    EXPECT_TRUE(damaged.mainMenu());
    EXPECT_EQ(NewFileModel(list[7]->toJson()).toJson(), list[7]->toJson());

    // The custom entry asks the workspace for the icon of its file in the templates folder: no dot without a suffix.
    std::vector<std::string> asked;
    MenuModelServices::shared().iconForFile = [&](const std::string& path) {
        asked.push_back(path);
        return NSImage::imageNamed("txt");
    };
    auto icon = list[0]->iconImage();
    // Comes before the checks, because a failing ASSERT leaves the test at once and the hook would
    // keep a reference to the dead asked.
    MenuModelServices::shared().reset();
    EXPECT_THAT(asked, ElementsAre(ModelTestEnvironment::templatesFolder() + "Create custom new file"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size(), (NSSize { 16, 16 }));

    auto folder = ModelTestEnvironment::templatesFolder();
    NewFileModel presentation(true, "dps", "My slides", "dps", false);
    // A file left in the shared templates folder would change the first answer, so it is removed
    // beforehand.
    NSFileManager::defaultManager()->removeItemAtPath(folder + "WPS_dps.dps");
    EXPECT_EQ(presentation.templateName(), "My slides");
    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(folder + "WPS_dps.dps", {}));
    // The same object now answers differently: the template is looked for on each call, and the
    // record's own name is just the fallback.
    EXPECT_EQ(presentation.templateName(), "WPS_dps");
    EXPECT_EQ(presentation.templateFileName(), "WPS_dps.dps");
    EXPECT_EQ(NewFileModel(true, "txt", "Notes", "txt", false).templateName(), "Notes");
    EXPECT_EQ(NewFileModel(true, "", "Makefile", "", false).templateFileName(), "Makefile");
    NSFileManager::defaultManager()->removeItemAtPath(folder + "WPS_dps.dps");
}

TEST(FileIconModel, BuiltInListAndDictionaryForm)
{
    auto list = FileIconModel::defaultList();
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[8]->name(), "Mac OS1");
    for (auto& icon : list) {
        EXPECT_TRUE(icon->enable());
        EXPECT_NE(NSImage::imageWithData(icon->icon()), nullptr) << icon->name();
    }
    FileIconModel damaged(Dictionary { { "name", "Star" }, { "icon", "not data" } });
    // The missing enable key reads as false, and a string in place of icon data gives empty data.
    EXPECT_FALSE(damaged.enable());
    EXPECT_TRUE(damaged.icon().empty());
    EXPECT_EQ(FileIconModel(list[3]->toJson()).toJson(), list[3]->toJson());
}

TEST(FileIconModel, SettingAndRemovingIconsAsksForTheRightFolder)
{
    TemporaryDirectory folder;
    auto a = folder.writeFile("one/a.txt", "a");
    auto b = folder.writeFile("one/b.txt", "b");
    auto elsewhere = folder / "missing/c.txt";
    std::vector<std::string> asked;
    bool grant = true;
    // Answers at once with the value grant has at that moment, so the test can switch between
    // allowed and refused without a new hook.
    MenuModelServices::shared().requestFileAccess
        = [&](const std::string& path, bool temp, std::function<void(bool)> completion) {
              EXPECT_FALSE(temp);
              asked.push_back(path);
              completion(grant);
          };
    auto icon = FileIconModel::defaultList()[0];

    // An empty selection must end before any access is requested.
    icon->setCustomIcon({});
    EXPECT_TRUE(asked.empty());

    // For a single folder access is asked for the folder itself, not for its parent.
    icon->setCustomIcon({ folder / "one" });
    EXPECT_THAT(asked, ElementsAre(folder / "one"));
    // The outer layer tells whether reading worked and the inner one whether there is an icon;
    // value_or folds both into one, so a failed read counts as no icon.
    EXPECT_TRUE(FinderMetadata::customIcon(folder / "one").value_or(std::nullopt).has_value());

    asked.clear();
    icon->setCustomIcon({ a, b, elsewhere });
    // One request for the whole selection, although the third file lies in another folder that
    // does not exist.
    EXPECT_THAT(asked, ElementsAre(folder / "one"));
    EXPECT_TRUE(FinderMetadata::customIcon(a).value_or(std::nullopt).has_value());
    EXPECT_TRUE(FinderMetadata::customIcon(b).value_or(std::nullopt).has_value());

    grant = false;
    FileIconModel::deleteCustomIcon({ a });
    // A refusal must leave the icon set above in place.
    EXPECT_TRUE(FinderMetadata::customIcon(a).value_or(std::nullopt).has_value());
    grant = true;
    FileIconModel::deleteCustomIcon({ a, b });
    EXPECT_FALSE(FinderMetadata::customIcon(a).value_or(std::nullopt).has_value());
    EXPECT_FALSE(FinderMetadata::customIcon(b).value_or(std::nullopt).has_value());

    // Data that is no image removes the icon instead of setting one.
    icon->setCustomIcon({ a });
    // The icon was set again just before, so its absence afterwards is the work of this call.
    FileIconModel(Data { 1, 2, 3 }, "broken", true).setCustomIcon({ a });
    EXPECT_FALSE(FinderMetadata::customIcon(a).value_or(std::nullopt).has_value());
    MenuModelServices::shared().reset();
}
