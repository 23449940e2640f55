#pragma once

#include "NSViewController.h"
#include "QZPermissionModel.h"

#include <functional>
#include <vector>

class NSButton;
class NSTextField;
class NSVisualEffectView;
class QZPermissionBoxView;

// The content of the permission window: a title naming the application, a Finder button, the box of rows
// (one per required permission), an optional tutorial button and the "Quit App" and "Skip" buttons. Made and
// owned by the permission window controller; the manager gives it the list and its handlers. Main thread.
class QZPermissionViewController : public NSViewController {
public:
    using Handler = std::function<void()>;

    QZPermissionViewController() = default;

    const std::vector<QZPermissionModelRef>& authTypes() const { return m_authTypes; }
    void setAuthTypes(std::vector<QZPermissionModelRef> authTypes) { m_authTypes = std::move(authTypes); }
    const Handler& allAuthPassedHandler() const { return m_allAuthPassedHandler; }
    void setAllAuthPassedHandler(Handler handler) { m_allAuthPassedHandler = std::move(handler); }
    const Handler& skipHandler() const { return m_skipHandler; }
    void setSkipHandler(Handler handler) { m_skipHandler = std::move(handler); }
    const Handler& quitHandler() const { return m_quitHandler; }
    void setQuitHandler(Handler handler) { m_quitHandler = std::move(handler); }
    double itemHeight() const { return m_itemHeight; }
    void setItemHeight(double height) { m_itemHeight = height; }
    double itemSpace() const { return m_itemSpace; }
    void setItemSpace(double space) { m_itemSpace = space; }

    // Made on first use.
    const std::shared_ptr<NSVisualEffectView>& effectView();
    const std::shared_ptr<NSTextField>& titleLabel();
    const std::shared_ptr<NSButton>& openBtn();
    const std::shared_ptr<QZPermissionBoxView>& box();
    const std::shared_ptr<NSButton>& lookBtn();
    const std::shared_ptr<NSButton>& quitBtn();
    const std::shared_ptr<NSButton>& skipBtn();

    // Re-tests every row; calls the all-granted handler when every row (or no row) is granted.
    void refreshPermissionState();
    // Rebuilds the rows from the list and fits the window's height to them.
    void reloadItems();

    void displayInFinder();
    void lookTutorialVideo();
    void quitApp();
    void skip();

    void loadView() override;
    void viewDidLayout() override;
    const SelectorTable* selectorTable() const override;

private:
    std::shared_ptr<NSObject> self();

    std::vector<QZPermissionModelRef> m_authTypes;
    Handler m_allAuthPassedHandler;
    Handler m_skipHandler;
    Handler m_quitHandler;
    double m_itemHeight { 50.0 };
    double m_itemSpace { 25.0 };
    std::shared_ptr<NSVisualEffectView> m_effectView;
    std::shared_ptr<NSTextField> m_titleLabel;
    std::shared_ptr<NSButton> m_openBtn;
    std::shared_ptr<QZPermissionBoxView> m_box;
    std::shared_ptr<NSButton> m_lookBtn;
    std::shared_ptr<NSButton> m_quitBtn;
    std::shared_ptr<NSButton> m_skipBtn;
};
