#pragma once

// How a button or image view fits its image into its bounds.
enum class NSImageScaling {
    scaleProportionallyDown = 0,
    scaleAxesIndependently = 1,
    scaleNone = 2,
    scaleProportionallyUpOrDown = 3
};
