#pragma once

#include "QZFlipView.h"

#include <functional>
#include <memory>

class NSImageView;
class QZTextField;

// One entry of the settings window's sidebar: an icon and a title on a rounded highlight shown while the
// entry is selected. Its tag is the page index; a press reports the button to clickedHandler. Owned by its
// MenuView; main thread.
class MenuButton : public QZFlipView {
    struct Passkey { };

public:
    using ClickedHandler = std::function<void(MenuButton&)>;

    static std::shared_ptr<MenuButton> withFrame(const NSRect& frame = {});
    explicit MenuButton(Passkey, const NSRect& frame);

    bool selected() const { return m_selected; }
    // Also shows or hides the highlight.
    void setSelected(bool selected);
    const ClickedHandler& clickedHandler() const { return m_clickedHandler; }
    void setClickedHandler(ClickedHandler handler) { m_clickedHandler = std::move(handler); }

    const std::shared_ptr<NSImageView>& imgView();
    const std::shared_ptr<QZTextField>& titleLabel();

    void layout() override;
    void mouseDown(const NSEventRef&) override;
    // A row of the sidebar, titled with its title; its value is "1" while selected.
    std::string accessibilityRole() const override;
    std::string accessibilityTitle() const override;
    std::string accessibilityValue() const override { return m_selected ? "1" : "0"; }

private:
    void applyHighlight();

    bool m_selected { false };
    ClickedHandler m_clickedHandler;
    std::shared_ptr<NSImageView> m_imgView;
    std::shared_ptr<QZTextField> m_titleLabel;
};
