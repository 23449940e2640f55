#pragma once

#include "NSView.h"
#include "QZHudStyle.h"

#include <memory>

class NSVisualEffectView;

// The rounded, blurred panel of a message overlay: a flipped, layer-backed view whose first subview is the
// effect view that fills it. Owned by its QZHud; main thread.
class QZHudContentView : public NSView {
    struct Passkey { };

public:
    // The platform's frame initialiser: layer backing, corner radius 10, the effect view as first subview.
    static std::shared_ptr<QZHudContentView> withFrame(const NSRect& frame);
    QZHudContentView(Passkey, const NSRect& frame);

    QZHudStyle style() const { return m_style; }
    void setStyle(QZHudStyle style) { m_style = style; }
    // Made on first use: active, blending within the window, vibrant dark.
    const std::shared_ptr<NSVisualEffectView>& visualEffectView();
    void setVisualEffectView(std::shared_ptr<NSVisualEffectView> view) { m_visualEffectView = std::move(view); }

    bool isFlipped() const override { return true; }
    void layout() override;

private:
    QZHudStyle m_style { QZHudStyle::dark };
    std::shared_ptr<NSVisualEffectView> m_visualEffectView;
};
