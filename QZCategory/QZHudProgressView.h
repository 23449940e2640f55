#pragma once

#include "NSView.h"
#include "QZHudStyle.h"

#include <string>

// The pie-shaped progress indicator of a message overlay: a ring with a pie that grows clockwise from twelve
// o'clock, white for the dark style and black otherwise. Flipped. Main thread.
class QZHudProgressView : public NSView {
public:
    explicit QZHudProgressView(const NSRect& frame = {});

    QZHudStyle style() const { return m_style; }
    // Marks the view for redrawing.
    void setStyle(QZHudStyle);
    float progress() const { return m_progress; }
    // Clamped to 0…1 (not a number: 0); refreshes the percentage text and the drawing.
    void setProgress(float);
    const std::string& progressText() const { return m_progressText; }
    void setProgressText(std::string text) { m_progressText = std::move(text); }

    bool isFlipped() const override { return true; }
    void drawRect(const NSRect& dirtyRect) override;

private:
    QZHudStyle m_style { QZHudStyle::followSystem };
    float m_progress { 0 };
    std::string m_progressText;
};
