#pragma once

#include "NSView.h"

enum class NSProgressIndicatorStyle { bar = 0, spinning = 1 };

// A progress bar or spinner. Animation is recorded (started or not), never run on a timer. Main thread only.
class NSProgressIndicator : public NSView {
public:
    explicit NSProgressIndicator(const NSRect& frame = {});

    NSProgressIndicatorStyle style() const { return m_style; }
    void setStyle(NSProgressIndicatorStyle);
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool);
    double minValue() const { return m_minValue; }
    void setMinValue(double);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double);
    double doubleValue() const { return m_doubleValue; }
    // Clamped to the range.
    void setDoubleValue(double);
    void incrementBy(double delta) { setDoubleValue(m_doubleValue + delta); }
    bool isDisplayedWhenStopped() const { return m_displayedWhenStopped; }
    void setDisplayedWhenStopped(bool displayed) { m_displayedWhenStopped = displayed; }

    void startAnimation(const std::shared_ptr<NSObject>& sender = nullptr);
    void stopAnimation(const std::shared_ptr<NSObject>& sender = nullptr);
    bool isAnimating() const { return m_animating; }
    // The part of the range reached, 0 to 1.
    double fraction() const;

protected:
    void drawRect(const NSRect& dirtyRect) override;

private:
    NSProgressIndicatorStyle m_style { NSProgressIndicatorStyle::bar };
    bool m_indeterminate { true };
    double m_minValue { 0 };
    double m_maxValue { 100 };
    double m_doubleValue { 0 };
    bool m_displayedWhenStopped { true };
    bool m_animating { false };
};
