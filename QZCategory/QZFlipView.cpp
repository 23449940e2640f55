/*
 * Hands the frame to NSView; everything else is inline.
 */
#include "QZFlipView.h"

QZFlipView::QZFlipView(NSRect frame)
    : NSView(frame)
{
}
