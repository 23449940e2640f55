/*
 * Assigns to observable properties and checks which changes reach a registered observer. An
 * assignment goes from the property through its owning object to the observer, which keeps each
 * call in a list for the tests to inspect.
 */
#include "ObservableProperty.h"

#include <gmock/gmock.h>

namespace {

class Record : public NSObject {
public:
    ObservableProperty<int> m_count { this, "count", 1 };
    ObservableProperty<std::optional<std::string>> m_title { this, "title" };
};

class Watcher : public NSObject {
public:
    void observeValueForKeyPath(const std::optional<std::string>& keyPath, NSObject* object,
        const std::optional<Dictionary>& change, void* context) override
    {
        // A missing key path or change is stored as an empty one. The object is kept as a bare
        // pointer and serves only for comparing identity.
        m_changes.push_back({ keyPath.value_or(""), object, change.value_or(Dictionary {}), context });
    }
    struct Change {
        std::string keyPath;
        NSObject* object;
        Dictionary change;
        void* context;
    };
    std::vector<Change> m_changes;
};

TEST(KeyValueObserving, ObserverReceivesTheRequestedValuesOfEveryAssignment)
{
    auto record = makeObject<Record>();
    auto watcher = makeObject<Watcher>();
    int context = 0;
    record->addObserver(watcher, "count", { .newValue = true }, &context);
    record->addObserver(watcher, "title", { .newValue = true, .oldValue = true });

    record->m_count = 5;
    // Assigning an equal value still notifies, which is why three changes are expected below and
    // not two.
    record->m_count = 5;
    record->m_title = std::string("a");
    ASSERT_EQ(watcher->m_changes.size(), 3u);
    EXPECT_EQ(watcher->m_changes[0].keyPath, "count");
    EXPECT_EQ(watcher->m_changes[0].object, record.get());
    EXPECT_EQ(watcher->m_changes[0].context, &context);
    EXPECT_EQ(watcher->m_changes[1].change, (Dictionary { { "kind", Value(1) }, { "new", Value(5) } }));
    // The title was unset before, so "old" is there but null. The count observer asked only for
    // new values and gets no "old" entry at all.
    EXPECT_EQ(
        watcher->m_changes[2].change, (Dictionary { { "kind", Value(1) }, { "new", Value("a") }, { "old", Value() } }));

    EXPECT_TRUE(record->removeObserver(watcher.get(), "count"));
    // The first removal took the registration away, so a second one finds nothing and says so.
    EXPECT_FALSE(record->removeObserver(watcher.get(), "count"));
    record->m_count = 6;
    EXPECT_EQ(watcher->m_changes.size(), 3u);
}

TEST(KeyValueObserving, AGoneObserverIsSkipped)
{
    auto record = makeObject<Record>();
    auto watcher = makeObject<Watcher>();
    record->addObserver(watcher, "count", { .newValue = true });
    // Registering must not have kept the watcher alive: this drops the test's own reference while
    // the registration stays in place.
    watcher.reset();
    record->m_count = 2; // must not touch the released observer
    EXPECT_EQ(record->m_count.get(), 2);
}

} // namespace
