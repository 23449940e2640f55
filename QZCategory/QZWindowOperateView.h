#pragma once

#include "NSView.h"
#include "QZWindowButtonType.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QZWindowButton;

// A row of title-bar buttons built from a list of types, 13 points each and 7.5 apart from the left edge: the
// pointer entering the row lights all of them, a click performs the window action and then tells the owner
// through the operate handler. Flipped. Owns its buttons as subviews; main thread.
class QZWindowOperateView : public NSView {
    struct Passkey { };

public:
    using OperateHandler = std::function<void(QZWindowButtonType)>;

    // The row for the types (an empty frame, then the buttons are built and the row sized).
    static std::shared_ptr<QZWindowOperateView> withButtonTypes(std::vector<QZWindowButtonType> types);
    explicit QZWindowOperateView(const NSRect& frame = {});
    QZWindowOperateView(Passkey, std::vector<QZWindowButtonType> types);

    const OperateHandler& operateHandler() const { return m_operateHandler; }
    void setOperateHandler(OperateHandler handler) { m_operateHandler = std::move(handler); }
    const std::optional<std::vector<QZWindowButtonType>>& buttonTypes() const { return m_buttonTypes; }
    // Removes every subview and builds the buttons anew.
    void setButtonTypes(std::optional<std::vector<QZWindowButtonType>>);

    // The first button subview of the type, or nullptr.
    std::shared_ptr<QZWindowButton> button(QZWindowButtonType type) const;

    bool isFlipped() const override { return true; }
    void viewDidMoveToWindow() override;
    void layout() override;
    void updateTrackingAreas() override;
    void mouseEntered(const std::shared_ptr<NSEvent>&) override;
    void mouseExited(const std::shared_ptr<NSEvent>&) override;
    const SelectorTable* selectorTable() const override;

private:
    void addBtns();
    void opreateButtonClicked(const NSObjectRef& sender);
    void setHoverOfButtons(bool hover);

    OperateHandler m_operateHandler;
    std::optional<std::vector<QZWindowButtonType>> m_buttonTypes;
    const CGFloat m_buttonWH { 13.0 };
};

using QZWindowOperateViewRef = std::shared_ptr<QZWindowOperateView>;
