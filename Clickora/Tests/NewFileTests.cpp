/*
 * Executes new-file entries on real folders and checks the created file, the sound played, the
 * request to reveal it and the log. An entry with a suffix copies its template to a free name,
 * while the entry without one first asks for a name and format in a save panel. Panels and menus
 * are answered by a scripted presenter, with a wrapper that lets a test work the save panel's
 * format menu before the answer is given. Reveal requests are collected from a distributed
 * notification, and a test clock finishes the deferred work before results are read.
 */
#include "AVAudioPlayer.h"
#include "AppManager.h"
#include "Config.h"
#include "Const.h"
#include "ExecutorTestFixture.h"
#include "InProcessSession.h"
#include "LogCapture.h"
#include "ModelTestEnvironment.h"
#include "NSDistributedNotificationCenter.h"
#include "NSFileManager.h"
#include "NSPopUpButton.h"
#include "NSUserDefaults.h"
#include "NSWorkspace.h"
#include "NewFileModel.h"
#include "PlatformPaths.h"
#include "PlatformTestFixture.h"
#include "QZTextField.h"
#include "QZTool+App.h"
#include "ScriptedPresenter.h"
#include "SecurityScopedBookmark.h"
#include "String+Path.h"
#include "TestBundle.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

namespace fs = std::filesystem;

// Hands each save panel to a step (the user working its accessory view) before the scripted answer.
class SavePanelPresenter final : public Presenter {
public:
    explicit SavePanelPresenter(std::shared_ptr<ScriptedPresenter> scripted)
        : m_scripted(std::move(scripted))
    {
    }
    // May change the presentation as the panel changed while it was shown.
    std::function<void(PanelPresentation&)> beforeAnswer;

    AlertAnswer presentAlert(const AlertPresentation& alert) override { return m_scripted->presentAlert(alert); }
    PanelAnswer presentPanel(const PanelPresentation& panel) override
    {
        // The presentation arrives as const, so the hook works on a copy. The scripted presenter
        // gets that copy, which lets it judge the answer by the file types the hook has left
        // there.
        auto shown = panel;
        if (shown.kind == PanelPresentation::Kind::save && beforeAnswer)
            beforeAnswer(shown);
        return m_scripted->presentPanel(shown);
    }
    MenuAnswer presentMenu(const MenuPresentation& menu) override { return m_scripted->presentMenu(menu); }

private:
    std::shared_ptr<ScriptedPresenter> m_scripted;
};

std::string read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// New files in "Work" and on the Desktop, both covered by stored grants; the templates copied into the group
// container as the start does.
class NewFileTest : public ExecutorTestFixture {
protected:
    // Access to these folders is granted beforehand, so creating a file there brings up no panel;
    // the locked folder is absent on purpose.
    std::vector<std::string> grantedFolders() const override { return { m_work, m_desktop }; }
    std::shared_ptr<Presenter> presenter() const override { return m_presenter; }

    void SetUp() override
    {
        ExecutorTestFixture::SetUp();
        // The templates folder is shared by the tests of the process. Clearing it first keeps
        // other tests' templates out and restores one that a test has deleted.
        removeAllNewFileTemplate();
        copyNewFileTemplateToGroup();
        m_observer = NSDistributedNotificationCenter::defaultCenter()->addObserverForName(
            NSWorkspaceFileViewerSelectNotification, nullptr, nullptr,
            [this](auto& notification) { m_revealed.push_back(*notification->userInfo()); });
    }
    void TearDown() override
    {
        // Deferred work may still post a notification, so it runs out while the observer is in
        // place. The observer holds a pointer to this fixture and has to be removed before the
        // fixture goes away.
        clock().runUntilIdle();
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(m_observer.get());
        ExecutorTestFixture::TearDown();
    }

    // Finds the first entry with this suffix. The empty suffix selects the entry that asks through
    // a save panel.
    NewFileModelRef entry(const std::string& suffix) const
    {
        for (auto& entry : m_config->newFileList()) {
            if (entry->suffix() == suffix)
                return entry;
        }
        ADD_FAILURE() << "no entry for " << suffix;
        return nullptr;
    }
    void run(const std::string& suffix, const std::vector<std::string>& paths)
    {
        // execute() may leave work for later; once the clock is idle, the file, sound and reveal
        // request can be checked.
        entry(suffix)->execute(paths);
        clock().runUntilIdle();
    }
    // The paths the file viewer was asked to select, with the root of each viewer.
    std::vector<std::pair<std::string, std::string>> revealed() const
    {
        std::vector<std::pair<std::string, std::string>> found;
        // The request carries URLs as text. Parsing them gives back plain paths, which compare
        // directly even when a name has characters that a URL encodes.
        for (auto& request : m_revealed) {
            auto url = NSURL::URLWithString(*request.at("URLs").array()->at(0).string());
            found.emplace_back(url->path(), *request.at("RootPath").string());
        }
        return found;
    }

    // Uses the base class's scripted presenter, which exists by now because base members are built
    // first.
    std::shared_ptr<SavePanelPresenter> m_presenter = std::make_shared<SavePanelPresenter>(m_scripted);
    NSObjectRef m_observer;
    std::vector<Dictionary> m_revealed;
};

TEST_F(NewFileTest, EveryDefaultTemplateLandsAsAFileOfItsFormat)
{
    // The signature each format's file starts with; the empty text for the formats of empty files.
    const std::map<std::string, std::string> signatures { { "txt", "" }, { "md", "" }, { "rtf", "{\\rtf" },
        { "xml", "<?xml" }, { "docx", "PK" }, { "xlsx", "PK" }, { "pptx", "PK" }, { "wps", "PK" }, { "et", "PK" },
        { "dps", "PK" }, { "pages", "PK" }, { "numbers", "PK" }, { "key", "PK" }, { "ai", "%PDF" }, { "psd", "8BPS" } };
    std::set<std::string> made;
    for (auto& model : m_config->newFileList()) {
        // This entry would open a save panel, which has no scripted answer here.
        if (model->suffix().empty())
            continue;
        SCOPED_TRACE(model->suffix());
        run(model->suffix(), { m_work });
        // Each suffix is new to the folder, so the plain name is free and no number is added.
        auto path = m_work + "/Untitled." + model->suffix();
        auto bytes = read(path);
        // The template is found by its templateName(), which can differ from the file's suffix in
        // case, as in "RTF.rtf".
        EXPECT_EQ(bytes, read(kNewFileTemplatesPath() + model->templateName() + "." + model->suffix()));
        // A format added to the defaults but not to the table stops the test here, before at()
        // would throw.
        ASSERT_TRUE(signatures.count(model->suffix()));
        auto& signature = signatures.at(model->suffix());
        if (signature.empty())
            EXPECT_TRUE(bytes.empty());
        else
            EXPECT_EQ(bytes.substr(0, signature.size()), signature);
        auto attributes = NSFileManager::defaultManager()->attributesOfItemAtPath(path);
        ASSERT_TRUE(attributes);
        // The new file must carry the current time of the test clock and not the dates of the
        // template it was copied from. The tolerance allows for the precision of stored dates.
        auto date = clock().date().timeIntervalSinceReferenceDate;
        EXPECT_NEAR(attributes->at(NSFileCreationDate).date()->timeIntervalSinceReferenceDate, date, 1e-3);
        EXPECT_NEAR(attributes->at(NSFileModificationDate).date()->timeIntervalSinceReferenceDate, date, 1e-3);
        made.insert(model->suffix());
    }
    // Each suffix made is in the table, as checked above, so equal counts mean that no format of
    // the table is missing from the defaults.
    EXPECT_EQ(made.size(), signatures.size());
    EXPECT_EQ(sounds(), std::vector<std::string>(made.size(), "Volume Mount.aiff"));
}

TEST_F(NewFileTest, FreeNamesBesideAFileOrInsideAFolder)
{
    auto file = m_work + "/notes.md";
    std::ofstream(file) << "notes";
    auto app = m_work + "/Editor.app";
    fs::create_directories(app + "/Contents");
    // Quotes, shell syntax, a line break and a byte that is not valid UTF-8: the path must reach
    // the file system byte for byte.
    auto hostile = m_work + "/it's $(touch pwned) `x`\nline \xe9";
    fs::create_directories(hostile);
    // The first file is "Untitled.txt". A selected file stands for its folder, and of several
    // paths the first decides, which gives "Untitled 2.txt" and leaves the locked folder alone. An
    // application bundle is a directory but counts as a file, so "Untitled 3.txt" lands beside it.
    // The last folder is entered, and its numbering starts afresh.
    run("txt", { m_work });
    run("txt", { file, m_locked });
    run("txt", { app });
    run("txt", { hostile });
    run("txt", { hostile });
    EXPECT_THAT(contents(m_work),
        ElementsAre("Editor.app", "Untitled 2.txt", "Untitled 3.txt", "Untitled.txt",
            "it's $(touch pwned) `x`\nline \xe9", "notes.md"));
    EXPECT_THAT(contents(hostile), ElementsAre("Untitled 2.txt", "Untitled.txt"));
    EXPECT_THAT(contents(app), ElementsAre("Contents"));
    EXPECT_TRUE(contents(m_locked).empty());
    EXPECT_EQ(read(file), "notes");
}

TEST_F(NewFileTest, RevealedUnlessOnTheDesktopAndOpenedWhenAsked)
{
    // An application that opens files, so that an open request shows as its launch.
    auto viewer = PlatformPaths::applicationsDirectories().front() + "/Viewer.app";
    TestBundle(viewer).setInfo({ { "CFBundleIdentifier", Value("com.example.viewer") },
        { "CFBundleName", Value("Viewer") }, { "CFBundleExecutable", Value("Viewer") },
        { "CFBundleURLTypes",
            Value(Array { Value(Dictionary { { "CFBundleURLSchemes", Value(Array { Value("file") }) } }) }) } });
    std::ofstream(viewer + "/Contents/MacOS/Viewer") << "#!/bin/sh\n";
    auto& requests = ModelTestEnvironment::session().launchRequests();
    // The session serves the whole run, so launches are counted from here and not from zero.
    auto launches = requests.size();

    run("txt", { m_work });
    run("txt", { m_desktop });
    // Two files were made but one request came: the file on the Desktop is not revealed.
    EXPECT_THAT(revealed(), ElementsAre(std::pair(m_work + "/Untitled.txt", m_work)));
    EXPECT_EQ(requests.size(), launches);

    m_config->setShouldAutoOpenNewFile(true);
    run("rtf", { m_work });
    // Opening a file does not replace revealing it; both happen.
    EXPECT_EQ(revealed().size(), 2u);
    EXPECT_EQ(revealed().back(), std::pair(m_work + "/Untitled.rtf", m_work));
    ASSERT_EQ(requests.size(), launches + 1);
    EXPECT_THAT(requests.back().urls, ElementsAre(NSURL::fileURLWithPath(m_work + "/Untitled.rtf")->absoluteString()));
    // Later tests share this home and would otherwise find an application that opens their files.
    fs::remove_all(viewer);
}

TEST_F(NewFileTest, SoundsAndFailures)
{
    m_config->setShouldPlayNewFileSound(false);
    run("txt", { m_work });
    EXPECT_TRUE(sounds().empty());

    // Without its template the copy has to fail, although the entry is still in the list.
    fs::remove(kNewFileTemplatesPath() + "RTF.rtf");
    LogCapture log;
    m_config->setShouldAutoOpenNewFile(true);
    run("rtf", { m_work });
    EXPECT_FALSE(fs::exists(m_work + "/Untitled.rtf"));
    EXPECT_TRUE(
        log.contains("New file copy " + kNewFileTemplatesPath() + "RTF.rtf to " + m_work + "/Untitled.rtf error: "));
    EXPECT_FALSE(log.contains("New file success: "));
    // The failure sound plays even though the sound for new files is switched off.
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
    // This request belongs to the text file made first. The failed one is neither revealed nor
    // opened.
    EXPECT_EQ(revealed().size(), 1u);
}

TEST_F(NewFileTest, RefusedFolderAccessDoesNothing)
{
    // The locked folder has no stored grant, so the entry asks for access, and this answer refuses
    // it.
    m_scripted->cancelPanel();
    LogCapture log;
    run("txt", { m_locked });
    ASSERT_EQ(m_scripted->panels().size(), 1u);
    EXPECT_EQ(m_scripted->panels()[0].directoryURL->path(), m_locked);
    EXPECT_TRUE(contents(m_locked).empty());
    EXPECT_TRUE(sounds().empty());
    // A refusal is no failure: the single line logged is the one written at the start, with no
    // error after it and no sound.
    EXPECT_THAT(log.lines(), ElementsAre("新建文件: TXT -> [\"" + m_locked + "\"]"));
    // Nothing selected at all.
    run("txt", {});
    // Still the one panel from before: with no path there is no folder to ask about.
    EXPECT_EQ(m_scripted->panels().size(), 1u);
}

TEST_F(NewFileTest, CustomFileWithTheChosenFormat)
{
    // A disabled entry must still be offered as a format, so "pages" stays in the list collected
    // below.
    entry("pages")->setEnable(false);
    std::vector<std::string> suffixes;
    for (auto& model : m_config->newFileList()) {
        if (!model->suffix().empty())
            suffixes.push_back(model->suffix());
    }
    // The panel starts on the first format, "txt". Choosing "xml" is therefore a real change and
    // tests more than the default.
    ASSERT_EQ(suffixes[2], "xml");
    std::vector<std::string> shown;
    // An ASSERT in here leaves only this step; the panel is still answered afterwards.
    m_presenter->beforeAnswer = [&](PanelPresentation& panel) {
        EXPECT_EQ(panel.title, "New File");
        EXPECT_EQ(panel.nameFieldStringValue, "Untitled");
        EXPECT_EQ(panel.directoryURL->path(), m_work);
        EXPECT_THAT(panel.allowedFileTypes, ElementsAre("txt"));
        ASSERT_TRUE(panel.accessoryView);
        auto& views = panel.accessoryView->subviews();
        ASSERT_EQ(views.size(), 2u);
        auto label = std::dynamic_pointer_cast<QZTextField>(views[0]);
        auto popUp = std::dynamic_pointer_cast<NSPopUpButton>(views[1]);
        ASSERT_TRUE(label && popUp);
        EXPECT_EQ(label->stringValue(), "Format:");
        EXPECT_FALSE(label->isEditable());
        shown = popUp->itemTitles();
        EXPECT_EQ(popUp->indexOfSelectedItem(), 0);
        EXPECT_EQ(popUp->frame().size, (NSSize { 210, 20 }));
        // The menu begins exactly where the label ends, whatever width the label's text needs.
        EXPECT_EQ(popUp->frame().origin.x, views[0]->frame().size.width);
        EXPECT_EQ(panel.accessoryView->frame().size.height, 30);
        // Opens the menu, which the scripted presenter answers with "xml", and so changes the
        // format while the panel is still up.
        EXPECT_TRUE(popUp->popUp());
        // The panel itself checks the answer against the types it allows now.
        panel.allowedFileTypes = { popUp->titleOfSelectedItem() };
    };
    auto chosen = m_work + "/My \"file\" $(touch pwned).xml";
    // The menu answer is used up inside the step above, before the panel takes its path.
    m_scripted->chooseMenuItem({ "xml" });
    m_scripted->choosePaths({ chosen });
    LogCapture log;
    run("", { m_work });
    EXPECT_EQ(shown, suffixes);
    // The contents come from the template of the chosen format, while the name is the user's.
    EXPECT_EQ(read(chosen), read(kNewFileTemplatesPath() + "XML.xml"));
    EXPECT_TRUE(log.contains("选择了格式: xml"));
    EXPECT_THAT(contents(m_work), ElementsAre("My \"file\" $(touch pwned).xml"));
    EXPECT_THAT(sounds(), ElementsAre("Volume Mount.aiff"));
}

TEST_F(NewFileTest, CustomFileCancelledOrOverAnExistingFile)
{
    // Cancelling is silent, in contrast to the failure below, which plays a sound.
    m_scripted->cancelPanel();
    run("", { m_work });
    EXPECT_TRUE(contents(m_work).empty());
    EXPECT_TRUE(sounds().empty());

    auto existing = m_work + "/keep.txt";
    std::ofstream(existing) << "precious";
    // An existing file is never overwritten, even when it was chosen in the panel: the copy fails,
    // its contents stay and nothing is revealed.
    m_scripted->choosePaths({ existing });
    run("", { m_work });
    EXPECT_EQ(read(existing), "precious");
    EXPECT_THAT(sounds(), ElementsAre("Funk.aiff"));
    EXPECT_TRUE(revealed().empty());
}

} // namespace
