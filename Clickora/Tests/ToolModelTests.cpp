/*
 * Checks the entries behind the toolbox: their raw values, the default list, the dictionary form
 * they are stored in, and the titles, icons and options they show. Tools of several kinds share
 * one list of ToolModel pointers, so the tests cast an entry to its kind before reading that
 * kind's own fields. Storing goes from object to dictionary and back, and whole lists are compared
 * in dictionary form. Titles and icons also depend on replaceable functions in
 * MenuModelServices::shared(), which some tests swap for lambdas.
 */
#include "Const.h"
#include "FinderToolModel.h"
#include "ImageFormatToolModel.h"
#include "MenuModelServices.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "ServiceToolModel.h"
#include "SnapbayToolModel.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"
#include "ToolType.h"

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace {

// The services object is one shared instance, so a lambda set in one test would still answer in
// the next, for example by reporting an application as installed. A test that replaces a function
// there needs this fixture for its reset.
class ToolModelTest : public ::testing::Test {
protected:
    void TearDown() override { MenuModelServices::shared().reset(); }
};

// Works for number and string enums alike. Two cases sharing one raw value would fail here,
// because the lookup can return only one of them.
template <typename E> void expectRoundTrip(std::initializer_list<E> cases)
{
    for (auto value : cases)
        EXPECT_EQ(fromRaw<E>(rawValue(value)), value) << rawValue(value);
}

} // namespace

TEST(ToolVocabulary, RawValuesAreExactLookups)
{
    EXPECT_EQ(fromRaw<ToolType>(5), ToolType::service);
    // A number outside the enum gives nullopt instead of the nearest case: 5 is a tool type, its
    // neighbour 6 is not.
    EXPECT_EQ(fromRaw<ToolType>(6), std::nullopt);
    EXPECT_EQ(fromRaw<ToolType>(-1), std::nullopt);
    EXPECT_EQ(fromRaw<MenuItemTag>(10003), MenuItemTag::md5);
    EXPECT_EQ(fromRaw<MenuItemTag>(10007), MenuItemTag::paste);
    // The tags are checked just outside both ends: 10007 is still a tag, while 9999 and 10008 are
    // not.
    EXPECT_EQ(fromRaw<MenuItemTag>(9999), std::nullopt);
    EXPECT_EQ(fromRaw<MenuItemTag>(10008), std::nullopt);
    EXPECT_EQ(fromRaw<FinderToolType>("Copy File(Folder) Name"), FinderToolType::copyName);
    // Text must match character by character, so one extra space before the bracket is enough to
    // make it unknown. Stored entries hold these strings too, so rewording one would make entries
    // saved with the old text fall back to a default kind.
    EXPECT_EQ(fromRaw<FinderToolType>("Copy File (Folder) Name"), std::nullopt);
    EXPECT_EQ(fromRaw<PackwellRightMenuItem>("Preview"), PackwellRightMenuItem::preview);
    EXPECT_EQ(fromRaw<PackwellRightMenuItem>("preview"), std::nullopt);
    EXPECT_EQ(fromRaw<SnapbayToolType>("Pin\u3001Annotation by Snapbay"), SnapbayToolType::stickerAndMarkup);
    // An ASCII comma is a different character from the ideographic comma U+3001 in the real value,
    // so this finds nothing.
    EXPECT_EQ(fromRaw<SnapbayToolType>("Pin,Annotation by Snapbay"), std::nullopt);

    using F = FinderToolType;
    expectRoundTrip({ F::fileInfo, F::sendShortcutToDesktop, F::airdrop, F::copyName, F::createFolderByFilename, F::cut,
        F::paste, F::dissolveFolder, F::setAsWallpaper, F::copyPath, F::addToCommonPath, F::deleteDirectly,
        F::grantWritePermission, F::unhideAll, F::hideAll, F::unhideSelected, F::hideSelected,
        F::hideOrShowFileExtension, F::fixGarbledFilename });
    using I = ImageFormatToolType;
    expectRoundTrip({ I::webp, I::heic, I::jpg, I::png, I::icns, I::macOSSet, I::iOSSet });
    expectRoundTrip(
        { PackwellToolType::compress7Z, PackwellToolType::compressZIP, PackwellToolType::extractToCurrentFloder });
    expectRoundTrip(
        { ServiceToolType::baiduTranslate, ServiceToolType::googleTranslate, ServiceToolType::convertToQRCode });
    using P = PackwellRightMenuItem;
    expectRoundTrip({ P::decompressToCurrentFolder, P::quickCompressToSeparateZipAndDeleteOriginalFiles,
        P::encryptAndCompressToSeparateZip, P::setEncryptionPassword });
    EXPECT_EQ(rawValue(P::setEncryptionPassword), "Set encryption password");
}

TEST_F(ToolModelTest, DefaultToolbox)
{
    auto list = ToolModel::defaultList();
    // The checks below address tools by position, so adding, removing or moving a default tool
    // means adjusting these numbers as well.
    ASSERT_EQ(list.size(), 59u);
    // Gives null for a tool of another kind, which the loop further down relies on when it walks
    // the whole list.
    auto finderAt = [&](std::size_t i) { return dynamic_cast<FinderToolModel*>(list[i].get()); };
    ASSERT_NE(finderAt(6), nullptr);
    EXPECT_EQ(finderAt(6)->finderToolType(), FinderToolType::dissolveFolder);
    EXPECT_EQ(finderAt(7)->finderToolType(), FinderToolType::setAsWallpaper);
    EXPECT_EQ(finderAt(5)->selectOptionIndex(), 0);
    EXPECT_NE(dynamic_cast<SnapbayToolModel*>(list[8].get()), nullptr);
    EXPECT_EQ(finderAt(19)->finderToolType(), FinderToolType::fixGarbledFilename);
    EXPECT_EQ(dynamic_cast<ImageFormatToolModel*>(list[26].get())->format(), ImageFormatToolType::iOSSet);

    auto* terminal = dynamic_cast<OpenInAppToolModel*>(list[27].get());
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(terminal->enable());
    EXPECT_EQ(terminal->selectOptionIndex(), 1);
    EXPECT_EQ(terminal->icon(), "Open in Terminal");
    EXPECT_EQ(terminal->bundleId(), "com.apple.Terminal");
    EXPECT_EQ(terminal->name(), std::nullopt);
    auto* iterm = dynamic_cast<OpenInAppToolModel*>(list[28].get());
    EXPECT_FALSE(iterm->enable());
    EXPECT_EQ(iterm->selectOptionIndex(), 0);
    EXPECT_EQ(dynamic_cast<OpenInAppToolModel*>(list[52].get())->appName(), "RubyMine");
    EXPECT_EQ(dynamic_cast<PackwellToolModel*>(list[55].get())->toolType(), PackwellToolType::extractToCurrentFloder);
    EXPECT_EQ(dynamic_cast<ServiceToolModel*>(list[58].get())->serviceType(), ServiceToolType::convertToQRCode);
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto* finder = finderAt(i);
        EXPECT_FALSE(finder && finder->finderToolType() == FinderToolType::paste) << i;
        // Rows 0 to 27 and 53 to 58 start switched on; the 25 rows from 28 to 52 start off.
        EXPECT_EQ(list[i]->enable(), i <= 27 || i >= 53) << i;
        // Every default tool has its artwork in the bundle.
        EXPECT_NE(list[i]->iconImage(), nullptr) << i;
    }
    // The stored form reads back as the same list.
    EXPECT_EQ(ToolModel::jsonList(ToolModel::listFromJson([&] {
        std::vector<Dictionary> json;
        for (auto& tool : list)
            json.push_back(tool->toJson());
        return json;
    }())),
        ToolModel::jsonList(list));
}

TEST_F(ToolModelTest, DictionaryFormOfAbsentAndMistypedFields)
{
    auto tool = makeObject<FinderToolModel>(FinderToolType::paste, true);
    auto json = tool->toJson();
    EXPECT_EQ(json.at("name"), Value(""));
    EXPECT_EQ(json.at("icon"), Value(""));
    // The dictionary has no form for a missing index, so -1 stands for it and becomes nullopt
    // again on reading.
    EXPECT_EQ(json.at("selectOptionIndex"), Value(-1));
    EXPECT_EQ(json.at("type"), Value(0u));
    FinderToolModel back(json);
    // The trip is not exact for names: "" comes back as an empty string, not as nullopt.
    EXPECT_EQ(back.name(), std::string(""));
    EXPECT_EQ(back.icon(), std::string(""));
    EXPECT_EQ(back.selectOptionIndex(), std::nullopt);
    EXPECT_EQ(back.finderToolType(), FinderToolType::paste);

    // Only -1 means "no index"; -2 is kept as it is. An unknown kind falls back to fileInfo and
    // does not fail.
    FinderToolModel minusTwo(Dictionary { { "selectOptionIndex", -2 }, { "finderToolType", "Nope" } });
    EXPECT_EQ(minusTwo.selectOptionIndex(), -2);
    EXPECT_EQ(minusTwo.finderToolType(), FinderToolType::fileInfo);
    FinderToolModel empty(Dictionary {});
    // With no keys at all the name is nullopt but the icon is an empty string, so the two fields
    // treat absence differently.
    EXPECT_EQ(empty.name(), std::nullopt);
    EXPECT_EQ(empty.icon(), std::string(""));
    EXPECT_FALSE(empty.enable());

    for (auto& stored : std::vector<Value> { "Pin\u3001Annotation by Snapbay", "", Value(), 3 }) {
        Dictionary entry { { "type", 3 } };
        // The null value stands for a missing key, so it is not put into the entry. The four cases
        // are thus a valid string, an empty one, no key, and a number where text belongs.
        if (!stored.isNull())
            entry["toolType"] = stored;
        EXPECT_EQ(SnapbayToolModel(entry).toolType(), SnapbayToolType::stickerAndMarkup) << stored.description();
    }
    EXPECT_EQ(SnapbayToolModel(Dictionary { { "toolType", "Screenshots by Snapbay" } }).toolType(),
        SnapbayToolType::screenshot);
}

TEST_F(ToolModelTest, ListReaderDropsUnknownKindsAndAddsTheDissolveAndWallpaperTools)
{
    // The first two entries are dropped: 7 is no tool type, and "0" is text where a number is
    // needed. The third has a valid type, so it stays even though its finder kind is unknown.
    auto list = ToolModel::listFromJson({ Dictionary { { "type", 7 } }, Dictionary { { "type", "0" } },
        Dictionary { { "type", 0 }, { "finderToolType", "Nope" } } });
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(dynamic_cast<FinderToolModel*>(list[0].get())->finderToolType(), FinderToolType::fileInfo);

    std::vector<Dictionary> older;
    for (auto& tool : ToolModel::defaultList()) {
        // Names are optional, and nullopt differs from both strings, so unnamed tools are kept.
        // Two of the 59 tools go, which leaves 57.
        if (tool->name() != std::string("Dissolve Folder") && tool->name() != std::string("Set as Wallpaper"))
            older.push_back(tool->toJson());
    }
    ASSERT_EQ(older.size(), 57u);
    auto upgraded = ToolModel::listFromJson(older);
    ASSERT_EQ(upgraded.size(), 59u);
    // Equality with the default list also proves the position: the two added tools must land at 6
    // and 7, not at the end.
    EXPECT_EQ(ToolModel::jsonList(upgraded), ToolModel::jsonList(ToolModel::defaultList()));
    // A list holding the dissolve tool is read as it is.
    EXPECT_EQ(ToolModel::listFromJson(std::vector<Dictionary>(upgraded.size() - 1, upgraded[6]->toJson())).size(), 58u);
}

TEST_F(ToolModelTest, TitlesIconsAndOptions)
{
    auto& services = MenuModelServices::shared();
    OpenInAppToolModel vscode("Open in VSCode", "VSCode", "com.microsoft.VSCode", false);
    EXPECT_EQ(vscode.showName(), "Open in VSCode");
    EXPECT_EQ(vscode.options(), std::nullopt);
    services.fullPathForApplication = [](const std::string& name) -> std::optional<std::string> {
        if (name == "VSCode")
            return "/Applications/Visual Studio Code.app";
        return std::nullopt;
    };
    // The title now comes from the application's file name without ".app", not from the name given
    // to the constructor.
    EXPECT_EQ(vscode.showName(), "Open in Visual Studio Code");

    OpenInAppToolModel terminal("Open in Terminal", "Terminal", "", true);
    EXPECT_EQ(terminal.options(), (std::vector<std::string> { "Open in New Tab", "Open in New Window" }));
    EXPECT_EQ(FinderToolModel(FinderToolType::copyPath, true).options(), std::nullopt);
    EXPECT_EQ(ImageFormatToolModel(ImageFormatToolType::png, true).options(), std::nullopt);
    EXPECT_EQ(FinderToolModel(FinderToolType::deleteDirectly, true).options()->at(1), "Do Not Require Confirmation");

    PackwellToolModel packwell(PackwellToolType::compressZIP, true);
    // A custom icon name has no effect on an archive tool, whose picture is its application's
    // logo.
    packwell.setIcon("Cut");
    EXPECT_EQ(packwell.iconImage(), NSImage::imageNamed("Packwell_logo"));
    SnapbayToolModel snapbay(SnapbayToolType::screenshot, true);
    EXPECT_EQ(snapbay.showName(), "Snapbay Screenshot");
    services.appIsInstalled
        = [](const std::string& id) { return id == "com.fernlake.PackwellPro" || id == "com.fernlake.SnapbayPro"; };
    // The same objects change their logo and title here, so both are worked out on each call and
    // must not be kept from construction.
    EXPECT_EQ(packwell.iconImage(), NSImage::imageNamed("Packwell_Pro_logo"));
    EXPECT_EQ(snapbay.iconImage(), NSImage::imageNamed("Snapbay_Pro_logo"));
    EXPECT_EQ(snapbay.showName(), "Snapbay Pro Screenshot");
    snapbay.setName("");
    // An empty name hides the title altogether instead of bringing back the default one.
    EXPECT_EQ(snapbay.showName(), std::nullopt);
    // Two missing pictures would compare equal as null, so the checks above prove something only
    // if this one holds.
    ASSERT_NE(packwell.iconImage(), nullptr);
    EXPECT_NE(packwell.iconImage(), NSImage::imageNamed("Packwell_logo"));
}

TEST_F(ToolModelTest, AnAddedApplicationSavesItsIconInTheGroup)
{
    TemporaryDirectory folder;
    TestBundle app(folder / "Nova.app");
    app.setInfo({ { "CFBundleIdentifier", "com.example.nova" } });
    MenuModelServices::shared().iconForFile = [](const std::string&) { return NSImage::imageNamed("open_in"); };
    auto tool = OpenInAppToolModel::fromApplication(app.path());
    EXPECT_FALSE(tool->enable());
    EXPECT_EQ(tool->appName(), "Nova");
    EXPECT_EQ(tool->bundleId(), "com.example.nova");
    // The icon field holds a file name inside kOtherAppIconsPath() here, unlike the built-in
    // tools, whose icon names artwork in the bundle.
    EXPECT_EQ(tool->icon(), "Open in Nova.png");
    EXPECT_EQ(tool->selectOptionIndex(), std::nullopt);
    auto saved = NSImage::imageWithContentsOfFile(kOtherAppIconsPath() + "Open in Nova.png");
    ASSERT_NE(saved, nullptr);
    auto image = tool->iconImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(tool->showName(), "Open in Nova");

    // Read once while the file stays as it is; read again once it changes, and gone with it.
    EXPECT_EQ(tool->iconImage(), image);
    auto larger = NSImage::imageNamed("open_in")->TIFFRepresentation();
    ASSERT_TRUE(larger);
    auto path = kOtherAppIconsPath() + "Open in Nova.png";
    {
        // The block closes the stream, so all bytes are on disk before the icon is read again.
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(larger->data()), std::streamsize(larger->size()));
    }
    auto reread = tool->iconImage();
    ASSERT_NE(reread, nullptr);
    // A new object shows that the file was really read again and the kept picture was not handed
    // out.
    EXPECT_NE(reread, image);
    std::filesystem::remove(path);
    EXPECT_EQ(tool->iconImage(), nullptr);
}
