/*
 * Makes the titled window of the extension prompt and installs its controller. Windows should come
 * from make(): the constructor alone leaves the window without content and its title-bar buttons
 * visible.
 */
#include "FinderExtensionOpenWindow.h"

#include "FinderExtensionOpenViewController.h"
#include "NSTitlebarButton.h"
#include "QZLog.h"
#include "Value.h"

FinderExtensionOpenWindow::FinderExtensionOpenWindow()
    : NSWindow({}, NSWindowStyleMaskTitled, NSBackingStoreType::buffered, false)
    , m_vc(makeObject<FinderExtensionOpenViewController>())
{
    setTitleVisibility(NSWindowTitleVisibility::hidden);
    setTitlebarAppearsTransparent(true);
    setLevel(NSModalPanelWindowLevel);
}

std::shared_ptr<FinderExtensionOpenWindow> FinderExtensionOpenWindow::make()
{
    // No shared_ptr owns the window until make_shared returns, so a step that may need
    // shared_from_this() has to wait until here.
    auto window = std::make_shared<FinderExtensionOpenWindow>();
    window->setContentViewController(window->m_vc);
    for (auto kind : { NSWindowButton::closeButton, NSWindowButton::miniaturizeButton, NSWindowButton::zoomButton })
        if (auto button = window->standardWindowButton(kind))
            button->setHidden(true);
    return window;
}

FinderExtensionOpenWindow::~FinderExtensionOpenWindow()
{
    QZLog({ Value("FinderExtensionOpenWindow deinit") }, __QZLogStyle {}, __FILE__, "deinit", __LINE__);
}
