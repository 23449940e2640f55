#pragma once

#include "NSResponder.h"

#include <memory>
#include <string>
#include <vector>

class NSView;

// Manages one view: makes it on first use (loadView, then viewDidLoad), hears when it appears in and disappears
// from a visible window, and keeps child controllers. Owns its view and its children; the parent is held
// weakly. Its next responder is its view's superview. Main thread.
class NSViewController : public NSResponder {
public:
    NSViewController() = default;
    ~NSViewController() override;

    // Loads the view when needed.
    std::shared_ptr<NSView> view();
    void setView(const std::shared_ptr<NSView>&);
    bool isViewLoaded() const { return m_view != nullptr; }
    void loadViewIfNeeded() { view(); }

    // Makes the view; the base makes a plain view with an empty frame.
    virtual void loadView();
    virtual void viewDidLoad() { }
    // Around each layout pass of the view.
    virtual void viewWillLayout() { }
    virtual void viewDidLayout() { }
    virtual void viewWillAppear() { }
    virtual void viewDidAppear() { }
    virtual void viewWillDisappear() { }
    virtual void viewDidDisappear() { }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }

    const std::vector<std::shared_ptr<NSViewController>>& childViewControllers() const { return m_children; }
    void addChildViewController(const std::shared_ptr<NSViewController>&);
    void insertChildViewController(const std::shared_ptr<NSViewController>&, std::size_t index);
    void removeChildViewControllerAtIndex(std::size_t index);
    void removeFromParentViewController();
    std::shared_ptr<NSViewController> parentViewController() const { return m_parent.lock(); }

    std::shared_ptr<NSResponder> nextResponder() const override;

    // Called by the view tree: the view is about to (did = false) or did appear or disappear. Repeated calls
    // for a state already reached are ignored.
    void appearanceTransition(bool appearing, bool did);
    bool isAppeared() const { return m_appeared; }

private:
    std::shared_ptr<NSView> m_view;
    bool m_loading { false };
    std::string m_title;
    std::vector<std::shared_ptr<NSViewController>> m_children;
    std::weak_ptr<NSViewController> m_parent;
    enum class Phase { disappeared, appearing, appeared, disappearing };
    Phase m_phase { Phase::disappeared };
    bool m_appeared { false };
};
