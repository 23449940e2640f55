#pragma once

#include "NSView.h"

#include <functional>
#include <memory>

class NSButton;

// The "Enable" check box laid over the first column's header of the Toolbox, File Icon and New File tables: a
// click reports the new state, and the page switches every row and sets the state back on each reload. Owned by
// the table's header view; main thread.
class NewCheckHeadView : public NSView {
    struct Passkey { };

public:
    using EnableChangedHandler = std::function<void(bool)>;

    static std::shared_ptr<NewCheckHeadView> withFrame(const NSRect& frame = {});
    explicit NewCheckHeadView(Passkey, const NSRect& frame);

    const EnableChangedHandler& enableChangedHandler() const { return m_enableChangedHandler; }
    void setEnableChangedHandler(EnableChangedHandler handler) { m_enableChangedHandler = std::move(handler); }
    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }

    // The check box's action.
    void checkBoxChanged(const NSObjectRef& sender);

    const std::shared_ptr<NSButton>& checkBtn();

    void layout() override;
    const SelectorTable* selectorTable() const override;

private:
    EnableChangedHandler m_enableChangedHandler;
    bool m_enable { false };
    std::shared_ptr<NSButton> m_checkBtn;
};
