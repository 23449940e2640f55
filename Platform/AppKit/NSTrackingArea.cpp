/*
 * Stores the region with a weak owner and takes the starting inside state from the assume-inside
 * bit.
 */
#include "NSTrackingArea.h"

#include "NSResponder.h"

NSTrackingArea::NSTrackingArea(NSRect rect, NSTrackingAreaOptions options, const std::shared_ptr<NSResponder>& owner,
    std::optional<Dictionary> userInfo)
    : m_rect(rect)
    , m_options(options)
    , m_owner(owner)
    , m_userInfo(std::move(userInfo))
    , m_inside((options & NSTrackingAssumeInside) != 0)
{
}
