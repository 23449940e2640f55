/*
 * Checks the context menu that RightMenu builds for Finder selections, and what its actions send.
 * Each test writes a Config to the application group's defaults, asks the shared RightMenu for a
 * menu, and compares a text dump of it, or calls action methods and reads the recorded URLs.
 * RightMenu, QZUserDefaults and MenuModelServices are shared objects that outlive a single test,
 * so the fixture clears the stored keys beforehand and resets the services afterwards. A menu has
 * to be built before its actions are tried, because the actions use the selection and settings of
 * the last menu. The two long constants hold the expected dumps for default settings, where
 * indentation shows submenu depth.
 */
#include "Config.h"
#include "Const.h"
#include "FinderToolModel.h"
#include "GroupContainer.h"
#include "ImageFormatToolModel.h"
#include "LogCapture.h"
#include "MenuDescription.h"
#include "MenuModelServices.h"
#include "ModelTestEnvironment.h"
#include "NSUserDefaults.h"
#include "OpenInAppToolModel.h"
#include "PackwellToolModel.h"
#include "QZUserDefaults.h"
#include "RightMenu.h"
#include "SelectionHandOff.h"
#include "ServiceToolModel.h"
#include "SnapbayToolModel.h"
#include "TemporaryDirectory.h"

#include <ctime>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>

namespace {

// Replaces the opening of URLs with a recorder, so no test launches an application, and gives each
// test its own folder of real files. The helpers turn names in that folder into the URLs a
// selection consists of.
class RightMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The services object is shared with the code under test, so replacing a function here
        // changes what RightMenu calls.
        auto& services = MenuModelServices::shared();
        // The URL without its selection token, and the selection stored under the token when it was opened.
        services.openURL = [this](const std::string& url) {
            // The token differs per click and would make exact comparison impossible. When the URL
            // has no token, find returns npos and substr keeps the whole string, so both kinds of
            // URL can be recorded the same way.
            opened.push_back(url.substr(0, url.find("&selection=")));
            // Looked up inside the callback on purpose: this proves that the selection was already
            // stored at the moment of opening. A lookup after the action would also pass if the
            // order were reversed.
            selectionWhenOpened.push_back(SelectionHandOff::pendingValue(url));
        };
        // These keys live in the group's defaults, not in the fixture, so values left by an
        // earlier test would otherwise change the menu, for example by a stored config or a
        // pending cut.
        for (auto key : { "config", "FinderSyncSelectedUrls", "FinderSyncMouseLocation", "FileCut" })
            QZUserDefaults::shared().removeObjectForGroupKey(key);
    }
    // The recorder captures this fixture by pointer. Resetting drops it before the fixture is
    // destroyed, so later code cannot call into a dead object.
    void TearDown() override { MenuModelServices::shared().reset(); }

    // Contents default to a single character, so the tests that choose tools by file type work
    // with names and extensions and not with real image or archive data.
    std::shared_ptr<NSURL> file(const std::string& name, const std::string& contents = "x")
    {
        return NSURL::fileURLWithPath(folder.writeFile(name, contents));
    }
    std::shared_ptr<NSURL> directory(const std::string& name)
    {
        // The placeholder file is what brings the folder into existence, as writeFile is given a
        // path inside it.
        folder.writeFile(name + "/.keep", "");
        return NSURL::fileURLWithPath(folder / name);
    }
    // Goes through JSON under the key "config", the way RightMenu reads its settings. Changing a
    // Config object afterwards has no effect on menus until it is stored again.
    void store(const Config& config)
    {
        QZUserDefaults::shared().setObjectForGroupKey(Value(config.toJson()), "config");
    }
    // One line per menu item with title, action, target, tag and image size, so a single
    // comparison covers the order and nesting of a whole menu.
    std::string text(const NSMenuRef& menu) { return menuDescriptionText(*menu); }

    // Declared first, so it is destroyed last among the fields.
    TemporaryDirectory folder;
    // Grows by one entry per opened URL, in the order of the clicks.
    std::vector<std::string> opened;
    // Runs parallel to opened: the same index belongs to the same click. An entry is nullopt when
    // nothing was pending for that URL, so a test that clears one list has to clear the other too.
    std::vector<std::optional<Value>> selectionWhenOpened;
};

// The default settings, three text files selected, no target.
const char* const kDefaultItemsMenu
    = "\"New File\" tag=0 image=16x16\n"
      "  \"Create custom new file\" newFile: -> RightMenu tag=0 image=16x16\n"
      "  \"TXT\" newFile: -> RightMenu tag=1 image=16x16\n"
      "  \"RTF\" newFile: -> RightMenu tag=2 image=16x16\n"
      "  \"XML\" newFile: -> RightMenu tag=3 image=16x16\n"
      "  \"Word\" newFile: -> RightMenu tag=4 image=16x16\n"
      "  \"Excel\" newFile: -> RightMenu tag=5 image=16x16\n"
      "  \"PPT\" newFile: -> RightMenu tag=6 image=16x16\n"
      "  \"WPS Writer\" newFile: -> RightMenu tag=7 image=16x16\n"
      "  \"WPS Spreadsheet\" newFile: -> RightMenu tag=8 image=16x16\n"
      "  \"WPS Presentation\" newFile: -> RightMenu tag=9 image=16x16\n"
      "\"Move file to\" tag=0 image=16x16\n"
      "  \"Downloads\" moveFileTo: -> RightMenu tag=0 image=16x16\n"
      "  \"Pictures\" moveFileTo: -> RightMenu tag=1 image=16x16\n"
      "  \"Music\" moveFileTo: -> RightMenu tag=2 image=16x16\n"
      "  \"Movies\" moveFileTo: -> RightMenu tag=3 image=16x16\n"
      "  \"Documents\" moveFileTo: -> RightMenu tag=4 image=16x16\n"
      "  \"Select Folder...\" chooseFloder: -> RightMenu tag=10000\n"
      "\"Copy file to\" tag=0 image=16x16\n"
      "  \"Downloads\" copyFileTo: -> RightMenu tag=0 image=16x16\n"
      "  \"Pictures\" copyFileTo: -> RightMenu tag=1 image=16x16\n"
      "  \"Music\" copyFileTo: -> RightMenu tag=2 image=16x16\n"
      "  \"Movies\" copyFileTo: -> RightMenu tag=3 image=16x16\n"
      "  \"Documents\" copyFileTo: -> RightMenu tag=4 image=16x16\n"
      "  \"Select Folder...\" chooseFloder: -> RightMenu tag=10001\n"
      "\"File Icon\" tag=0 image=16x16\n"
      "  \"Delete custom icon\" deleteCustomIcon: -> RightMenu tag=-1\n"
      "  \"App\" fileIcon: -> RightMenu tag=0 image=16x16\n"
      "  \"Apple\" fileIcon: -> RightMenu tag=1 image=16x16\n"
      "  \"Book\" fileIcon: -> RightMenu tag=2 image=16x16\n"
      "  \"Calendar\" fileIcon: -> RightMenu tag=3 image=16x16\n"
      "  \"Cloud\" fileIcon: -> RightMenu tag=4 image=16x16\n"
      "  \"Excel\" fileIcon: -> RightMenu tag=5 image=16x16\n"
      "  \"File\" fileIcon: -> RightMenu tag=6 image=16x16\n"
      "  \"Google\" fileIcon: -> RightMenu tag=7 image=16x16\n"
      "  \"Mac OS1\" fileIcon: -> RightMenu tag=8 image=16x16\n"
      "  \"Mac OS2\" fileIcon: -> RightMenu tag=9 image=16x16\n"
      "  \"Mac\" fileIcon: -> RightMenu tag=10 image=16x16\n"
      "  \"Mail\" fileIcon: -> RightMenu tag=11 image=16x16\n"
      "  \"Music\" fileIcon: -> RightMenu tag=12 image=16x16\n"
      "  \"Pages\" fileIcon: -> RightMenu tag=13 image=16x16\n"
      "  \"Picture\" fileIcon: -> RightMenu tag=14 image=16x16\n"
      "  \"PPT\" fileIcon: -> RightMenu tag=15 image=16x16\n"
      "  \"QQ\" fileIcon: -> RightMenu tag=16 image=16x16\n"
      "  \"Video\" fileIcon: -> RightMenu tag=17 image=16x16\n"
      "  \"WeChat\" fileIcon: -> RightMenu tag=18 image=16x16\n"
      "  \"Word\" fileIcon: -> RightMenu tag=19 image=16x16\n"
      "\"File Information\" toolbox: -> RightMenu tag=0 image=16x16\n"
      "  \"MD5\" fileInfo: -> RightMenu tag=10003\n"
      "  \"SHA1\" fileInfo: -> RightMenu tag=10004\n"
      "  \"SHA256\" fileInfo: -> RightMenu tag=10005\n"
      "  \"SHA512\" fileInfo: -> RightMenu tag=10006\n"
      "\"Send Shortcut to Desktop\" toolbox: -> RightMenu tag=1 image=16x16\n"
      "\"AirDrop\" toolbox: -> RightMenu tag=2 image=16x16\n"
      "\"Copy File (Folder) Name\" toolbox: -> RightMenu tag=3 image=16x16\n"
      "\"Create Folder by Filename\" toolbox: -> RightMenu tag=4 image=16x16\n"
      "\"Cut\" toolbox: -> RightMenu tag=5 image=16x16\n"
      "\"Copy Path\" toolbox: -> RightMenu tag=10 image=16x16\n"
      "\"Permanent Delete\" toolbox: -> RightMenu tag=12 image=16x16\n"
      "\"Grant Write Permission to Selected Files\" toolbox: -> RightMenu tag=13 image=16x16\n"
      "\"Unhide Selected Files\" toolbox: -> RightMenu tag=16 image=16x16\n"
      "\"Hide Selected Files\" toolbox: -> RightMenu tag=17 image=16x16\n"
      "\"Hide/Show file extension\" toolbox: -> RightMenu tag=18 image=16x16\n"
      "\"Fix garbled filename\" toolbox: -> RightMenu tag=19 image=16x16\n"
      "\"Compress to Archive.7z\" toolbox: -> RightMenu tag=53 image=16x16\n"
      "\"Compress to Archive.zip\" toolbox: -> RightMenu tag=54 image=16x16\n";

// The default settings on a folder background (the folder itself as selection), no target.
const char* const kDefaultBackgroundMenu = "\"New File\" tag=0 image=16x16\n"
                                           "  \"Create custom new file\" newFile: -> RightMenu tag=0 image=16x16\n"
                                           "  \"TXT\" newFile: -> RightMenu tag=1 image=16x16\n"
                                           "  \"RTF\" newFile: -> RightMenu tag=2 image=16x16\n"
                                           "  \"XML\" newFile: -> RightMenu tag=3 image=16x16\n"
                                           "  \"Word\" newFile: -> RightMenu tag=4 image=16x16\n"
                                           "  \"Excel\" newFile: -> RightMenu tag=5 image=16x16\n"
                                           "  \"PPT\" newFile: -> RightMenu tag=6 image=16x16\n"
                                           "  \"WPS Writer\" newFile: -> RightMenu tag=7 image=16x16\n"
                                           "  \"WPS Spreadsheet\" newFile: -> RightMenu tag=8 image=16x16\n"
                                           "  \"WPS Presentation\" newFile: -> RightMenu tag=9 image=16x16\n"
                                           "\"Common Folders\" tag=0 image=16x16\n"
                                           "  \"Music\" commonDir: -> RightMenu tag=0 image=16x16\n"
                                           "  \"Pictures\" commonDir: -> RightMenu tag=1 image=16x16\n"
                                           "  \"Movies\" commonDir: -> RightMenu tag=2 image=16x16\n"
                                           "\"Snapbay Screenshot\" toolbox: -> RightMenu tag=9 image=16x16\n"
                                           "\"Copy Path\" toolbox: -> RightMenu tag=10 image=16x16\n"
                                           "\"Add to Common Directories\" toolbox: -> RightMenu tag=11 image=16x16\n"
                                           "\"Unhide All Files\" toolbox: -> RightMenu tag=14 image=16x16\n"
                                           "\"Hide All Files\" toolbox: -> RightMenu tag=15 image=16x16\n"
                                           "\"Open in Terminal\" toolbox: -> RightMenu tag=27 image=16x16\n";

} // namespace

// The arguments after the selection are: whether items were clicked, whether the toolbar asked,
// the archive trigger (-1 for none), and the target. Items give (true, false), the toolbar (false,
// true) and a folder background (false, false).
TEST_F(RightMenuTest, DefaultMenusOfEveryKind)
{
    // Has to exist before the first menu is built, since it is the building that logs the missing
    // settings.
    LogCapture log;
    std::vector<std::shared_ptr<NSURL>> three { file("a.txt"), file("b.txt"), file("c.txt") };
    auto menu = RightMenu::shared();
    // With a null target the items point to RightMenu itself, which is why the dump reads "->
    // RightMenu". Tags are positions in the configured list, so tools that do not apply leave
    // gaps: after "Cut" with 5 comes "Copy Path" with 10.
    EXPECT_EQ(text(menu->menuForSelectedFileUrls(three, true, false, -1, nullptr)), kDefaultItemsMenu);
    // The logged text says that there is no locally stored configuration, which shows that the
    // menu above came from the fallback defaults.
    EXPECT_TRUE(log.contains("本地没有存储的配置信息"));

    // Stored default settings give the same menus; only the plain background menu stores the mouse location.
    store(Config());
    // For a background or toolbar menu the selection is the open folder itself, not something
    // inside it.
    auto here = std::vector { NSURL::fileURLWithPath(folder.path()) };
    // The toolbar's menu tests the tools as for items (so the folder can be dissolved, not hidden from).
    auto toolbar = menu->menuForSelectedFileUrls(here, false, true, -1, nullptr);
    EXPECT_TRUE(toolbar->itemWithTitle("Dissolve Folder"));
    EXPECT_FALSE(toolbar->itemWithTitle("Hide All Files"));
    EXPECT_TRUE(toolbar->itemWithTitle("Common Folders"));
    // Must stay ahead of the background menu below, which writes this key. At this point it covers
    // both the items menu and the toolbar menu.
    EXPECT_FALSE(QZUserDefaults::shared().objectForGroupKey("FinderSyncMouseLocation"));
    EXPECT_EQ(text(menu->menuForSelectedFileUrls(here, false, false, -1, nullptr)), kDefaultBackgroundMenu);
    EXPECT_EQ(QZUserDefaults::shared().stringForGroupKey("FinderSyncMouseLocation"), "{0, 0}");

    // The extension passes itself as target; the fields describe the last menu.
    auto target = makeObject<NSObject>();
    auto items = menu->menuForSelectedFileUrls(three, true, false, -1, target);
    // Checked on an item inside a submenu, to show that the target reaches nested items as well as
    // the top level.
    EXPECT_EQ(items->itemAtTitlePath({ "Copy file to", "Select Folder..." })->target(), target);
    EXPECT_EQ(menu->target(), target);
    EXPECT_EQ(menu->selectedFileUrls()->size(), 3u);
    EXPECT_TRUE(menu->config());
}

// Compares the object returned by storedConfig across writes: it must stay the same while the
// settings are equal, and be replaced once they differ.
TEST_F(RightMenuTest, RecordsAreBuiltAgainOnlyWhenTheStoredSettingsChange)
{
    auto menu = RightMenu::shared();
    std::vector<std::shared_ptr<NSURL>> one { file("a.txt") };
    // SetUp removed "config", so there is nothing to build from yet. The menu itself falls back to
    // defaults, but storedConfig reports the absence.
    EXPECT_FALSE(menu->storedConfig());
    Config settings;
    settings.setShouldEnableCommonDir(false);
    store(settings);
    auto records = menu->storedConfig();
    // An assertion that ends the test, because the next line dereferences the result.
    ASSERT_TRUE(records);
    EXPECT_FALSE(records->shouldEnableCommonDir());

    // The same records for every menu while "config" stays as it is, whatever else of the suite is written.
    menu->menuForSelectedFileUrls(one, true, false, -1, nullptr);
    // Building a menu must pick up the records already built and not make its own.
    EXPECT_EQ(menu->config(), records);
    // Writes to the same suite but under another key, so a cache tied to any write in the suite
    // would fail on the next line.
    QZUserDefaults::shared().setObjectForGroupKey(Value("{1, 2}"), "FinderSyncMouseLocation");
    EXPECT_EQ(menu->storedConfig(), records);
    // The file read again (as after another process wrote it) with equal settings keeps them too.
    auto file = *containerPathForApplicationGroup(CLICKORA_APP_GROUP) + "/Library/Preferences/" + CLICKORA_APP_GROUP
        + ".plist";
    // Leaves the access time alone and moves the modification time ten seconds ahead. A file
    // written a moment ago could otherwise keep a timestamp that looks unchanged, and the
    // rereading would not be exercised.
    timespec later[2] = { { 0, UTIME_OMIT }, { std::time(nullptr) + 10, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(menu->storedConfig(), records);

    // Changed settings are built again, and no stored settings give none.
    settings.setShouldEnableCommonDir(true);
    store(settings);
    auto changed = menu->storedConfig();
    ASSERT_TRUE(changed);
    // records is still held here, so the comparison is between two live objects and not with a
    // reused address.
    EXPECT_NE(changed, records);
    EXPECT_TRUE(changed->shouldEnableCommonDir());
    QZUserDefaults::shared().removeObjectForGroupKey("config");
    EXPECT_FALSE(menu->storedConfig());
}

// First reduces the menu to a few entries that show how disabled, renamed and promoted entries
// appear, then removes those as well until no item is left.
TEST_F(RightMenuTest, SectionsSwitchedOffOrEmpty)
{
    Config config;
    config.setShouldEnableMoveFileTo(false);
    config.setShouldEnableCommonDir(false);
    config.setShouldShowMenuIconOfNewFile(false);
    config.setShouldShowMenuIconOfSendFileTo(false);
    config.setShouldShowMenuIconOfToolbox(false);
    // Edits the entries in place without setting the list again. With each icon disabled the whole
    // "File Icon" section goes away, including its entry for deleting a custom icon.
    for (auto& icon : config.fileIconList())
        icon->setEnable(false);
    auto templates = NewFileModel::defaultList();
    // Marks TXT, at position 1, for the top level. As the other templates are disabled below, the
    // "New File" submenu has nothing left and is not shown, while TXT keeps tag 1.
    templates[1]->setMainMenu(true);
    templates[0]->setEnable(false);
    templates[2]->setEnable(false);
    for (std::size_t index = 3; index < templates.size(); ++index)
        templates[index]->setEnable(false);
    config.setNewFileList(templates);
    // With an empty name the title is taken from the last path component, here "folder". The path
    // does not exist and is listed all the same, so building the menu does not drop missing
    // folders.
    auto named = makeObject<PathModel>("/no/such/folder", "");
    config.setSendFileToDirList({ named, makeObject<PathModel>("~/Downloads", "Mine") });
    // The disabled AirDrop entry must not appear, which leaves "Copy Path" with tag 0, its
    // position in this list.
    ToolModelList tools { makeObject<FinderToolModel>(FinderToolType::copyPath, true),
        makeObject<FinderToolModel>(FinderToolType::airdrop, false) };
    config.setToolboxList(tools);
    store(config);

    auto menu = RightMenu::shared()->menuForSelectedFileUrls({ file("a.txt") }, true, false, -1, nullptr);
    // No image sizes appear, because the icon switches of the three sections shown are off.
    // "Select Folder..." follows the configured folders with its fixed tag 10001.
    EXPECT_EQ(text(menu),
        "\"TXT\" newFile: -> RightMenu tag=1\n"
        "\"Copy file to\" tag=0\n"
        "  \"folder\" copyFileTo: -> RightMenu tag=0\n"
        "  \"Mine\" copyFileTo: -> RightMenu tag=1\n"
        "  \"Select Folder...\" chooseFloder: -> RightMenu tag=10001\n"
        "\"Copy Path\" toolbox: -> RightMenu tag=0\n");

    // The same Config is changed further, so the disabled icons and common folders from above
    // still apply. TXT is also still enabled at the top level, and it is the empty selection that
    // hides it.
    config.setShouldEnableCopyFileTo(false);
    config.setSendFileToDirList({});
    config.setShouldEnableMoveFileTo(true);
    config.setToolboxList({});
    store(config);
    // An empty selection shows no templates; Move is on but its list is empty.
    EXPECT_EQ(RightMenu::shared()->menuForSelectedFileUrls({}, true, false, -1, nullptr)->numberOfItems(), 0);
    EXPECT_EQ(RightMenu::shared()->menuForSelectedFileUrls({}, false, false, -1, nullptr)->numberOfItems(), 0);
}

// Covers the fallback title of a folder and the rule that the tag of an icon entry is its position
// in the configured list, not its row in the submenu.
TEST_F(RightMenuTest, FolderTitlesAndFileIconTags)
{
    Config config;
    auto icons = config.fileIconList();
    icons[0]->setEnable(false);
    // Three entries remain: 0 is disabled, 1 is intact and 2 gets bytes that cannot be decoded as
    // an image.
    icons.resize(3);
    icons[2]->setIcon(Data { 'n', 'o' });
    config.setFileIconList(icons);
    config.setSendFileToDirList({ makeObject<PathModel>("~/Downloads", "") });
    store(config);
    auto menu = RightMenu::shared()->menuForSelectedFileUrls({ file("a.txt") }, true, false, -1, nullptr);
    auto move = menu->itemWithTitle("Move file to")->submenu();
    EXPECT_EQ(move->itemAtIndex(0)->title(), "Downloads");
    auto fileIcons = menu->itemWithTitle("File Icon")->submenu();
    // "Delete custom icon" plus the enabled entries 1 and 2. Row 1 is therefore list entry 1, and
    // row 2 is list entry 2.
    ASSERT_EQ(fileIcons->numberOfItems(), 3);
    EXPECT_EQ(fileIcons->itemAtIndex(1)->tag(), 1) << "the disabled entry still counts";
    EXPECT_TRUE(fileIcons->itemAtIndex(1)->image());
    EXPECT_FALSE(fileIcons->itemAtIndex(2)->image()) << "data that is no image";
}

// Calls the action methods directly and compares the URLs. The type in the URL names the kind of
// action, 0 for a new file, 1 for move, 2 for copy, 3 for a common folder, 4 for icons and 5 for
// the toolbox, and the index comes from the item.
TEST_F(RightMenuTest, ActionsSendTheHandOffUrl)
{
    auto menu = RightMenu::shared();
    // Title and action are placeholders: the methods called below are chosen by the test, so what
    // counts in the sender is its tag.
    auto item = [](long tag) {
        auto item = NSMenuItem::makeItem("x", "toolbox:");
        item->setTag(tag);
        return item;
    };
    // Before any menu there is no selection: nothing is sent but the common folder.
    menu->setSelectedFileUrls(std::nullopt);
    menu->toolbox(item(3));
    menu->commonDir(item(1));
    EXPECT_THAT(opened, ::testing::ElementsAre("Clickora://finderSync?type=3&index=1"));
    // Opening a common folder needs no selection, so there is nothing pending for that URL.
    EXPECT_FALSE(selectionWhenOpened.back());
    // Both lists are emptied together to keep their indexes matched and to let the next comparison
    // start from zero.
    opened.clear();
    selectionWhenOpened.clear();

    // The name contains "&" and "?", which would split a query string. The paths are handed over
    // through the stored defaults, so the name has to come back unchanged.
    std::vector<std::shared_ptr<NSURL>> two { file("one & two?.txt"), file("b.txt") };
    menu->menuForSelectedFileUrls(two, true, false, -1, nullptr);
    menu->toolbox(item(0));
    // Stops here if nothing was stored, since the next line dereferences the optional.
    ASSERT_TRUE(selectionWhenOpened.back()) << "stored before the URL is opened";
    EXPECT_EQ(*selectionWhenOpened.back(), Value(Array { Value(two[0]->path()), Value(two[1]->path()) }));
    menu->newFile(item(2));
    menu->moveFileTo(item(4));
    menu->copyFileTo(item(0));
    // The tag tells which submenu the entry belongs to: 10000 goes out with the type for moving
    // and 10001 with the type for copying.
    menu->chooseFloder(item(10000));
    menu->chooseFloder(item(10001));
    menu->chooseFloder(item(10002));
    menu->deleteCustomIcon(item(-1));
    menu->fileIcon(item(7));
    menu->toolbox(item(10007));
    // A hash item needs two numbers: index is the position of File Information in the toolbox, 0
    // in the default list, and subIndex is the clicked tag, 10006 for SHA512.
    menu->fileInfo(item(10006));
    menu->fileInfo(item(-5));
    // The sender need not be a menu item, so an object without a tag has to be tolerated.
    menu->toolbox(makeObject<NSObject>());
    // Thirteen calls were made since the lists were cleared, but eleven URLs are expected, so two
    // of the calls must send nothing.
    EXPECT_THAT(opened,
        ::testing::ElementsAre("Clickora://finderSync?type=5&index=0", "Clickora://finderSync?type=0&index=2",
            "Clickora://finderSync?type=1&index=4", "Clickora://finderSync?type=2&index=0",
            "Clickora://finderSync?type=1&index=10000", "Clickora://finderSync?type=2&index=10001",
            "Clickora://finderSync?type=4&index=10002", "Clickora://finderSync?type=4&index=7",
            "Clickora://finderSync?type=5&index=10007", "Clickora://finderSync?type=5&index=0&subIndex=10006",
            "Clickora://finderSync?type=5&index=-1"));

    // Holds for each recorded click, including the later ones, so a new click does not use up or
    // replace what an earlier one stored.
    for (auto& selection : selectionWhenOpened)
        EXPECT_EQ(selection, Value(Array { Value(two[0]->path()), Value(two[1]->path()) }));
    // Eleven URLs, eleven entries. The common folder opened at the start had no selection and adds
    // none.
    EXPECT_EQ(QZUserDefaults::shared().dictionaryForGroupKey("FinderSyncSelectedUrls")->size(), 11u)
        << "each click keeps its own selection";

    // An empty selection stores nothing and sends no token.
    opened.clear();
    selectionWhenOpened.clear();
    // Called directly with type 5, index 1, no subIndex and an empty selection.
    menu->openLink(5, 1, std::nullopt, {});
    EXPECT_THAT(opened, ::testing::ElementsAre("Clickora://finderSync?type=5&index=1"));
    EXPECT_FALSE(selectionWhenOpened.back());
    // Still eleven: the count would be twelve if an empty selection were stored.
    EXPECT_EQ(QZUserDefaults::shared().dictionaryForGroupKey("FinderSyncSelectedUrls")->size(), 11u);
}

// A hash click sends the position of the first File Information entry in the toolbox list, enabled
// or not, while the visible menu item carries its own position.
TEST_F(RightMenuTest, HashItemsSendThePositionOfTheFirstFileInformationTool)
{
    Config config;
    auto disabled = makeObject<FinderToolModel>(FinderToolType::fileInfo, false);
    // Positions: Copy Path 0, PNG 1, the disabled File Information 2, the enabled one 3. The
    // visible item therefore has tag 3, but the hash URL carries index=2.
    config.setToolboxList({ makeObject<FinderToolModel>(FinderToolType::copyPath, true),
        makeObject<ImageFormatToolModel>(ImageFormatToolType::png, true), disabled,
        makeObject<FinderToolModel>(FinderToolType::fileInfo, true) });
    store(config);
    auto menu = RightMenu::shared();
    auto items = menu->menuForSelectedFileUrls({ file("a.txt") }, true, false, -1, nullptr);
    auto sha = items->itemAtTitlePath({ "File Information", "SHA512" });
    ASSERT_TRUE(sha);
    EXPECT_EQ(items->itemWithTitle("File Information")->tag(), 3);
    // Runs the click through the menu, so the item's action and target are tested too. Row 3 is
    // SHA512, after MD5, SHA1 and SHA256.
    sha->menu()->performActionForItemAtIndex(3);
    EXPECT_THAT(opened, ::testing::ElementsAre("Clickora://finderSync?type=5&index=2&subIndex=10006"));

    config.setToolboxList({ makeObject<FinderToolModel>(FinderToolType::copyPath, true) });
    store(config);
    // Needed for the change to take effect: the actions work with the settings of the last menu.
    // The sha item from the earlier menu is kept and clicked afterwards, as if it were out of
    // date.
    menu->menuForSelectedFileUrls({ file("a.txt") }, true, false, -1, nullptr);
    menu->fileInfo(sha);
    // The one URL counted here is from the click before the toolbox changed.
    EXPECT_EQ(opened.size(), 1u) << "no File Information tool: nothing is sent";
}

// Merging collects tools of one kind in a submenu, but a kind with a single applicable tool stays
// at the top level. The test also follows a pending cut and the choice of open-in tools for files
// and folders.
TEST_F(RightMenuTest, ToolboxGroupsPastesAndOpensInApplications)
{
    Config config;
    config.setShouldMergeFinderMenuItems(true);
    config.setShouldMergeImageFormatMenuItems(true);
    config.setShouldMergeOpenInAppMenuItems(true);
    // The emptied lists below remove the other sections, so the dumps contain toolbox entries
    // alone.
    config.setNewFileList({});
    config.setSendFileToDirList({});
    config.setCommonDirList({});
    config.setFileIconList({});
    config.setToolboxList({ makeObject<FinderToolModel>(FinderToolType::copyPath, true),
        makeObject<FinderToolModel>(FinderToolType::airdrop, true),
        makeObject<ImageFormatToolModel>(ImageFormatToolType::png, true),
        makeObject<FinderToolModel>(FinderToolType::cut, true),
        makeObject<ServiceToolModel>(ServiceToolType::convertToQRCode, true),
        makeObject<OpenInAppToolModel>("Open in Terminal", "Terminal", "com.apple.Terminal", true),
        makeObject<OpenInAppToolModel>("Open in VSCode", "VSCode", "com.microsoft.VSCode", true),
        makeObject<PackwellToolModel>(PackwellToolType::compressZIP, true),
        // Present, so that reading the list adds no tools.
        makeObject<FinderToolModel>(FinderToolType::dissolveFolder, false) });
    store(config);
    // One path waits to be pasted. The menu for a clicked file still offers "Cut" and not "Paste".
    QZUserDefaults::shared().setObjectForGroupKey(Value(Array { Value("/tmp/cut.txt") }), "FileCut");
    auto menu = RightMenu::shared();

    // The three Finder tools form a group at the place of the first one, so "Cut" with tag 3
    // precedes "Convert to PNG" with tag 2. PNG and VSCode are single in their kinds and are not
    // grouped; Terminal is not offered for a file.
    EXPECT_EQ(text(menu->menuForSelectedFileUrls({ file("a.jpg") }, true, false, -1, nullptr)),
        "\"File (folder) operation\" tag=0 image=16x16\n"
        "  \"Copy Path\" toolbox: -> RightMenu tag=0 image=16x16\n"
        "  \"AirDrop\" toolbox: -> RightMenu tag=1 image=16x16\n"
        "  \"Cut\" toolbox: -> RightMenu tag=3 image=16x16\n"
        "\"Convert to PNG\" toolbox: -> RightMenu tag=2 image=16x16\n"
        "\"Open in VSCode\" toolbox: -> RightMenu tag=6 image=16x16\n"
        "\"Compress to a.jpg.zip\" toolbox: -> RightMenu tag=7 image=16x16\n");

    // A folder: both open-in tools, grouped; the toolbar's menu shows the pending cut as Paste.
    MenuModelServices::shared().appIsInstalled = [](const std::string& id) { return id == kPackwellBundleIdentifier; };
    auto folderMenu = menu->menuForSelectedFileUrls({ directory("Photos") }, false, true, -1, nullptr);
    // "Paste" has the fixed tag 10007 and not a list position, since it is no entry of the
    // configured toolbox. A click on it goes out as index=10007.
    EXPECT_EQ(text(folderMenu),
        "\"File (folder) operation\" tag=0 image=16x16\n"
        "  \"Copy Path\" toolbox: -> RightMenu tag=0 image=16x16\n"
        "  \"AirDrop\" toolbox: -> RightMenu tag=1 image=16x16\n"
        "  \"Paste\" toolbox: -> RightMenu tag=10007 image=16x16\n"
        "\"Open in App\" tag=0 image=16x16\n"
        "  \"Open in Terminal\" toolbox: -> RightMenu tag=5 image=16x16\n"
        "  \"Open in VSCode\" toolbox: -> RightMenu tag=6 image=16x16\n");

    // Two files: no open-in tools; icons off: no images anywhere.
    config.setShouldShowMenuIconOfToolbox(false);
    store(config);
    // An array without paths has to count as nothing cut, just like a missing key, so no "Paste"
    // appears below.
    QZUserDefaults::shared().setObjectForGroupKey(Value(Array {}), "FileCut");
    auto two = menu->menuForSelectedFileUrls({}, false, false, -1, nullptr);
    EXPECT_EQ(two->numberOfItems(), 0) << "no selection, no tools";
    auto plain = menu->menuForSelectedFileUrls({ directory("Photos") }, false, false, -1, nullptr);
    // "Copy Path" is the one Finder tool left for a background, so it is not grouped although
    // merging is on. The open-in tools are still two and stay in their submenu.
    EXPECT_EQ(text(plain),
        "\"Copy Path\" toolbox: -> RightMenu tag=0\n"
        "\"Open in App\" tag=0\n"
        "  \"Open in Terminal\" toolbox: -> RightMenu tag=5\n"
        "  \"Open in VSCode\" toolbox: -> RightMenu tag=6\n");
}

// Asks the tool models directly, without a menu, so each rule about number, kind and place of the
// selected items can be checked by itself.
TEST_F(RightMenuTest, ToolApplicabilityForSelections)
{
    // The upper-case extension is deliberate: this file has to be treated as a JPEG below, so the
    // comparison must ignore case.
    auto jpg = file("Shot.JPG");
    auto png = file("icon.png");
    auto png2 = file("icon2.png");
    auto zip = file("photos.zip");
    auto xlsx = file("sheet.xlsx");
    auto photos = directory("Photos");
    // Despite the variable's name this is the root of the file system. It stands for a folder that
    // must not be dissolved, in contrast to the ordinary folder "Photos".
    auto applications = NSURL::fileURLWithPath("/");
    using F = FinderToolType;
    using I = ImageFormatToolType;
    // The tools are created enabled, so the result depends on the selection and on whether items
    // or a background were clicked.
    auto finder = [](F type, std::vector<std::shared_ptr<NSURL>> urls, bool items) {
        return FinderToolModel(type, true).isApplicable(urls, items);
    };
    auto image = [](I format, std::vector<std::shared_ptr<NSURL>> urls) {
        return ImageFormatToolModel(format, true).isApplicable(urls, true);
    };
    // Returns the title, not a yes or no: nullopt means the tool does not apply, and the title
    // also shows the archive name that would be used.
    auto packwell = [](PackwellToolType type, std::vector<std::shared_ptr<NSURL>> urls) {
        return PackwellToolModel(type, true).menuTitle(urls, true);
    };

    EXPECT_FALSE(finder(F::copyPath, {}, true));
    EXPECT_FALSE(SnapbayToolModel(SnapbayToolType::screenshot, true).isApplicable({}, false));
    // The same folder gives opposite answers depending on the last argument: hiding all files
    // belongs to a background, not to a clicked item.
    EXPECT_TRUE(finder(F::hideAll, { photos }, false));
    EXPECT_FALSE(finder(F::hideAll, { photos }, true));
    // One folder in the selection is enough to rule out file information, even next to a regular
    // file.
    EXPECT_FALSE(finder(F::fileInfo, { photos, jpg }, true));
    EXPECT_FALSE(finder(F::cut, { photos }, false));
    EXPECT_TRUE(finder(F::dissolveFolder, { photos }, true));
    EXPECT_FALSE(finder(F::dissolveFolder, { applications }, true));
    EXPECT_FALSE(finder(F::addToCommonPath, { photos, jpg }, true));
    EXPECT_TRUE(finder(F::setAsWallpaper, { jpg }, true));
    // A wallpaper needs exactly one image, so two suitable images are refused.
    EXPECT_FALSE(finder(F::setAsWallpaper, { jpg, png }, true));
    EXPECT_FALSE(finder(F::paste, { jpg }, true));

    EXPECT_FALSE(image(I::jpg, { jpg }));
    EXPECT_FALSE(image(I::webp, { jpg })) << "every item is a JPEG";
    EXPECT_TRUE(image(I::webp, { jpg, photos })) << "the folder breaks all-JPEG";
    EXPECT_TRUE(image(I::png, { jpg }));
    // An icon file is offered for a single PNG: neither a JPEG nor two PNGs qualify.
    EXPECT_FALSE(image(I::icns, { jpg }));
    EXPECT_TRUE(image(I::icns, { png }));
    EXPECT_FALSE(image(I::icns, { png, png2 }));
    EXPECT_FALSE(image(I::png, { png }));
    EXPECT_FALSE(image(I::heic, { xlsx }));
    // One image among the selected items is enough here, whereas the spreadsheet alone rules out
    // the conversion above.
    EXPECT_TRUE(SnapbayToolModel(SnapbayToolType::stickerAndMarkup, true).isApplicable({ xlsx, jpg }, true));

    EXPECT_EQ(packwell(PackwellToolType::extractToCurrentFloder, { zip }), "Extract to Current Folder");
    // A single archive is offered for extraction and not for being compressed again; for the
    // spreadsheet it is the other way round.
    EXPECT_EQ(packwell(PackwellToolType::compress7Z, { zip }), std::nullopt);
    EXPECT_EQ(packwell(PackwellToolType::extractToCurrentFloder, { xlsx }), std::nullopt);
    EXPECT_EQ(packwell(PackwellToolType::compressZIP, { xlsx }), "Compress to sheet.xlsx.zip");
    // Must exist before the next call, which looks for a free name. Several items use the base
    // name "Archive", and as Archive.zip is taken, the title moves on to "Archive 2.zip".
    file("Archive.zip");
    EXPECT_EQ(packwell(PackwellToolType::compressZIP, { jpg, png }), "Compress to Archive 2.zip");
    // A colon in a file name on disk is shown as a slash in the title, as Finder displays it.
    EXPECT_EQ(packwell(PackwellToolType::compress7Z, { file("a:b.txt") }), "Compress to a/b.txt.7z");
    // A null URL in the selection has to lead to no title, not to a crash.
    EXPECT_EQ(packwell(PackwellToolType::compress7Z, { nullptr }), std::nullopt);
}

// Covers the section for the separate archive application: when it appears, how its configured
// layout becomes menu items, and how its clicks are handed over through that application's own
// suite.
TEST_F(RightMenuTest, ArchiveSectionOnlyForTheMatchingICloudTrigger)
{
    // The second suite has to be registered and added before anything is stored in it. It is
    // removed again at the end, as QZUserDefaults is shared between tests.
    NSUserDefaults::registerApplicationGroupForTesting(kPackwellGroupIdentifier);
    QZUserDefaults::shared().addGroupWithName(kPackwellGroupIdentifier);
    // Reports the Pro edition as the installed one. This fits the settings key "configPro" and is
    // seen again in the submenu title and the URL scheme "PackwellPro".
    MenuModelServices::shared().appIsInstalled
        = [](const std::string& id) { return id == kPackwellProBundleIdentifier; };
    auto entry = [](const std::string& item, bool enable, bool mainMenu = false) {
        return Value(
            Dictionary { { "item", Value(item) }, { "enable", Value(enable) }, { "mainMenu", Value(mainMenu) } });
    };
    // The positions 0 to 6 become the tags. Position 3 is disabled, 5 is promoted to the top
    // level, and the unknown name at 6 is shown as "Decompress to current folder".
    Array layout { entry("Decompress to current folder", true), entry("Preview", true), entry("Compress as 7z", true),
        entry("Compress as zip and delete original files", false), entry("Encrypt and compress as zip", true),
        entry("Set encryption password", true, true), entry("no such item", true) };
    // The password book has two entries, and the one with an empty name must not appear in the
    // menu. The password of "work" contains "&", "=" and a space to test the encoding in the URL.
    Dictionary packwell { { "rightMenu", Value(layout) }, { "shouldShowIconAtRightMenu", Value(false) },
        { "shouldEnableiCloudMenu", Value(true) }, { "shouldEnableiCloudMenuMethodFirst", Value(true) },
        { "shouldEnableiCloudMenuMethodSecond", Value(true) }, { "iCloudMenuModifer", Value(0) },
        { "compressPasswordBook",
            Value(Array { Value(Dictionary { { "name", Value("work") }, { "password", Value("a&b=c d") } }),
                Value(Dictionary { { "name", Value("") }, { "password", Value("x") } }) }) } };
    QZUserDefaults::shared().setObjectForGroup(kPackwellGroupIdentifier, "configPro", Value(packwell));
    Config config;
    // With these lists empty the items menu has no other content, so a count of zero below means
    // that the archive section is absent.
    config.setToolboxList({});
    config.setNewFileList({});
    config.setSendFileToDirList({});
    config.setFileIconList({});
    store(config);
    auto menu = RightMenu::shared();
    auto photos = directory("Photos");

    // The trigger -1 stands for an ordinary menu, which must not show the section although it is
    // enabled in the settings.
    EXPECT_EQ(menu->menuForSelectedFileUrls({ photos }, true, false, -1, nullptr)->numberOfItems(), 0);
    EXPECT_EQ(menu->menuForSelectedFileUrls({ photos }, true, false, 0, nullptr)->numberOfItems(), 0)
        << "the modifier masks differ";
    // A folder is no archive, so the unpacking and preview entries 0, 1 and 6 are missing. The
    // passwords hang below the encrypting entry: 50000 asks for a custom one, and 50001 is the
    // first entry of the book.
    EXPECT_EQ(text(menu->menuForSelectedFileUrls({ photos }, true, false, 1, nullptr)),
        "\"Set encryption password\" exePackwellItem: -> RightMenu tag=5\n"
        "\"Encrypt and compress\" tag=0\n"
        "  \"Encrypt and compress as Photos.zip\" exePackwellItem: -> RightMenu tag=4\n"
        "    \"Custom Password\" exePackwellItem: -> RightMenu tag=50000\n"
        "    \"work\" exePackwellItem: -> RightMenu tag=50001 image=13x13\n"
        "\"Packwell Pro\" tag=0\n"
        "  \"Compress as Photos.7z\" exePackwellItem: -> RightMenu tag=2\n");
    // Both names count as archives, "b.001" by its numbered extension, so the entries 0, 1 and 6
    // appear as well. Two items share the name "Archive" in place of the folder's name.
    EXPECT_EQ(text(menu->menuForSelectedFileUrls({ file("photos.zip"), file("b.001") }, true, false, 1, nullptr)),
        "\"Set encryption password\" exePackwellItem: -> RightMenu tag=5\n"
        "\"Encrypt and compress\" tag=0\n"
        "  \"Encrypt and compress as Archive.zip\" exePackwellItem: -> RightMenu tag=4\n"
        "    \"Custom Password\" exePackwellItem: -> RightMenu tag=50000\n"
        "    \"work\" exePackwellItem: -> RightMenu tag=50001 image=13x13\n"
        "\"Packwell Pro\" tag=0\n"
        "  \"Decompress to current folder\" exePackwellItem: -> RightMenu tag=0\n"
        "  \"Preview\" exePackwellItem: -> RightMenu tag=1\n"
        "  \"Compress as Archive.7z\" exePackwellItem: -> RightMenu tag=2\n"
        "  \"Decompress to current folder\" exePackwellItem: -> RightMenu tag=6\n");

    // A saved password travels percent-encoded; the selection goes to the archive application's suite.
    menu->menuForSelectedFileUrls({ photos }, true, false, 1, nullptr);
    auto item = NSMenuItem::makeItem("work", "exePackwellItem:");
    item->setTag(50001);
    // Started after the menus are built, so it captures what the clicks log.
    LogCapture log;
    menu->exePackwellItem(item);
    // The item is reused with other tags: 2 is a plain layout position, and -1 belongs to no entry
    // and must send nothing.
    item->setTag(2);
    menu->exePackwellItem(item);
    item->setTag(-1);
    menu->exePackwellItem(item);
    // Tag 50001 is not sent itself: it becomes index=4, the position of the encrypting entry, plus
    // the password. There "&" turns into %26, "=" into %3D and the space into %20, so the value
    // cannot be split as a query.
    EXPECT_THAT(opened,
        ::testing::ElementsAre(
            "PackwellPro://finderSync?index=4&password=a%26b%3Dc%20d", "PackwellPro://finderSync?index=2"));
    EXPECT_FALSE(log.contains("a&b")) << "the password stays out of the log";
    // The key has the same name as in the own suite, but here it holds a plain array of paths and
    // not a dictionary with one entry per click.
    EXPECT_EQ(QZUserDefaults::shared().objectForGroup(kPackwellGroupIdentifier, "FinderSyncSelectedUrls"),
        Value(Array { Value(photos->path()) }));
    QZUserDefaults::shared().removeGroupWithName(kPackwellGroupIdentifier);
}
