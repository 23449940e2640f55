#pragma once

#include "NSResponder.h"

#include <memory>

// Feeds one responder's theme closure: listens to the distributed "AppleInterfaceThemeChangedNotification"
// (system changes) or observes the application's "effectiveAppearance" (application changes) and calls the
// owner's closure with the dark state read at that moment. Kept by its owner as an associated value; holds the
// owner weakly and unregisters when destroyed. Main thread.
class QZThemeObserver : public NSObject {
public:
    static std::shared_ptr<QZThemeObserver> create(
        const std::shared_ptr<NSResponder>& owner, bool observeSystem, bool observeApp);
    QZThemeObserver(const std::shared_ptr<NSResponder>& owner, bool observeSystem, bool observeApp);
    ~QZThemeObserver() override;

    std::shared_ptr<NSResponder> owner() const { return m_owner.lock(); }
    bool observeSystem() const { return m_observeSystem; }
    bool observeApp() const { return m_observeApp; }

    // "systemNotification".
    void systemNotification();
    bool systemIsDark() const;
    bool appIsDark() const;

    void observeValueForKeyPath(const std::optional<std::string>& keyPath, NSObject* object,
        const std::optional<Dictionary>& change, void* context) override;
    const SelectorTable* selectorTable() const override;

private:
    void registerObservations();

    std::weak_ptr<NSResponder> m_owner;
    bool m_observeSystem;
    bool m_observeApp;
    long m_kvoContext { 0 };
};
