#pragma once

#include "NSClipView.h"

// The clip view of QZCollectionView: in a grid with a horizontal flow layout, the wheel's vertical turns
// scroll sideways. Owned by its scroll view; main thread.
class QZCollectionClipView : public NSClipView {
public:
    using NSClipView::NSClipView;

    void scrollWheel(const std::shared_ptr<NSEvent>&) override;
};
