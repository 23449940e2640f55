#pragma once

#include "NSWindowController.h"

// The first-run guide's window: a small dark window of picture pages.
class GuideWindowController : public NSWindowController {
public:
    GuideWindowController();
};
