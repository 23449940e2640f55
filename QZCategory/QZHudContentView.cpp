/*
 * Sets up the panel's rounded background and keeps the lazily made effect view stretched over it
 * on each layout pass.
 */
#include "QZHudContentView.h"

#include "CALayer.h"
#include "NSAppearance.h"
#include "NSVisualEffectView.h"

std::shared_ptr<QZHudContentView> QZHudContentView::withFrame(const NSRect& frame)
{
    auto view = std::make_shared<QZHudContentView>(Passkey {}, frame);
    // Layer backing has to be on before the layer is used for the corner radius.
    view->setWantsLayer(true);
    view->layer()->setCornerRadius(10);
    view->addSubview(view->visualEffectView());
    return view;
}

QZHudContentView::QZHudContentView(Passkey, const NSRect& frame)
    : NSView(frame)
{
}

const std::shared_ptr<NSVisualEffectView>& QZHudContentView::visualEffectView()
{
    if (!m_visualEffectView) {
        m_visualEffectView = makeObject<NSVisualEffectView>();
        m_visualEffectView->setState(NSVisualEffectState::active);
        m_visualEffectView->setBlendingMode(NSVisualEffectBlendingMode::withinWindow);
        m_visualEffectView->setAppearance(NSAppearance::appearanceNamed(NSAppearanceNameVibrantDark));
    }
    return m_visualEffectView;
}

void QZHudContentView::layout()
{
    NSView::layout();
    // The effect view is made without a frame, so this is where it gets its size.
    visualEffectView()->setFrame(bounds());
}
