#pragma once

#include "QZControl.h"

#include <memory>

class NSImageView;
class NSVisualEffectView;

// A round translucent arrow button of the guide's control band; its icon dims while pressed. Owned by its
// QZGuideControlView; main thread.
class QZGuidePageButton : public QZControl {
    struct Passkey { };

public:
    static std::shared_ptr<QZGuidePageButton> withFrame(const NSRect& frame = {});
    explicit QZGuidePageButton(Passkey, const NSRect& frame);

    // Adds the backdrop and the icon and gives the button its shadow; run once, when the button is made.
    void setupViews();
    const std::shared_ptr<NSImageView>& iconView();
    const std::shared_ptr<NSVisualEffectView>& effectView();

    void layout() override;
    void mouseDown(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;

private:
    std::shared_ptr<NSImageView> m_iconView;
    std::shared_ptr<NSVisualEffectView> m_effectView;
};
