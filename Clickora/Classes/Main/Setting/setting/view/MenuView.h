#pragma once

#include "QZFlipView.h"

#include <functional>
#include <memory>

class MenuButton;

// The sidebar's column of nine entries, one per page of the settings window, centred vertically; a click on an
// entry highlights it and reports its index. Entry 0 ("General") is selected from the start. Owned by its
// SwitchView; main thread.
class MenuView : public QZFlipView {
    struct Passkey { };

public:
    using ChangedHandler = std::function<void(long index)>;

    // One sidebar entry: its image and its title's localisation key.
    struct Entry {
        const char* image;
        const char* title;
    };
    static const std::vector<Entry>& entries();

    // The list with its entries; the handler hears every selection, the first one included.
    static std::shared_ptr<MenuView> withChangedHandler(ChangedHandler handler, const NSRect& frame = {});
    explicit MenuView(Passkey, const NSRect& frame);

    const ChangedHandler& changedHandler() const { return m_changedHandler; }
    void setChangedHandler(ChangedHandler handler) { m_changedHandler = std::move(handler); }
    const std::shared_ptr<MenuButton>& currentBtn() const { return m_currentBtn; }

    void layout() override;

private:
    void select(MenuButton&, long index);

    ChangedHandler m_changedHandler;
    std::shared_ptr<MenuButton> m_currentBtn;
};
