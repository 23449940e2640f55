#pragma once

#include "QZControl.h"

#include <memory>

class NSImageView;
class NSTextField;

// The dark overlay of the full guide that points, in two steps, at the step button and then at the next-page
// arrow through a clear hole; each click moves it on and the second removes it. Owned by the guide's view
// controller; main thread.
class QZGuideMaskView : public QZControl {
    struct Passkey { };

public:
    static std::shared_ptr<QZGuideMaskView> withFrame(const NSRect& frame = {});
    explicit QZGuideMaskView(Passkey, const NSRect& frame);

    long currentStep() const { return m_currentStep; }
    void setCurrentStep(long step) { m_currentStep = step; }
    const std::shared_ptr<NSTextField>& handTitle();
    const std::shared_ptr<NSImageView>& handImageView();
    const std::shared_ptr<NSTextField>& arrowTitle();
    const std::shared_ptr<NSImageView>& arrowImageView();

    // Moves the hole to the next-page arrow, or after that removes the overlay.
    void nextStep();

    // Where the hole of the current step is, in the overlay's coordinates.
    NSRect holeRect() const;

    void layout() override;
    void mouseDown(const NSEventRef&) override;
    void mouseUp(const NSEventRef&) override;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    long m_currentStep { 0 };
    std::shared_ptr<NSTextField> m_handTitle;
    std::shared_ptr<NSImageView> m_handImageView;
    std::shared_ptr<NSTextField> m_arrowTitle;
    std::shared_ptr<NSImageView> m_arrowImageView;
};
