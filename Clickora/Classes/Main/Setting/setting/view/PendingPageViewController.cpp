/*
 * Gives the controller a new, empty QZFlipView as its view.
 */
#include "PendingPageViewController.h"

#include "QZFlipView.h"

void PendingPageViewController::loadView() { setView(makeObject<QZFlipView>()); }
