/*
 * Sets up and clears away what an executor needs around it: folders, stored grants, settings,
 * presenter and sound log. SetUp makes the folders before their bookmarks, and stores the grants
 * before it hands over the config and presenter. TearDown first runs the work still queued on the
 * clock, while that config and presenter are in place, and only then takes them away.
 */
#include "ExecutorTestFixture.h"

#include "AVAudioPlayer.h"
#include "AppManager.h"
#include "ModelTestEnvironment.h"
#include "NSFileManager.h"
#include "NSURL.h"
#include "NSUserDefaults.h"
#include "SecurityScopedBookmark.h"
#include "String+Path.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

void ExecutorTestFixture::SetUp()
{
    PlatformTestFixture::SetUp();
    m_work = ModelTestEnvironment::home() + "/Work";
    m_locked = ModelTestEnvironment::home() + "/Locked";
    m_desktop = ModelTestEnvironment::home() + "/Desktop";
    for (auto& folder : { m_work, m_locked, m_desktop }) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    SecurityScopedBookmark::resetForTesting();
    Dictionary grants;
    // Each grant is a security-scoped bookmark stored under the folder's absolute URL string, all
    // in one dictionary.
    for (auto& folder : grantedFolders()) {
        auto url = NSURL::fileURLWithPath(folder, true);
        auto bookmark = SecurityScopedBookmark::bookmarkData(*url, NSURLBookmarkCreationWithSecurityScope);
        ASSERT_TRUE(bookmark);
        grants[url->absoluteString()] = Value(*bookmark);
    }
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(grants), "QZBookmarkDatas");
    defaults->synchronize();
    m_config = std::make_shared<Config>();
    AppManager::shared()->setConfig(m_config);
    Presenter::setCurrent(presenter());
    AVAudioPlayer::clearPlayLog();
}

void ExecutorTestFixture::TearDown()
{
    clock().runUntilIdle();
    // An answer left over means that a dialog the test expected never came up.
    EXPECT_EQ(m_scripted->pendingAnswerCount(), 0u);
    Presenter::setCurrent(nullptr);
    AppManager::shared()->setConfig(nullptr);
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("QZBookmarkDatas");
    // The path is relative, so this looks in the working directory of the test process.
    EXPECT_FALSE(fs::exists("pwned"));
    for (auto& folder : { m_work, m_locked, m_desktop })
        fs::remove_all(folder);
    PlatformTestFixture::TearDown();
}

std::vector<std::string> ExecutorTestFixture::sounds()
{
    std::vector<std::string> names;
    for (auto& record : AVAudioPlayer::playLog())
        names.push_back(String::lastPathComponent(record.path));
    return names;
}

std::vector<std::string> ExecutorTestFixture::contents(const std::string& folder)
{
    return NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string> {});
}
