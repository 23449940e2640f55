/*
 * Keeps a window and its controller linked to each other. The first call of window() runs the load
 * hooks; showWindow() and setContentViewController() go through it, while close() and
 * contentViewController() use only the window already held and so never start a load.
 */
#include "NSWindowController.h"

#include "NSViewController.h"
#include "NSWindow.h"

NSWindowController::NSWindowController(std::shared_ptr<NSWindow> window)
    : m_window(std::move(window))
{
}

NSWindowController::~NSWindowController() = default;

std::shared_ptr<NSWindow> NSWindowController::window()
{
    if (!m_loaded) {
        // Set before the hooks run, so a hook that calls window() gets the current pointer instead
        // of starting the load again.
        m_loaded = true;
        windowWillLoad();
        if (!m_window)
            loadWindow();
        if (m_window)
            m_window->setWindowController(std::static_pointer_cast<NSWindowController>(shared_from_this()));
        windowDidLoad();
    }
    return m_window;
}

void NSWindowController::setWindow(const std::shared_ptr<NSWindow>& window)
{
    // A window that already names another controller keeps that link.
    if (m_window && m_window->windowController().get() == this)
        m_window->setWindowController(nullptr);
    m_window = window;
    if (m_window)
        m_window->setWindowController(std::static_pointer_cast<NSWindowController>(shared_from_this()));
}

void NSWindowController::showWindow(const NSObjectRef& sender)
{
    if (auto window = this->window())
        window->makeKeyAndOrderFront(sender);
}

void NSWindowController::close()
{
    if (m_window)
        m_window->close();
}

std::shared_ptr<NSViewController> NSWindowController::contentViewController() const
{
    return m_window ? m_window->contentViewController() : nullptr;
}

void NSWindowController::setContentViewController(const std::shared_ptr<NSViewController>& controller)
{
    if (auto window = this->window())
        window->setContentViewController(controller);
}
