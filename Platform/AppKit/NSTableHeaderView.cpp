/*
 * Draws the header from the table's own column geometry: x and width come from the table, y and
 * height from the header's bounds, so titles line up with the columns. The constructor decides
 * once whether a blur view exists, and drawRect picks its background by that. Without a live
 * table, only the background and bottom line are drawn, and the column lookups return an empty
 * rectangle or -1.
 */
#include "NSTableHeaderView.h"

#include "NSBezierPath.h"
#include "NSColor.h"
#include "NSFont.h"
#include "NSGraphicsContext.h"
#include "NSProcessInfo.h"
#include "NSStringDrawing.h"
#include "NSTableColumn.h"
#include "NSTableView.h"
#include "NSVisualEffectView.h"
#include "TextLayout.h"

NSTableHeaderView::NSTableHeaderView(const NSRect& frame)
    : NSView(frame)
{
    if (!NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 26, 0, 0 })) {
        m_blurView = makeObject<NSVisualEffectView>();
        m_blurView->setMaterial(NSVisualEffectMaterial::headerView);
        m_blurView->setBlendingMode(NSVisualEffectBlendingMode::withinWindow);
    }
}

std::shared_ptr<NSObject> NSTableHeaderView::valueForKeyPath(const std::string& keyPath) const
{
    if (keyPath == "_backgroundView._blurView")
        return m_blurView;
    return nullptr;
}

NSRect NSTableHeaderView::headerRectOfColumn(long column) const
{
    auto table = m_tableView.lock();
    if (!table)
        return {};
    NSRect rect = table->rectOfColumn(column);
    if (rect.size.width <= 0)
        return {};
    return { { rect.origin.x, 0 }, { rect.size.width, bounds().size.height } };
}

long NSTableHeaderView::columnAtPoint(NSPoint point) const
{
    auto table = m_tableView.lock();
    if (!table || point.y < 0 || point.y >= bounds().size.height)
        return -1;
    // The y has been checked against the header's own height, so 0 is passed on and the answer
    // depends on x alone.
    return table->columnAtPoint({ point.x, 0 });
}

void NSTableHeaderView::drawRect(const NSRect&)
{
    auto table = m_tableView.lock();
    NSRect area = bounds();
    if (m_blurView) {
        // The blur view is not made a subview here; its tint is painted by hand, after it has been
        // given the current bounds and appearance. Saving and restoring the state keeps that fill
        // colour from leaking into later drawing.
        m_blurView->setFrame(area);
        m_blurView->setAppearance(effectiveAppearance());
        if (auto context = NSGraphicsContext::currentContext()) {
            context->saveGraphicsState();
            context->setFillColor(m_blurView->tintColor());
            context->fillRect(area);
            context->restoreGraphicsState();
        }
    } else {
        NSColor::controlBackgroundColor()->setFill();
        NSBezierPath::fillRect(area);
    }
    NSColor::separatorColor()->setFill();
    // The view is flipped, so the largest y is the bottom edge: at a height of 28 the line covers
    // y 27 to 28.
    NSBezierPath::fillRect({ { area.origin.x, CGRectGetMaxY(area) - 1 }, { area.size.width, 1 } });
    if (!table)
        return;
    auto& columns = table->tableColumns();
    for (long index = 0; index < long(columns.size()); ++index) {
        auto& column = columns[std::size_t(index)];
        NSRect rect = headerRectOfColumn(index);
        if (rect.size.width <= 0)
            continue;
        if (index > 0) {
            NSColor::separatorColor()->setFill();
            NSBezierPath::fillRect({ { rect.origin.x, rect.origin.y + 4 }, { 1, rect.size.height - 8 } });
        }
        if (column->title().empty())
            continue;
        NSStringAttributes attributes { .font = NSFont::systemFontOfSize(11),
            .foregroundColor = NSColor::secondaryLabelColor(),
            .alignment = column->headerAlignment(),
            .lineBreakMode = NSLineBreakMode::byTruncatingTail };
        // The title is measured so it can be centred vertically: a 14-high title in a 28-high
        // header starts at y 7.
        NSSize size = TextLayout::shared(column->title(), attributes)->size();
        NSRect text = CGRectInset(rect, 5, 0);
        text.origin.y += (rect.size.height - size.height) / 2;
        text.size.height = size.height;
        NSStringDrawInRect(column->title(), text, attributes);
    }
}
