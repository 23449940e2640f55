#pragma once

#include "NSWindow.h"

#include <memory>

class FinderExtensionOpenViewController;

// The sheet that helps a user enable the Finder extension with a Terminal command on the systems whose
// extension settings cannot: a titled window without buttons at the modal-panel level that takes its
// controller's fixed size. Begun by the settings window as a sheet; main thread.
class FinderExtensionOpenWindow : public NSWindow {
public:
    // The window with its controller installed (it takes the controller's size); not shown.
    static std::shared_ptr<FinderExtensionOpenWindow> make();
    FinderExtensionOpenWindow();
    ~FinderExtensionOpenWindow() override;

    const std::shared_ptr<FinderExtensionOpenViewController>& vc() const { return m_vc; }

private:
    std::shared_ptr<FinderExtensionOpenViewController> m_vc;
};
