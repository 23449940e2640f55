#pragma once

#include "CGGeometry.h"
#include "NSControlStateValue.h"

#include <algorithm>

// Values shared by the controls, with the platform's raw values.

enum class NSControlSize { regular = 0, small = 1, mini = 2, large = 3 };

enum class NSImageScaling { proportionallyDown = 0, axesIndependently = 1, none = 2, proportionallyUpOrDown = 3 };

// The size an image of the given size takes in a box under the scaling rule.
inline NSSize scaledImageSize(NSSize image, NSSize box, NSImageScaling scaling)
{
    if (scaling == NSImageScaling::axesIndependently || image.width <= 0 || image.height <= 0)
        return box;
    CGFloat scale = std::min(box.width / image.width, box.height / image.height);
    bool scales = scaling == NSImageScaling::proportionallyUpOrDown
        || (scaling == NSImageScaling::proportionallyDown && scale < 1);
    return scales ? NSSize { image.width * scale, image.height * scale } : image;
}

enum class NSImageAlignment {
    center = 0,
    top = 1,
    topLeft = 2,
    topRight = 3,
    left = 4,
    bottom = 5,
    bottomLeft = 6,
    bottomRight = 7,
    right = 8,
};

enum class NSCellImagePosition {
    noImage = 0,
    imageOnly = 1,
    imageLeft = 2,
    imageRight = 3,
    imageBelow = 4,
    imageAbove = 5,
    imageOverlaps = 6,
    imageLeading = 7,
    imageTrailing = 8,
};

// What a point in a cell is over (a bit mask).
enum NSCellHitResult : unsigned {
    NSCellHitNone = 0,
    NSCellHitContentArea = 1 << 0,
    NSCellHitEditableTextArea = 1 << 1,
    NSCellHitTrackableArea = 1 << 2,
};

// How editing of a text field ended ("NSTextMovement" in the end-of-editing notification).
enum class NSTextMovement { other = 0, tab = 0x11, backtab = 0x12, returnKey = 0x10, cancel = 0x17 };

// Drag operations (a bit mask).
enum NSDragOperation : unsigned {
    NSDragOperationNone = 0,
    NSDragOperationCopy = 1,
    NSDragOperationLink = 2,
    NSDragOperationGeneric = 4,
    NSDragOperationPrivate = 8,
    NSDragOperationMove = 16,
    NSDragOperationDelete = 32,
    NSDragOperationEvery = ~0u,
};
