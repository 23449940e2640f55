#pragma once

#include "BaseViewController.h"

// A page of the settings window that is not built yet: an empty page behind its sidebar entry. Owned by the
// settings window's tab view; main thread.
class PendingPageViewController : public BaseViewController {
public:
    void loadView() override;
};
