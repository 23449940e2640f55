#pragma once

#include "NSView.h"

// The plain container of hand-built pages: flipped coordinates (layout from the top left) and a settable tag,
// 0 when made. Main thread.
class QZFlipView : public NSView {
public:
    explicit QZFlipView(NSRect frame = {});

    bool isFlipped() const override { return true; }
    NSInteger tag() const override { return m_tag; }
    void setTag(NSInteger tag) { m_tag = tag; }

private:
    NSInteger m_tag { 0 };
};
