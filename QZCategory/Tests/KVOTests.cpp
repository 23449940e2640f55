/*
 * Checks how a KVO object reports changes of its observable properties to one handler. A property
 * is built with its owner and a name; once kvo(true) has registered the names, an assignment
 * travels through the owner's observeValueForKeyPath to the handler. The fixture's recorder stores
 * these calls as Change records that the tests compare in order. Registration and handler are
 * independent: switching on or off pairs up like a counter, while the handler can be replaced or
 * cleared in between.
 */
#include "KVO.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// The optionals keep an absent value apart from an empty or zero one. The defaulted comparison is
// what lets ElementsAre match whole records.
struct Change {
    std::string keyPath;
    std::optional<Value> newValue;
    std::optional<Value> oldValue;
    bool operator==(const Change&) const = default;
};

class Empty : public KVO {
public:
    // A computed property that announces itself; it is not one of the observed names.
    void touchComputed()
    {
        // The aliasing constructor with an empty owner makes a reference to this object that
        // neither owns it nor counts, so the object does not keep itself alive by observing
        // itself.
        addObserver(NSObjectRef(NSObjectRef {}, this), "computed", { .newValue = true });
        didChangeValueForKey("computed", Value(1), Value(2));
    }
};

class Intermediate : public KVO {
public:
    // Without an initial value the property starts at its type's default, so the first old value
    // is an empty string here, while "enabled" starts as true.
    ObservableProperty<std::string> m_name { this, "name" };
    ObservableProperty<bool> m_enabled { this, "enabled", true };
};

class Settings : public Intermediate {
public:
    ObservableProperty<std::int64_t> m_count { this, "count" };
    ObservableProperty<std::vector<std::string>> m_list { this, "list" };
};

class KVOTest : public ::testing::Test {
protected:
    // The handler writes into the fixture, which outlives the objects created inside a test body.
    KVO::Handler recorder()
    {
        return [this](const std::string& keyPath, const std::optional<Value>& newValue,
                   const std::optional<Value>& oldValue) {
            m_changes.push_back({ keyPath, newValue, oldValue });
        };
    }
    std::vector<Change> m_changes;
};

TEST_F(KVOTest, ObservedNamesListTheMostDerivedClassFirstInDeclarationOrder)
{
    auto settings = makeObject<Settings>();
    // Base members are constructed first, yet the derived class's names lead; within a class the
    // declaration order stays.
    EXPECT_THAT(settings->observablePropertyNames(), ElementsAre("count", "list", "name", "enabled"));
    settings->setKvoHandler(recorder());
    settings->kvo(true);

    settings->m_count = 3;
    settings->m_name = std::string("x"); // declared in the intermediate class
    settings->m_list = std::vector<std::string> { "a" };
    EXPECT_THAT(m_changes,
        ElementsAre(Change { "count", Value(3), Value(0) }, Change { "name", Value("x"), Value("") },
            Change { "list", Value(Array { "a" }), Value(Array {}) }));
    settings->kvo(false);
}

TEST_F(KVOTest, EveryAssignmentReportsAlsoAnUnchangedValue)
{
    auto settings = makeObject<Settings>();
    settings->setKvoHandler(recorder());
    settings->kvo(true);
    // The property is already true, so old and new are equal; the report follows the assignment,
    // not a difference.
    settings->m_enabled = true;
    EXPECT_THAT(m_changes, ElementsAre(Change { "enabled", Value(true), Value(true) }));
    settings->kvo(false);
}

TEST_F(KVOTest, SwitchingOnTwiceReportsTwiceAndUnpairedOffIsHarmless)
{
    auto settings = makeObject<Settings>();
    settings->setKvoHandler(recorder());
    // Two registrations turn one assignment into 2 records. After one off, the next assignment
    // adds a single record, making 3; after the second, nothing is added.
    settings->kvo(true);
    settings->kvo(true);
    settings->m_count = 1;
    EXPECT_EQ(m_changes.size(), 2u);
    settings->kvo(false);
    settings->m_count = 2;
    EXPECT_EQ(m_changes.size(), 3u);
    settings->kvo(false);
    settings->kvo(false); // more offs than ons
    settings->m_count = 3;
    EXPECT_EQ(m_changes.size(), 3u);
}

TEST_F(KVOTest, ReplacingOrRemovingTheHandlerTakesEffectWithTheNextChange)
{
    auto settings = makeObject<Settings>();
    settings->setKvoHandler(recorder());
    settings->kvo(true);
    int replacementCalls = 0;
    // The new handler takes over without switching observation off and on again.
    settings->setKvoHandler([&](auto&, auto&, auto&) { ++replacementCalls; });
    settings->m_count = 1;
    EXPECT_TRUE(m_changes.empty());
    EXPECT_EQ(replacementCalls, 1);

    settings->setKvoHandler(nullptr);
    EXPECT_FALSE(settings->kvoHandler());
    settings->m_count = 2; // silenced, still registered
    EXPECT_EQ(replacementCalls, 1);
    settings->setKvoHandler(recorder());
    settings->m_count = 3;
    // The old value is 2, not 1: the assignment made while no handler was set still changed the
    // property.
    EXPECT_THAT(m_changes, ElementsAre(Change { "count", Value(3), Value(2) }));
    settings->kvo(false);
}

TEST_F(KVOTest, NoStoredFieldsAndForeignKeyPathsReachNoHandler)
{
    auto empty = makeObject<Empty>();
    empty->setKvoHandler(recorder());
    empty->kvo(true);
    EXPECT_TRUE(empty->observablePropertyNames().empty());
    // The object does observe "computed", so the change reaches it, but the name is not among its
    // observable properties and the handler stays silent.
    empty->touchComputed();
    empty->observeValueForKeyPath(std::nullopt, empty.get(), Dictionary {}, nullptr);
    EXPECT_TRUE(m_changes.empty());

    // A change without the entries gives absent values.
    auto settings = makeObject<Settings>();
    settings->setKvoHandler(recorder());
    // Called directly, without kvo(true): a known name is enough to reach the handler, even with
    // no change dictionary at all.
    settings->observeValueForKeyPath("count", settings.get(), std::nullopt, nullptr);
    EXPECT_THAT(m_changes, ElementsAre(Change { "count", std::nullopt, std::nullopt }));
}

} // namespace
