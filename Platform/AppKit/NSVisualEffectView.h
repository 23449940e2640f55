#pragma once

#include "CGColor.h"
#include "NSView.h"

enum class NSVisualEffectMaterial {
    titlebar = 3,
    selection = 4,
    menu = 5,
    popover = 6,
    sidebar = 7,
    headerView = 10,
    sheet = 11,
    windowBackground = 12,
    hudWindow = 13,
    fullScreenUI = 15,
    toolTip = 17,
    contentBackground = 18,
    underWindowBackground = 21,
    underPageBackground = 22,
    // Deprecated names the platform still answers.
    appearanceBased = 0,
    light = 1,
    dark = 2,
    mediumLight = 8,
    ultraDark = 9,
};
enum class NSVisualEffectBlendingMode { behindWindow = 0, withinWindow = 1 };
enum class NSVisualEffectState { followsWindowActiveState = 0, active = 1, inactive = 2 };

// A translucent backdrop, kept as a model: material, blending mode and state. It draws as a fill tinted by its
// material (no blur here). Main thread only.
class NSVisualEffectView : public NSView {
public:
    explicit NSVisualEffectView(const NSRect& frame = {});

    NSVisualEffectMaterial material() const { return m_material; }
    void setMaterial(NSVisualEffectMaterial);
    NSVisualEffectBlendingMode blendingMode() const { return m_blendingMode; }
    void setBlendingMode(NSVisualEffectBlendingMode);
    NSVisualEffectState state() const { return m_state; }
    void setState(NSVisualEffectState);
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized) { m_emphasized = emphasized; }

    // The fill drawn for the material under the view's appearance.
    CGColor tintColor() const;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    NSVisualEffectMaterial m_material { NSVisualEffectMaterial::windowBackground };
    NSVisualEffectBlendingMode m_blendingMode { NSVisualEffectBlendingMode::behindWindow };
    NSVisualEffectState m_state { NSVisualEffectState::followsWindowActiveState };
    bool m_emphasized { false };
};
