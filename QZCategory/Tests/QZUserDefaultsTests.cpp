/*
 * Writes through the defaults wrapper into its three kinds of store, the standard defaults, the
 * current group suite and suites registered by name, then checks what reads back and what the
 * property list files hold. Each test has its own temporary home, a main bundle that declares two
 * application groups, and a wrapper with no group yet. The current suite has to be set before the
 * GroupKey calls do anything, and a name has to be registered before the ForGroup calls do.
 * Setting the current group also registers it, so one suite can be reached both ways.
 */
#include "NSBundle.h"
#include "PropertyList.h"
#include "QZUserDefaults.h"
#include "TemporaryDirectory.h"
#include "TestBundle.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

constexpr const char* kBundleIdentifier = "com.example.clickora";
constexpr const char* kGroup = "group.com.example.clickora";
constexpr const char* kArchiveGroup = "group.com.example.packwell";

class QZUserDefaultsTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Members are constructed before SetUp runs, so the home and the bundle path are ready
        // here. The bundle is written first, then made the main one, and the reset comes last so
        // that standard defaults used afterwards belong to it.
        TestBundle(m_bundlePath)
            .setInfo({ { "CFBundleIdentifier", kBundleIdentifier } })
            .setApplicationGroups({ kGroup, kArchiveGroup });
        NSBundle::setMainBundlePathForTesting(m_bundlePath);
        NSUserDefaults::resetStandardUserDefaults();
    }
    void TearDown() override
    {
        // TearDown runs before the members are destroyed, so the temporary home still exists while
        // the defaults are reset.
        NSUserDefaults::resetStandardUserDefaults();
        NSBundle::setMainBundlePathForTesting(std::nullopt);
    }

    std::string groupFile(const std::string& group) const
    {
        // The group name appears twice, as the container's folder and as the file's name. The
        // standard file below has no container and is named after the bundle identifier.
        return m_home.path("Library/Group Containers/" + group + "/Library/Preferences/" + group + ".plist");
    }
    std::string standardFile() const
    {
        return m_home.path(std::string("Library/Preferences/") + kBundleIdentifier + ".plist");
    }

    // What another process would read now: the file on disk.
    static Dictionary onDisk(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto value = PropertyList::decode(bytes);
        // Bytes that do not decode, or whose top value is no dictionary, give an empty result. An
        // empty result therefore does not prove that a file is absent; tests that need this ask
        // the file system.
        return value && value->dictionary() ? *value->dictionary() : Dictionary {};
    }

    // Must stay above the bundle path, whose initialiser calls it. Members are destroyed in
    // reverse, so the home also goes last.
    ScopedPlatformHome m_home;
    std::string m_bundlePath { m_home.path("Applications/Clickora.app") };
    QZUserDefaults m_defaults;
};

TEST_F(QZUserDefaultsTest, EveryFamilyWritesDurablyAndReadsBack)
{
    m_defaults.setGroupName(kGroup);
    ASSERT_TRUE(m_defaults.addGroupWithName(kArchiveGroup));

    Array list { Value("/a"), Value("/b") };
    Dictionary record { { "enable", Value(true) } };
    Data bytes { 1, 2, 3 };

    m_defaults.setObjectForKey(Value("s"), "string");
    m_defaults.setIntegerForKey(-5, "integer");
    // 0.5 and 2.25 are exact in binary, so the reads below can be compared for strict equality.
    m_defaults.setFloatForKey(0.5f, "float");
    m_defaults.setDoubleForKey(2.25, "double");
    m_defaults.setBoolForKey(true, "bool");
    m_defaults.setObjectForKey(Value(list), "array");
    m_defaults.setObjectForKey(Value(record), "dictionary");
    m_defaults.setObjectForKey(Value(bytes), "data");
    EXPECT_EQ(m_defaults.stringForKey("string"), "s");
    EXPECT_EQ(m_defaults.integerForKey("integer"), -5);
    EXPECT_EQ(m_defaults.floatForKey("float"), 0.5f);
    EXPECT_EQ(m_defaults.doubleForKey("double"), 2.25);
    EXPECT_TRUE(m_defaults.boolForKey("bool"));
    EXPECT_EQ(m_defaults.arrayForKey("array"), list);
    EXPECT_EQ(m_defaults.dictionaryForKey("dictionary"), record);
    EXPECT_EQ(m_defaults.dataForKey("data"), bytes);
    // The file is read with no synchronize call in between, so the setters themselves must have
    // written it. Eight entries, one per setter call above, show that none was lost or added.
    EXPECT_EQ(onDisk(standardFile()).size(), 8u);

    m_defaults.setObjectForGroupKey(Value("s"), "string");
    m_defaults.setIntegerForGroupKey(-5, "integer");
    m_defaults.setFloatForGroupKey(0.5f, "float");
    m_defaults.setDoubleForGroupKey(2.25, "double");
    m_defaults.setBoolForGroupKey(true, "bool");
    m_defaults.setObjectForGroupKey(Value(list), "array");
    m_defaults.setObjectForGroupKey(Value(record), "dictionary");
    m_defaults.setObjectForGroupKey(Value(bytes), "data");
    EXPECT_EQ(m_defaults.stringForGroupKey("string"), "s");
    EXPECT_EQ(m_defaults.integerForGroupKey("integer"), -5);
    EXPECT_EQ(m_defaults.floatForGroupKey("float"), 0.5f);
    EXPECT_EQ(m_defaults.doubleForGroupKey("double"), 2.25);
    EXPECT_TRUE(m_defaults.boolForGroupKey("bool"));
    EXPECT_EQ(m_defaults.arrayForGroupKey("array"), list);
    EXPECT_EQ(m_defaults.dictionaryForGroupKey("dictionary"), record);
    EXPECT_EQ(m_defaults.dataForGroupKey("data"), bytes);
    EXPECT_EQ(onDisk(groupFile(kGroup)).size(), 8u);

    // This family takes the group and the key first and the value last, while the two above take
    // the value first. Group and key are both text, so swapping them would still compile.
    m_defaults.setObjectForGroup(kArchiveGroup, "string", Value("s"));
    m_defaults.setIntegerForGroup(kArchiveGroup, "integer", -5);
    m_defaults.setFloatForGroup(kArchiveGroup, "float", 0.5f);
    m_defaults.setDoubleForGroup(kArchiveGroup, "double", 2.25);
    m_defaults.setBoolForGroup(kArchiveGroup, "bool", true);
    m_defaults.setObjectForGroup(kArchiveGroup, "array", Value(list));
    m_defaults.setObjectForGroup(kArchiveGroup, "dictionary", Value(record));
    m_defaults.setObjectForGroup(kArchiveGroup, "data", Value(bytes));
    EXPECT_EQ(m_defaults.stringForGroup(kArchiveGroup, "string"), "s");
    EXPECT_EQ(m_defaults.integerForGroup(kArchiveGroup, "integer"), -5);
    EXPECT_EQ(m_defaults.floatForGroup(kArchiveGroup, "float"), 0.5f);
    EXPECT_EQ(m_defaults.doubleForGroup(kArchiveGroup, "double"), 2.25);
    EXPECT_TRUE(m_defaults.boolForGroup(kArchiveGroup, "bool"));
    EXPECT_EQ(m_defaults.arrayForGroup(kArchiveGroup, "array"), list);
    EXPECT_EQ(m_defaults.dictionaryForGroup(kArchiveGroup, "dictionary"), record);
    EXPECT_EQ(m_defaults.dataForGroup(kArchiveGroup, "data"), bytes);
    EXPECT_EQ(onDisk(groupFile(kArchiveGroup)).size(), 8u);

    // No conversion of the class's own: a stored string is no number.
    EXPECT_EQ(m_defaults.integerForGroupKey("string"), 0);
    EXPECT_FALSE(m_defaults.boolForGroup(kArchiveGroup, "string"));
}

TEST_F(QZUserDefaultsTest, WithoutAGroupSuiteReadersGiveNeutralValuesAndWritersNothing)
{
    // No group name has been set on this wrapper, so there is no current suite. The calls below
    // cover that case and the case of a name that was never registered.
    EXPECT_EQ(m_defaults.groupDefaults(), nullptr);
    m_defaults.setObjectForGroupKey(Value("x"), "key");
    m_defaults.setBoolForGroupKey(true, "flag");
    m_defaults.setObjectsWithGroupKeys({ { "a", Value(1) } });
    m_defaults.setObjectForGroup("com.example.unregistered", "key", Value("x"));
    m_defaults.setIntegerForGroup("com.example.unregistered", "n", 1);
    m_defaults.setObjectsWithKeysForGroup("com.example.unregistered", { { "a", Value(1) } });

    // Objects and strings read as absent, numbers as zero and flags as false. From a number or a
    // flag alone, a caller cannot tell a missing suite from a stored zero.
    EXPECT_EQ(m_defaults.objectForGroupKey("key"), std::nullopt);
    EXPECT_EQ(m_defaults.integerForGroupKey("a"), 0);
    EXPECT_FALSE(m_defaults.boolForGroupKey("flag"));
    EXPECT_EQ(m_defaults.floatForGroupKey("a"), 0.0f);
    EXPECT_EQ(m_defaults.stringForGroup("com.example.unregistered", "key"), std::nullopt);
    EXPECT_EQ(m_defaults.doubleForGroup("com.example.unregistered", "a"), 0.0);
    EXPECT_EQ(m_defaults.groupDefaultsWithName("com.example.unregistered"), nullptr) << "nothing is created";
    // A refused write must not create files either, so both possible places are checked: the plain
    // preferences folder and the group containers.
    EXPECT_FALSE(std::filesystem::exists(m_home.path("Library/Preferences/com.example.unregistered.plist")));
    EXPECT_FALSE(std::filesystem::exists(m_home.path("Library/Group Containers")));
}

TEST_F(QZUserDefaultsTest, SetGroupNameMakesAndRegistersTheCurrentSuite)
{
    m_defaults.setGroupName("");
    EXPECT_EQ(m_defaults.groupDefaults(), nullptr);
    EXPECT_EQ(m_defaults.addGroupWithName(""), nullptr);

    m_defaults.setGroupName(kGroup);
    auto first = m_defaults.groupDefaults();
    ASSERT_TRUE(first);
    // The current suite and the registry entry are the same object, which is why a value written
    // through the one is read through the other below.
    EXPECT_EQ(m_defaults.groupDefaultsWithName(kGroup), first);
    m_defaults.setObjectForGroupKey(Value("/tmp/a"), "FinderSyncSelectedUrls");
    EXPECT_EQ(m_defaults.stringForGroup(kGroup, "FinderSyncSelectedUrls"), "/tmp/a");

    m_defaults.setGroupName("");
    EXPECT_EQ(m_defaults.groupDefaults(), first) << "an empty name changes nothing";
    m_defaults.setGroupName(kGroup);
    // The old suite is still held in a local, so its address cannot be reused and the inequality
    // is meaningful. Suite pointers kept from before such a call are no longer the registered
    // ones.
    EXPECT_NE(m_defaults.groupDefaults(), first) << "a new suite object on every call";
    EXPECT_EQ(m_defaults.groupDefaultsWithName(kGroup), m_defaults.groupDefaults());

    // A name refused now (it became the application's own identifier) leaves no current suite and drops the
    // name's registry entry.
    ASSERT_TRUE(m_defaults.addGroupWithName("com.example.later"));
    TestBundle(m_home.path("Applications/Later.app")).setInfo({ { "CFBundleIdentifier", "com.example.later" } });
    // The registration above succeeds while the first bundle is the main one. Switching afterwards
    // turns the same name into the application's own identifier, so the next call meets a name
    // that was once accepted.
    NSBundle::setMainBundlePathForTesting(m_home.path("Applications/Later.app"));
    m_defaults.setGroupName("com.example.later");
    EXPECT_EQ(m_defaults.groupDefaults(), nullptr);
    EXPECT_EQ(m_defaults.groupDefaultsWithName("com.example.later"), nullptr);
    // Only the refused name loses its entry. The earlier group stays registered but is no longer
    // current, so the read below finds nothing although its value was stored.
    EXPECT_NE(m_defaults.groupDefaultsWithName(kGroup), nullptr);
    EXPECT_EQ(m_defaults.objectForGroupKey("FinderSyncSelectedUrls"), std::nullopt);
}

TEST_F(QZUserDefaultsTest, AddAndRemoveNamedSuites)
{
    auto added = m_defaults.addGroupWithName(kArchiveGroup);
    ASSERT_TRUE(added);
    // Adding a registered name again returns the existing object, unlike setGroupName, which makes
    // a new one.
    EXPECT_EQ(m_defaults.addGroupWithName(kArchiveGroup), added);
    EXPECT_EQ(m_defaults.groupDefaults(), nullptr) << "the current suite is not changed";
    EXPECT_EQ(m_defaults.addGroupWithName("NSGlobalDomain"), nullptr);

    m_defaults.setGroupName(kGroup);
    m_defaults.setBoolForGroupKey(true, "flag");
    // Removing a name that was never registered is allowed and has no effect on the suites in use.
    m_defaults.removeGroupWithName("com.example.never-registered");
    m_defaults.removeGroupWithName(kArchiveGroup);
    EXPECT_EQ(m_defaults.groupDefaultsWithName(kArchiveGroup), nullptr);
    EXPECT_TRUE(m_defaults.boolForGroupKey("flag")) << "another name leaves the current suite";

    // Removing the name of the current suite also clears the current suite, so the readers fall
    // back to neutral values.
    m_defaults.removeGroupWithName(kGroup);
    EXPECT_EQ(m_defaults.groupDefaults(), nullptr);
    EXPECT_FALSE(m_defaults.boolForGroupKey("flag"));
    EXPECT_EQ(m_defaults.objectForGroupKey("flag"), std::nullopt);
}

TEST_F(QZUserDefaultsTest, RemovingAndDictionaryWriters)
{
    m_defaults.setObjectForKey(Value("v"), "a");
    m_defaults.setObjectForKey(Value("v"), "b");
    // Storing an absent value removes the key, with the same result as the explicit removal on the
    // next line.
    m_defaults.setObjectForKey(std::nullopt, "a");
    m_defaults.removeObjectForKey("b");
    EXPECT_EQ(m_defaults.objectForKey("a"), std::nullopt);
    EXPECT_EQ(m_defaults.objectForKey("b"), std::nullopt);
    EXPECT_TRUE(onDisk(standardFile()).empty());

    Dictionary three { { "one", Value(1) }, { "two", Value("2") }, { "three", Value(true) } };
    m_defaults.setObjectsWithKeys(three);
    // Whole dictionaries are compared, so a leftover from the removals above would fail here just
    // as a missing entry would.
    EXPECT_EQ(onDisk(standardFile()), three);
    m_defaults.setGroupName(kGroup);
    m_defaults.setObjectsWithGroupKeys(three);
    EXPECT_EQ(onDisk(groupFile(kGroup)), three);
    m_defaults.addGroupWithName(kArchiveGroup);
    m_defaults.setObjectsWithKeysForGroup(kArchiveGroup, three);
    EXPECT_EQ(onDisk(groupFile(kArchiveGroup)), three);

    m_defaults.removeObjectForGroupKey("one");
    m_defaults.removeObjectForGroup(kArchiveGroup, "two");
    m_defaults.setObjectForGroup(kArchiveGroup, "three", std::nullopt);
    EXPECT_EQ(onDisk(groupFile(kGroup)).count("one"), 0u);
    // Of the three entries, "two" was removed by name and "three" by storing an absent value,
    // which leaves "one".
    EXPECT_EQ(onDisk(groupFile(kArchiveGroup)), (Dictionary { { "one", Value(1) } }));
}

TEST_F(QZUserDefaultsTest, SharedIsOneInstance)
{
    EXPECT_EQ(&QZUserDefaults::shared(), &QZUserDefaults::shared());
    EXPECT_EQ(QZUserDefaults::shared().userDefaults(), NSUserDefaults::standardUserDefaults());
}

} // namespace

// The fixture lives in the unnamed namespace above, whose names stay visible in the rest of this
// translation unit, so a test outside it can still use it.
TEST_F(QZUserDefaultsTest, URLsRoundTripInEveryFamily)
{
    m_defaults.setGroupName(kGroup);
    ASSERT_TRUE(m_defaults.addGroupWithName(kArchiveGroup));
    // A space and a number sign have to be escaped in a URL. Comparing paths later shows that they
    // survive storing and reading, and that the sign is not taken for the start of a fragment.
    auto file = NSURL::fileURLWithPath(m_home.path("Documents/a b#1.txt"));
    auto web = NSURL::URLWithString("https://example.com/path?q=1");

    m_defaults.setURLForKey(file, "file");
    m_defaults.setURLForGroupKey(web, "web");
    m_defaults.setURLForGroup(kArchiveGroup, "file", file);
    EXPECT_EQ(onDisk(standardFile())["file"], Value("~/Documents/a b#1.txt")) << "stored as a tilde path";

    // Asserted before the pointer is followed, so a missing URL fails the test instead of crashing
    // it.
    ASSERT_TRUE(m_defaults.urlForKey("file"));
    EXPECT_EQ(m_defaults.urlForKey("file")->path(), file->path());
    ASSERT_TRUE(m_defaults.urlForGroupKey("web"));
    EXPECT_EQ(m_defaults.urlForGroupKey("web")->absoluteString(), web->absoluteString());
    ASSERT_TRUE(m_defaults.urlForGroup(kArchiveGroup, "file"));
    EXPECT_EQ(m_defaults.urlForGroup(kArchiveGroup, "file")->path(), file->path());

    // A null URL clears the key, which then reads back as null.
    m_defaults.setURLForKey(nullptr, "file");
    EXPECT_EQ(m_defaults.urlForKey("file"), nullptr);
    m_defaults.setObjectForKey(Value(3), "number");
    EXPECT_EQ(m_defaults.urlForKey("number"), nullptr) << "a number is no URL";
    EXPECT_EQ(m_defaults.urlForGroup("com.example.unregistered", "file"), nullptr);
}
