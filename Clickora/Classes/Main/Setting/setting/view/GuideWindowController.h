#pragma once

#include "NSWindowController.h"

#include <memory>

class GuideViewController;
class NSWindow;
class QZWindowOperateView;

// The first-run guide's window: a small dark window of picture pages that cannot be closed from its title bar
// and offers only a miniaturize button. Owned by AppManager (the full guide) or the General page (the
// external-disk tip); main thread.
class GuideWindowController : public NSWindowController {
public:
    GuideWindowController();
    // The given window is ignored: the guide always builds its own.
    explicit GuideWindowController(const std::shared_ptr<NSWindow>& window);

    const std::shared_ptr<GuideViewController>& vc() const { return m_vc; }
    void setVc(std::shared_ptr<GuideViewController> vc) { m_vc = std::move(vc); }
    const std::shared_ptr<QZWindowOperateView>& operateView() const { return m_operateView; }

private:
    struct Parts;
    explicit GuideWindowController(Parts);

    std::shared_ptr<GuideViewController> m_vc;
    std::shared_ptr<QZWindowOperateView> m_operateView;
};
