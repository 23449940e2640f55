/*
 * Loads a controller's view lazily, keeps the parent and child links consistent, and turns
 * appearance calls into ordered hooks. The view and its controller refer to each other, and
 * setView maintains both ends. Parents own children while children hold parents weakly, so
 * insertion and removal update both sides together. Appearance hooks are driven by a four-step
 * phase.
 */
#include "NSViewController.h"

#include "NSView.h"
#include "NSWindow.h"

#include <algorithm>

NSViewController::~NSViewController() = default;

std::shared_ptr<NSView> NSViewController::view()
{
    // While loadView runs, a nested call to view() gets the current view, possibly null, instead
    // of recursing. A view assigned beforehand through setView skips this block, so viewDidLoad
    // doesn't run for it.
    if (!m_view && !m_loading) {
        m_loading = true;
        loadView();
        m_loading = false;
        if (!m_view)
            setView(makeObject<NSView>());
        viewDidLoad();
    }
    return m_view;
}

void NSViewController::setView(const std::shared_ptr<NSView>& view)
{
    // The old view's link is cleared only if it still names this controller, so one since given to
    // another controller keeps it.
    if (m_view && m_view->viewController().get() == this)
        m_view->setViewController(nullptr);
    m_view = view;
    if (m_view)
        m_view->setViewController(std::static_pointer_cast<NSViewController>(shared_from_this()));
}

void NSViewController::loadView() { setView(makeObject<NSView>()); }

void NSViewController::addChildViewController(const std::shared_ptr<NSViewController>& child)
{
    insertChildViewController(child, m_children.size());
}

void NSViewController::insertChildViewController(const std::shared_ptr<NSViewController>& child, std::size_t index)
{
    if (!child || child.get() == this)
        return;
    auto keep = child;
    child->removeFromParentViewController();
    // Clamped after the removal, which may have shortened this same list: moving the first of
    // three children to index 3 leaves two, so it goes in at 2.
    index = std::min(index, m_children.size());
    m_children.insert(m_children.begin() + std::ptrdiff_t(index), child);
    child->m_parent = std::static_pointer_cast<NSViewController>(shared_from_this());
}

void NSViewController::removeChildViewControllerAtIndex(std::size_t index)
{
    if (index >= m_children.size())
        return;
    auto child = m_children[index];
    m_children.erase(m_children.begin() + std::ptrdiff_t(index));
    child->m_parent.reset();
}

void NSViewController::removeFromParentViewController()
{
    auto parent = m_parent.lock();
    if (!parent)
        return;
    auto it = std::find_if(
        parent->m_children.begin(), parent->m_children.end(), [this](auto& child) { return child.get() == this; });
    if (it != parent->m_children.end())
        parent->removeChildViewControllerAtIndex(std::size_t(it - parent->m_children.begin()));
}

std::shared_ptr<NSResponder> NSViewController::nextResponder() const
{
    if (auto next = NSResponder::nextResponder())
        return next;
    // Reads m_view directly so that walking the responder chain doesn't load a view.
    if (!m_view)
        return nullptr;
    if (auto super = m_view->superview())
        return super;
    return m_view->window();
}

void NSViewController::appearanceTransition(bool appearing, bool did)
{
    // Keeps the controller alive if a hook drops its last other owner.
    auto keep = shared_from_this();
    if (appearing) {
        // The phase changes before the hook runs, so a repeated call from inside it is ignored. A
        // "did" without its "will" is ignored too.
        if (!did && m_phase == Phase::disappeared) {
            m_phase = Phase::appearing;
            viewWillAppear();
        } else if (did && m_phase == Phase::appearing) {
            m_phase = Phase::appeared;
            m_appeared = true;
            viewDidAppear();
        }
    } else {
        if (!did && m_phase == Phase::appeared) {
            m_phase = Phase::disappearing;
            viewWillDisappear();
        } else if (did && m_phase == Phase::disappearing) {
            m_phase = Phase::disappeared;
            m_appeared = false;
            viewDidDisappear();
        }
    }
}
