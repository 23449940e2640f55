#include "BinaryPropertyListWriter.h"
#include "GroupContainer.h"
#include "NSBundle.h"
#include "NSUserDefaults.h"
#include "PropertyList.h"
#include "SystemLog.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

constexpr const char* kBundleIdentifier = "com.example.host";
constexpr const char* kGroup = "group.com.example.shared";
constexpr int kPayloadSize = 200;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& contents)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

std::optional<Dictionary> readDomainFile(const std::string& path)
{
    auto value = PropertyList::decode(readFile(path));
    if (!value || !value->dictionary())
        return std::nullopt;
    return *value->dictionary();
}

unsigned modeOf(const std::string& path)
{
    struct stat info { };
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::vector<std::string> filesStartingWith(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) {
        auto name = entry.path().filename().string();
        if (name.starts_with(prefix))
            names.push_back(name);
    }
    return names;
}

// The payload a writer process stores: every element equals the generation, so a mixed file is detectable.
Dictionary generationRecord(int64_t generation)
{
    return { { "generation", Value(generation) }, { "payload", Value(Array(kPayloadSize, Value(generation))) } };
}

class NSUserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        TestBundle(m_bundlePath)
            .setInfo({ { "CFBundleIdentifier", kBundleIdentifier } })
            .setApplicationGroups({ kGroup });
        NSBundle::setMainBundlePathForTesting(m_bundlePath);
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        SystemLog::setSink(nullptr);
        NSUserDefaults::resetStandardUserDefaults();
        NSUserDefaults::unregisterApplicationGroupsForTesting();
        NSBundle::setMainBundlePathForTesting(std::nullopt);
    }

    std::string preferences() const { return m_home.path("Library/Preferences"); }
    std::string groupFile() const
    {
        return m_home.path(
            std::string("Library/Group Containers/") + kGroup + "/Library/Preferences/" + kGroup + ".plist");
    }

    // Runs this test program again as a child that performs one action (see DefaultsChildProcess.Run).
    pid_t spawnChild(const std::string& action, const std::string& argument = {})
    {
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
        environment.push_back("DEFAULTS_CHILD_ACTION=" + action);
        environment.push_back("DEFAULTS_CHILD_ARGUMENT=" + argument);
        environment.push_back("PLATFORM_MAIN_BUNDLE=" + m_bundlePath);
        std::vector<char*> envp;
        for (auto& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string filter = "--gtest_filter=DefaultsChildProcess.Run";
        char* argv[] = { program.data(), filter.data(), nullptr };
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return result == 0 ? pid : -1;
    }

    static int waitForChild(pid_t pid)
    {
        int status = 0;
        if (waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ScopedPlatformHome m_home;
    std::string m_bundlePath { m_home.path("Applications/Host.app") };
};

TEST_F(NSUserDefaultsTest, TypedReadsConvertOnlyAsTheValueTypeDoes)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("42"), "text");
    defaults->setObject(Value("true"), "textTrue");
    defaults->setInteger(7, "int");
    defaults->setBool(true, "bool");
    defaults->setDouble(2.5, "double");
    defaults->setFloat(1.5f, "float");
    defaults->setObject(Value(Array { Value("a") }), "array");
    defaults->setObject(Value(Dictionary { { "k", Value(1) } }), "dict");
    defaults->setObject(Value(Data { 1, 2 }), "data");

    EXPECT_EQ(defaults->integerForKey("text"), 0);
    EXPECT_FALSE(defaults->boolForKey("textTrue"));
    EXPECT_EQ(defaults->doubleForKey("text"), 0.0);
    EXPECT_EQ(defaults->stringForKey("text"), "42");
    EXPECT_EQ(defaults->stringForKey("int"), std::nullopt);
    EXPECT_EQ(defaults->integerForKey("int"), 7);
    EXPECT_EQ(defaults->doubleForKey("int"), 7.0);
    EXPECT_EQ(defaults->integerForKey("bool"), 1);
    EXPECT_TRUE(defaults->boolForKey("bool"));
    EXPECT_EQ(defaults->integerForKey("double"), 0) << "2.5 has a fraction";
    EXPECT_EQ(defaults->floatForKey("float"), 1.5f);
    EXPECT_EQ(defaults->arrayForKey("array"), (Array { Value("a") }));
    EXPECT_EQ(defaults->arrayForKey("dict"), std::nullopt);
    EXPECT_EQ(defaults->dictionaryForKey("dict"), (Dictionary { { "k", Value(1) } }));
    EXPECT_EQ(defaults->dataForKey("data"), (Data { 1, 2 }));
    EXPECT_EQ(defaults->dataForKey("text"), std::nullopt);
    EXPECT_EQ(defaults->objectForKey("missing"), std::nullopt);
    EXPECT_EQ(defaults->integerForKey("missing"), 0);
    EXPECT_FALSE(defaults->boolForKey("missing"));

    defaults->setObject(std::nullopt, "int");
    defaults->removeObjectForKey("bool");
    EXPECT_EQ(defaults->objectForKey("int"), std::nullopt);
    EXPECT_EQ(defaults->objectForKey("bool"), std::nullopt);
}

TEST_F(NSUserDefaultsTest, RefusesValuesThatAreNoPropertyLists)
{
    std::vector<std::string> log;
    SystemLog::setSink([&](const SystemLog::Entry& entry) { log.push_back(entry.message); });
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("kept"), "key");
    for (auto& value :
        { Value(), Value(makeObject<NSObject>()), Value(Array { Value() }), Value(std::string("a\0b", 3)) }) {
        defaults->setObject(value, "key");
    }
    EXPECT_EQ(defaults->stringForKey("key"), "kept");
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].find("non-property-list object"), std::string::npos);
    EXPECT_NE(log[0].find("key"), std::string::npos);
    EXPECT_TRUE(defaults->synchronize());
}

TEST_F(NSUserDefaultsTest, WritesPrivateBinaryPropertyListFiles)
{
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value("v"), "key");
    EXPECT_FALSE(std::filesystem::exists(preferences() + "/" + kBundleIdentifier + ".plist"))
        << "pending until synchronize";
    ASSERT_TRUE(defaults->synchronize());

    std::string file = preferences() + "/" + kBundleIdentifier + ".plist";
    EXPECT_TRUE(readFile(file).starts_with("bplist"));
    EXPECT_EQ(readDomainFile(file), (Dictionary { { "key", Value("v") } }));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_EQ(modeOf(preferences()), 0700u);
    EXPECT_TRUE(filesStartingWith(preferences(), ".").empty()) << "no temporary file is left behind";

    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    ASSERT_TRUE(group);
    group->setBool(true, "flag");
    ASSERT_TRUE(group->synchronize());
    EXPECT_EQ(readDomainFile(groupFile()), (Dictionary { { "flag", Value(true) } }));
    EXPECT_EQ(modeOf(groupFile()), 0600u);
    EXPECT_EQ(modeOf(m_home.path(std::string("Library/Group Containers/") + kGroup)), 0700u);

    auto named = NSUserDefaults::initWithSuiteName("com.example.other");
    ASSERT_TRUE(named);
    named->setInteger(3, "n");
    {
        auto released = NSUserDefaults::initWithSuiteName("com.example.released");
        released->setInteger(4, "n");
    }
    ASSERT_TRUE(named->synchronize());
    EXPECT_EQ(readDomainFile(preferences() + "/com.example.other.plist"), (Dictionary { { "n", Value(3) } }));
    EXPECT_EQ(readDomainFile(preferences() + "/com.example.released.plist"), (Dictionary { { "n", Value(4) } }))
        << "changes are written when the last object of a domain goes";
}

TEST_F(NSUserDefaultsTest, StandardDefaultsFallBackToTheGlobalDomain)
{
    std::string global = preferences() + "/.GlobalPreferences.plist";
    auto bytes = PropertyList::encode(Value(Dictionary { { "shared", Value("global") }, { "both", Value("global") } }));
    writeFile(global, std::string(bytes->begin(), bytes->end()));

    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_EQ(defaults->stringForKey("shared"), "global");
    defaults->setObject(Value("app"), "both");
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_EQ(defaults->stringForKey("both"), "app");
    EXPECT_EQ(readDomainFile(global)->at("both"), Value("global")) << "writes go to the application domain";
    EXPECT_EQ(
        defaults->dictionaryRepresentation(), (Dictionary { { "shared", Value("global") }, { "both", Value("app") } }));

    // Suites do not see the global domain.
    EXPECT_EQ(NSUserDefaults::initWithSuiteName("com.example.suite")->objectForKey("shared"), std::nullopt);
}

TEST_F(NSUserDefaultsTest, RefusesSomeSuiteNames)
{
    std::vector<std::string> log;
    SystemLog::setSink([&](const SystemLog::Entry& entry) { log.push_back(entry.message); });
    for (std::string name : { kBundleIdentifier, "NSGlobalDomain", "", "../escape", "a/b", ".", ".." }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(NSUserDefaults::initWithSuiteName(name), nullptr);
    }
    EXPECT_EQ(log.size(), 7u);
    EXPECT_FALSE(std::filesystem::exists(m_home.path("Library/escape.plist")));
}

TEST_F(NSUserDefaultsTest, ApplicationGroupsComeFromEntitlementsOrTheTestHook)
{
    auto named = NSUserDefaults::initWithSuiteName("group.com.example.unlisted");
    named->setInteger(1, "n");
    named->synchronize();
    EXPECT_TRUE(std::filesystem::exists(preferences() + "/group.com.example.unlisted.plist"));

    NSUserDefaults::registerApplicationGroupForTesting("group.com.example.hooked");
    auto hooked = NSUserDefaults::initWithSuiteName("group.com.example.hooked");
    hooked->setInteger(1, "n");
    hooked->synchronize();
    EXPECT_TRUE(std::filesystem::exists(m_home.path(
        "Library/Group Containers/group.com.example.hooked/Library/Preferences/group.com.example.hooked.plist")));
}

TEST_F(NSUserDefaultsTest, ObjectsOfOneDomainShareTheirChanges)
{
    auto first = NSUserDefaults::initWithSuiteName(kGroup);
    auto second = NSUserDefaults::initWithSuiteName(kGroup);
    ASSERT_NE(first, second);
    first->setObject(Value("unsynchronized"), "key");
    EXPECT_EQ(second->stringForKey("key"), "unsynchronized");
}

// A shared read is a snapshot: later writes, in this process or another, never change what it points at.
TEST_F(NSUserDefaultsTest, SharedReadsStayAsTheyWereRead)
{
    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    Dictionary config { { "list", Value(Array { Value("first") }) } };
    group->setObject(Value(config), "config");
    ASSERT_TRUE(group->synchronize());
    EXPECT_EQ(group->sharedObjectForKey("missing"), nullptr);
    auto before = group->sharedObjectForKey("config");
    ASSERT_TRUE(before);
    EXPECT_EQ(*before, Value(config));

    group->setObject(Value("changed"), "config");
    group->setObject(Value(1), "other");
    EXPECT_EQ(*before, Value(config));
    EXPECT_EQ(*group->sharedObjectForKey("config"), Value("changed"));

    auto synchronized = group->sharedObjectForKey("config");
    ASSERT_TRUE(group->synchronize());
    ASSERT_EQ(waitForChild(spawnChild("write", "config")), 0);
    EXPECT_EQ(*synchronized, Value("changed")) << "another process's write replaces the contents, not the value";
    EXPECT_EQ(*group->sharedObjectForKey("config"), Value("child"));
}

TEST_F(NSUserDefaultsTest, DamagedFileIsMovedAsideNotOverwritten)
{
    std::vector<std::string> log;
    SystemLog::setSink([&](const SystemLog::Entry& entry) { log.push_back(entry.message); });
    for (std::string damage :
        { std::string("bplist00 garbage"), std::string("<plist><array/></plist>"), std::string() }) {
        SCOPED_TRACE(damage);
        log.clear();
        std::filesystem::remove_all(std::filesystem::path(groupFile()).parent_path());
        writeFile(groupFile(), damage);

        auto group = NSUserDefaults::initWithSuiteName(kGroup);
        EXPECT_EQ(group->dictionaryRepresentation(), Dictionary {});
        auto aside = filesStartingWith(
            std::filesystem::path(groupFile()).parent_path(), std::string(kGroup) + ".plist.damaged-");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(std::filesystem::path(groupFile()).parent_path() / aside[0]), damage);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find("damaged"), std::string::npos);

        group->setObject(Value("fresh"), "key");
        ASSERT_TRUE(group->synchronize());
        EXPECT_EQ(readDomainFile(groupFile()), (Dictionary { { "key", Value("fresh") } }));
    }
}

TEST_F(NSUserDefaultsTest, UnreadableFileIsNotReplaced)
{
    // A folder where the file belongs opens but cannot be read, as root too (unlike a permission).
    std::string file = preferences() + "/com.example.locked.plist";
    std::filesystem::create_directories(file + "/kept");
    auto suite = NSUserDefaults::initWithSuiteName("com.example.locked");
    EXPECT_EQ(suite->objectForKey("kept"), std::nullopt);
    suite->setObject(Value("new"), "other");
    EXPECT_FALSE(suite->synchronize());
    EXPECT_TRUE(std::filesystem::exists(file + "/kept"));
    EXPECT_EQ(suite->stringForKey("other"), "new") << "the change stays pending";
}

TEST_F(NSUserDefaultsTest, ReadsSeeAnotherProcessesSynchronize)
{
    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    EXPECT_EQ(group->objectForKey("config"), std::nullopt);
    group->setObject(Value("mine"), "fromParent"); // pending, not yet written

    ASSERT_EQ(waitForChild(spawnChild("write", "fromChild")), 0);
    EXPECT_EQ(group->stringForKey("fromChild"), "child") << "picked up without a synchronize";
    EXPECT_EQ(group->stringForKey("fromParent"), "mine") << "pending changes survive the reload";

    ASSERT_TRUE(group->synchronize());
    EXPECT_EQ(
        readDomainFile(groupFile()), (Dictionary { { "fromChild", Value("child") }, { "fromParent", Value("mine") } }))
        << "two processes writing different keys lose nothing";
}

TEST_F(NSUserDefaultsTest, FreshSuitesSeeAnotherProcessesSynchronize)
{
    // Each read goes through a new suite object, as the plug-in's menus do; the file read last is kept decoded.
    auto fresh = [] { return NSUserDefaults::initWithSuiteName(kGroup); };
    {
        auto writer = fresh();
        writer->setObject(Value("parent"), "fromChild");
        ASSERT_TRUE(writer->synchronize());
    }
    EXPECT_EQ(fresh()->stringForKey("fromChild"), "parent");
    EXPECT_EQ(fresh()->stringForKey("fromChild"), "parent");

    ASSERT_EQ(waitForChild(spawnChild("write", "fromChild")), 0);
    EXPECT_EQ(fresh()->stringForKey("fromChild"), "child");

    // A change made through one fresh suite is not seen by the next one until it is written.
    {
        auto changer = fresh();
        changer->setObject(Value("pending"), "other");
        auto reader = fresh();
        EXPECT_EQ(reader->stringForKey("other"), "pending") << "objects alive at once share their store";
    }
    EXPECT_EQ(fresh()->stringForKey("other"), "pending") << "written when the last object let go";
}

TEST_F(NSUserDefaultsTest, ReadersNeverSeeAHalfWrittenFile)
{
    constexpr int kGenerations = 300;
    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    pid_t writer = spawnChild("rewrite", std::to_string(kGenerations));
    ASSERT_GT(writer, 0);
    std::vector<std::string> log;
    SystemLog::setSink([&](const SystemLog::Entry& entry) { log.push_back(entry.message); });

    int status = 0;
    int64_t lastGeneration = -1;
    bool running = true;
    while (running) {
        running = waitpid(writer, &status, WNOHANG) == 0;
        auto contents = group->dictionaryRepresentation();
        if (contents.empty())
            continue;
        auto generation = contents.at("generation").toInt64().value_or(-2);
        ASSERT_EQ(contents, generationRecord(generation));
        ASSERT_GE(generation, lastGeneration) << "a later file never goes back";
        lastGeneration = generation;
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(lastGeneration, kGenerations - 1);
    EXPECT_TRUE(log.empty());
}

TEST_F(NSUserDefaultsTest, UpdatesOfOneKeyByTwoProcessesLoseNothing)
{
    constexpr int kUpdates = 150;
    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    pid_t child = spawnChild("update", std::to_string(kUpdates));
    ASSERT_GT(child, 0);
    for (int i = 0; i < kUpdates; ++i) {
        ASSERT_TRUE(group->updateObject("pending", [&](const std::optional<Value>& current) {
            Dictionary entries = current && current->dictionary() ? *current->dictionary() : Dictionary {};
            entries.insert_or_assign("parent " + std::to_string(i), Value(i));
            return Value(std::move(entries));
        }));
    }
    ASSERT_EQ(waitForChild(child), 0);
    auto stored = readDomainFile(groupFile());
    ASSERT_TRUE(stored && stored->count("pending"));
    EXPECT_EQ(stored->at("pending").dictionary()->size(), std::size_t(2 * kUpdates));

    // A value that cannot be stored changes nothing; a change to the current value writes nothing.
    EXPECT_FALSE(group->updateObject("pending", [](auto&) { return Value(std::string("a\0b", 3)); }));
    EXPECT_EQ(group->dictionaryForKey("pending")->size(), std::size_t(2 * kUpdates));
    EXPECT_TRUE(group->synchronize());
    EXPECT_TRUE(group->updateObject("pending", [](auto& current) { return current; }));
}

TEST_F(NSUserDefaultsTest, AStoredValueThatCannotBeWrittenIsDroppedNotBlocking)
{
    std::vector<std::string> log;
    SystemLog::setSink([&](const SystemLog::Entry& entry) { log.push_back(entry.message); });
    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    group->setObject(Value("kept"), "config");
    ASSERT_TRUE(group->synchronize());

    // Refused at the write that brings it.
    group->setObject(Value(Array { Value(std::string("a\0b", 3)) }), "grants");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("key grants holds a text with an embedded NUL"), std::string::npos) << log[0];
    EXPECT_FALSE(group->objectForKey("grants"));

    // Brought by another writer's file: dropped at the next write, which the other keys reach.
    std::string bytes = readFile(groupFile());
    auto contents = *readDomainFile(groupFile());
    contents["broken"] = Value(std::string("a\0b", 3));
    auto encoded = BinaryPropertyListWriter::encode(Value(contents));
    ASSERT_TRUE(encoded);
    writeFile(groupFile() + ".new", std::string(encoded->begin(), encoded->end()));
    std::filesystem::rename(groupFile() + ".new", groupFile());
    log.clear();
    group->setInteger(3, "count");
    ASSERT_TRUE(group->synchronize());
    EXPECT_EQ(readDomainFile(groupFile()), (Dictionary { { "config", Value("kept") }, { "count", Value(3) } }));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("the value of key broken cannot be stored"), std::string::npos) << log[0];
}

TEST_F(NSUserDefaultsTest, AppleLanguagesChooseTheBundleLocalization)
{
    TestBundle(m_bundlePath)
        .writeStrings("en", "Localizable", "")
        .writeStrings("ja", "Localizable", "")
        .writeStrings("fr", "Localizable", "");
    auto global = PropertyList::encode(Value(Dictionary { { "AppleLanguages", Value(Array { Value("fr") }) } }));
    writeFile(preferences() + "/.GlobalPreferences.plist", std::string(global->begin(), global->end()));

    TestBundle(m_home.path("A.bundle"), TestBundle::Layout::Flat)
        .writeStrings("fr", "T", "")
        .writeStrings("ja", "T", "");
    EXPECT_EQ(
        NSBundle::bundleWithPath(m_home.path("A.bundle"))->preferredLocalizations(), std::vector<std::string> { "fr" });

    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(Value(Array { Value("ja-JP") }), "AppleLanguages");
    TestBundle(m_home.path("B.bundle"), TestBundle::Layout::Flat)
        .writeStrings("fr", "T", "")
        .writeStrings("ja", "T", "");
    EXPECT_EQ(
        NSBundle::bundleWithPath(m_home.path("B.bundle"))->preferredLocalizations(), std::vector<std::string> { "ja" });
}

TEST(GroupContainer, MakesAPrivateFolderForValidNames)
{
    ScopedPlatformHome home;
    auto path = containerPathForApplicationGroup("group.com.example");
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, home.path("Library/Group Containers/group.com.example"));
    EXPECT_EQ(modeOf(*path), 0700u);
    for (const std::string& name :
        std::vector<std::string> { "", ".", "..", "a/b", "../x", "a..b", std::string("a\0b", 3) }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(containerPathForApplicationGroup(name), std::nullopt);
    }
}

// Not a test on its own: the body of the child processes that the tests above start.
TEST(DefaultsChildProcess, Run)
{
    const char* action = std::getenv("DEFAULTS_CHILD_ACTION");
    if (!action)
        GTEST_SKIP() << "runs only as a child of the cross-process tests";
    std::string argument = std::getenv("DEFAULTS_CHILD_ARGUMENT");
    auto group = NSUserDefaults::initWithSuiteName(kGroup);
    ASSERT_TRUE(group);
    if (std::string(action) == "write") {
        group->setObject(Value("child"), argument);
        ASSERT_TRUE(group->synchronize());
    } else if (std::string(action) == "rewrite") {
        int generations = std::stoi(argument);
        for (int generation = 0; generation < generations; ++generation) {
            for (auto& [key, value] : generationRecord(generation))
                group->setObject(value, key);
            ASSERT_TRUE(group->synchronize());
        }
    } else if (std::string(action) == "update") {
        int updates = std::stoi(argument);
        for (int i = 0; i < updates; ++i) {
            ASSERT_TRUE(group->updateObject("pending", [&](const std::optional<Value>& current) {
                Dictionary entries = current && current->dictionary() ? *current->dictionary() : Dictionary {};
                entries.insert_or_assign("child " + std::to_string(i), Value(i));
                return Value(std::move(entries));
            }));
        }
    }
}

} // namespace
