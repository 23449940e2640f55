#include "GuideWindowController.h"

GuideWindowController::GuideWindowController() = default;
