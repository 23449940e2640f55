/*
 * Turns theme changes into calls of the closure that a responder has registered. Creation runs in
 * two steps, construction and then registration, and the destructor undoes exactly the
 * registrations the two flags asked for. A distributed notification arrives through the selector
 * table and an appearance change through key-value observing; each path checks its flag, locks the
 * weak owner, looks up the owner's current handler and passes it a freshly read dark state.
 */
#include "QZThemeObserver.h"

#include "NSApplication.h"
#include "NSDistributedNotificationCenter.h"
#include "NSResponder+Theme.h"
#include "Selector.h"
#include "ThemeMacro.h"

namespace {

const std::string kThemeChangedNotification = "AppleInterfaceThemeChangedNotification";
const std::string kEffectiveAppearance = "effectiveAppearance";

}

std::shared_ptr<QZThemeObserver> QZThemeObserver::create(
    const std::shared_ptr<NSResponder>& owner, bool observeSystem, bool observeApp)
{
    auto observer = makeObject<QZThemeObserver>(owner, observeSystem, observeApp);
    // Registration needs shared_from_this, which works only once a shared pointer owns the object,
    // so it cannot move into the constructor.
    observer->registerObservations();
    return observer;
}

QZThemeObserver::QZThemeObserver(const std::shared_ptr<NSResponder>& owner, bool observeSystem, bool observeApp)
    : m_owner(owner)
    , m_observeSystem(observeSystem)
    , m_observeApp(observeApp)
{
}

void QZThemeObserver::registerObservations()
{
    if (m_observeSystem)
        NSDistributedNotificationCenter::defaultCenter()->addObserver(
            shared_from_this(), "systemNotification", kThemeChangedNotification);
    if (m_observeApp)
        NSApplication::sharedApplication()->addObserver(
            shared_from_this(), kEffectiveAppearance, { .newValue = true }, &m_kvoContext);
}

QZThemeObserver::~QZThemeObserver()
{
    // The raw pointer is passed because shared_from_this is no longer usable during destruction.
    if (m_observeSystem)
        NSDistributedNotificationCenter::defaultCenter()->removeObserver(this);
    if (m_observeApp)
        NSApplication::sharedApplication()->removeObserver(this, kEffectiveAppearance);
}

const SelectorTable* QZThemeObserver::selectorTable() const
{
    static const SelectorTable table(nullptr,
        { SelectorTable::action<QZThemeObserver>("systemNotification", &QZThemeObserver::systemNotification) });
    return &table;
}

bool QZThemeObserver::systemIsDark() const { return kSystemIsDarkTheme(); }
bool QZThemeObserver::appIsDark() const { return kAppIsDarkTheme(); }

void QZThemeObserver::systemNotification()
{
    // The locked pointer keeps the owner alive until its handler has returned.
    auto owner = m_owner.lock();
    if (!m_observeSystem || !owner)
        return;
    if (auto handler = systemThemeChangedHandler(*owner))
        handler(*owner, systemIsDark());
}

void QZThemeObserver::observeValueForKeyPath(
    const std::optional<std::string>& keyPath, NSObject*, const std::optional<Dictionary>&, void*)
{
    auto owner = m_owner.lock();
    // An absent key path compares unequal to the constant, so it is ignored too.
    if (!m_observeApp || !owner || keyPath != kEffectiveAppearance)
        return;
    if (auto handler = appThemeChangedHandler(*owner))
        handler(*owner, appIsDark());
}
