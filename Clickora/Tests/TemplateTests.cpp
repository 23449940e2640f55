/*
 * Exercises the functions that fill the folder of new-file templates, add to it, rename in it and
 * empty it. Tests start from an emptied folder in the group container, call those functions, and
 * read the actual files back; log lines and return values tell success from refusal. Two rules run
 * through the cases: a failed operation leaves existing files as they were, and a name pointing
 * outside the folder is turned down.
 */
#include "Const.h"
#include "LogCapture.h"
#include "ModelTestEnvironment.h"
#include "NSFileManager.h"
#include "QZTool+App.h"
#include "String+Path.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = kNewFileTemplatesPath();
        // A failed assertion here ends the setup and skips the test body, so nothing is removed
        // when there is no folder path.
        ASSERT_FALSE(m_folder.empty());
        removeAllNewFileTemplate();
    }
    // A folder that cannot be listed gives the same empty result as an empty one.
    std::vector<std::string> contents() const
    {
        return NSFileManager::defaultManager()->contentsOfDirectoryAtPath(m_folder).value_or(
            std::vector<std::string> {});
    }
    // The name is appended directly, because the folder path already ends in a slash.
    void write(const std::string& name, const std::string& text) const
    {
        ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(m_folder + name, Data(text.begin(), text.end())));
    }
    // A missing file reads as an empty string, so an empty result alone does not prove that the
    // file exists.
    std::string read(const std::string& name) const
    {
        auto data = NSFileManager::defaultManager()->contentsAtPath(m_folder + name).value_or(Data {});
        return std::string(data.begin(), data.end());
    }

    std::string m_folder;
};

} // namespace

TEST_F(TemplateTest, FolderConstantsLieInTheGroupContainer)
{
    auto container
        = NSFileManager::defaultManager()->containerURLForSecurityApplicationGroupIdentifier(kAppGroupIdentifier);
    ASSERT_TRUE(container);
    EXPECT_EQ(kNewFileTemplatesPath(), *container + "/Templates/CreateNewFile/");
    EXPECT_EQ(kOtherAppIconsPath(), *container + "/Templates/OthersMenuItemIcon/");
    // The path must lead to an actual directory, which the flag reports separately from mere
    // existence.
    bool directory = false;
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(kOtherAppIconsPath(), &directory) && directory);
}

TEST_F(TemplateTest, CopyingReplacesBundleTemplatesAndKeepsTheUsersOwn)
{
    // One file with no counterpart in the bundle and one that shares a bundled name: the copy must
    // keep the first and overwrite the second.
    write("Report.txt", "mine");
    write("TXT.txt", "changed by the user");
    copyNewFileTemplateToGroup();
    auto first = contents();
    // Fifteen bundled templates plus the user's own report; the changed TXT.txt takes the place of
    // a bundled one and adds nothing.
    EXPECT_EQ(first.size(), 16u);
    EXPECT_THAT(first,
        IsSupersetOf(
            { "Ai.ai", "Excel.xlsx", "Keynote.key", "PPT.pptx", "WPS_et.et", "XML.xml", "Report.txt", "TXT.txt" }));
    // The bundled text template is empty, so an empty read shows that the user's text was
    // replaced. The listing above has already shown that the file is there.
    EXPECT_EQ(read("TXT.txt"), "");
    EXPECT_EQ(read("Report.txt"), "mine");
    // The office documents are real packages.
    EXPECT_EQ(read("Word.docx").substr(0, 2), "PK");
    // Copying a second time must change nothing in the listing, so it can be repeated without
    // piling up files.
    copyNewFileTemplateToGroup();
    EXPECT_EQ(contents(), first);
}

TEST_F(TemplateTest, RemoveAllTakesHiddenItemsToo)
{
    copyNewFileTemplateToGroup();
    // A leading dot hides the file in Finder, but a directory listing still returns it, so the
    // check below would notice it.
    write(".hidden", "x");
    removeAllNewFileTemplate();
    EXPECT_TRUE(contents().empty());
}

TEST_F(TemplateTest, RemoveOne)
{
    LogCapture log;
    write("Report.txt", "mine");
    // The file is found by joining name and suffix with a dot, here "Report" and "txt".
    removeNewFileTemplate(NewFileModel(true, "", "Report", "txt", false));
    EXPECT_TRUE(contents().empty());
    EXPECT_TRUE(log.contains("✅ 删除新建文件模版 Report.txt 成功"));
    // The same removal again finds no file, and has to log that outcome instead of a success.
    removeNewFileTemplate(NewFileModel(true, "", "Report", "txt", false));
    EXPECT_TRUE(log.contains("❌ 删除新建文件模版 Report.txt : 没有找到模版文件"));
}

TEST_F(TemplateTest, Rename)
{
    LogCapture log;
    copyNewFileTemplateToGroup();
    // This built-in entry is called "WPS Spreadsheet" but its file is "WPS_et.et". The log uses
    // the entry's name while the rename has to find the differently named file.
    NewFileModel sheet(true, "et", "WPS Spreadsheet", "et", false);
    renameNewFileTemplate(sheet, "Budget");
    EXPECT_TRUE(log.contains("✅ 重命名新建文件模版 WPS Spreadsheet.et -> Budget.et 成功"));
    auto names = contents();
    EXPECT_NE(std::find(names.begin(), names.end(), "Budget.et"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "WPS_et.et"), names.end());

    write("Report.txt", "report");
    write("Notes.txt", "notes");
    // The target name is taken, so the rename must fail, and both files keep their own content.
    renameNewFileTemplate(NewFileModel(true, "", "Report", "txt", false), "Notes");
    EXPECT_TRUE(log.contains("❌ 重命名新建文件模版 Report.txt -> Notes.txt 失败: "));
    EXPECT_EQ(read("Report.txt"), "report");
    EXPECT_EQ(read("Notes.txt"), "notes");

    renameNewFileTemplate(NewFileModel(true, "", "Missing", "txt", false), "Other");
    EXPECT_TRUE(log.contains("❌ 重命名新建文件模版 Missing.txt -> Other.txt : 没有找到模版文件"));
    // A name that would leave the folder moves nothing.
    renameNewFileTemplate(NewFileModel(true, "", "Report", "txt", false), "../Escaped");
    EXPECT_EQ(read("Report.txt"), "report");
    // One level above the template folder is where "../Escaped" would have put the file.
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(
        String::deletingLastPathComponent(m_folder) + "/Escaped.txt"));
}

TEST_F(TemplateTest, AddingKeepsTheOlderFileUntilTheCopyIsComplete)
{
    write("Report.txt", "older");
    // Going up twice puts the source next to the Templates folder, so it never shows up in the
    // listings below.
    auto source = String::deletingLastPathComponent(String::deletingLastPathComponent(m_folder)) + "/chosen.txt";
    std::string error;
    // A source that cannot be read leaves the older template as it was, and no partial copy behind.
    EXPECT_FALSE(addNewFileTemplate(source, "Report.txt", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(read("Report.txt"), "older");
    // The exact listing would reveal a temporary file left over from the failed copy.
    EXPECT_EQ(contents(), std::vector<std::string> { "Report.txt" });

    ASSERT_TRUE(NSFileManager::defaultManager()->createFileAtPath(source, Data { 'n', 'e', 'w' }));
    EXPECT_TRUE(addNewFileTemplate(source, "Report.txt", error));
    EXPECT_EQ(read("Report.txt"), "new");
    // The template file itself chosen again: nothing is copied and nothing lost.
    EXPECT_TRUE(addNewFileTemplate(m_folder + "Report.txt", "Report.txt", error));
    EXPECT_EQ(read("Report.txt"), "new");
    EXPECT_EQ(contents(), std::vector<std::string> { "Report.txt" });
    // Setup empties only the template folder, so the source outside it is removed by hand.
    NSFileManager::defaultManager()->removeItemAtPath(source);
}

TEST_F(TemplateTest, NamesThatLeaveTheFolderAreRefused)
{
    write("Report.txt", "report");
    // The last name is built with an explicit length, because a plain literal would end at the
    // zero byte and become the valid name "x".
    for (const std::string& name :
        std::vector<std::string> { "", ".", "..", "a/b", "../Escaped", std::string("x\0y", 3) }) {
        EXPECT_FALSE(isValidTemplateName(name)) << name;
        EXPECT_FALSE(renameNewFileTemplate(NewFileModel(true, "", "Report", "txt", false), name)) << name;
        std::string error;
        // The source exists and can be read, so the refusal can only be due to the name.
        EXPECT_FALSE(addNewFileTemplate(m_folder + "Report.txt", name, error)) << name;
    }
    EXPECT_EQ(contents(), std::vector<std::string> { "Report.txt" });
    // Dots and a tilde are harmless as part of a longer name: "..txt" is not the parent folder,
    // and "~bob" is not a home folder.
    for (std::string name : { " ", ".hidden", "..txt", "~bob" })
        EXPECT_TRUE(isValidTemplateName(name)) << name;
}

TEST_F(TemplateTest, RemovalAndRenameFindTheBuiltInAndSuffixlessFiles)
{
    copyNewFileTemplateToGroup();
    // The WPS entries keep their bundle file name; removing the entry removes that file.
    removeNewFileTemplate(NewFileModel(true, "wps", "WPS Writer", "wps", false));
    auto names = contents();
    EXPECT_EQ(std::find(names.begin(), names.end(), "WPS_wps.wps"), names.end());

    write("Makefile", "all:");
    // An empty suffix means no dot either, so the file is "Makefile" and not "Makefile.".
    NewFileModel make(true, "", "Makefile", "", false);
    EXPECT_TRUE(renameNewFileTemplate(make, "GNUmakefile"));
    EXPECT_EQ(read("GNUmakefile"), "all:");
    // Removal has to follow the same rule for an empty suffix as the rename, or the renamed file
    // would stay behind.
    removeNewFileTemplate(NewFileModel(true, "", "GNUmakefile", "", false));
    names = contents();
    EXPECT_EQ(std::find(names.begin(), names.end(), "GNUmakefile"), names.end());
}
