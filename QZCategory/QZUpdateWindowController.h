#pragma once

#include "NSWindow.h"
#include "NSWindowController.h"

#include <memory>
#include <string>
#include <vector>

class QZUpdateViewController;

// Owns the update window and its view controller, and is the window's delegate. Made by the update manager
// for one check; once shown it keeps itself alive until its window closes. Main thread.
class QZUpdateWindowController : public NSWindowController, public NSWindowDelegate {
public:
    // Builds the view controller and the window (500 × 300, titled, closable, miniaturizable, full-size
    // content, transparent title bar, no zoom button, centred).
    static std::shared_ptr<QZUpdateWindowController> create();
    QZUpdateWindowController();

    const std::shared_ptr<QZUpdateViewController>& vc() const { return m_vc; }
    void setVc(std::shared_ptr<QZUpdateViewController> controller) { m_vc = std::move(controller); }

    // Title, notes, offered version and whether the skip button shows.
    void configure(const std::string& version, const std::string& info, bool showSkipButton);

    // Centres the window, makes it key and brings it to the front.
    void showWindow(const NSObjectRef& sender = nullptr) override;
    void windowWillClose(const std::shared_ptr<NSNotification>&) override;

    // The controllers whose windows are shown and not yet closed, oldest first.
    static std::vector<std::shared_ptr<QZUpdateWindowController>> openControllers();

private:
    void buildWindow();

    std::shared_ptr<QZUpdateViewController> m_vc;
};
