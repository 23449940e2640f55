#pragma once

#include "CGGeometry.h"
#include "NSObject.h"

#include <memory>
#include <vector>

class NSStatusItem;

// The menu bar's row of status items. The system one lives for the process; it holds its items weakly,
// so an item released by its owner is gone from the bar. Main thread only.
class NSStatusBar : public NSObject {
public:
    static std::shared_ptr<NSStatusBar> systemStatusBar();

    // A new item at the bar's left end; NSSquareStatusItemLength, NSVariableStatusItemLength or points.
    std::shared_ptr<NSStatusItem> statusItemWithLength(CGFloat length);
    void removeStatusItem(const std::shared_ptr<NSStatusItem>&);
    CGFloat thickness() const { return 22; }

    // The items on the bar, newest first.
    std::vector<std::shared_ptr<NSStatusItem>> statusItems() const;

private:
    mutable std::vector<std::weak_ptr<NSStatusItem>> m_items;
};
