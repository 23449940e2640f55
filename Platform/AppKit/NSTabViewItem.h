#pragma once

#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>

class NSTabView;
class NSView;
class NSViewController;

// One page of a tab view: an identifier, a label and the view shown when selected (the view controller's
// view when made from one, loaded on first use). Held by its tab view, which it refers to weakly.
// Main thread only.
class NSTabViewItem : public NSObject {
public:
    explicit NSTabViewItem(Value identifier = {});
    static std::shared_ptr<NSTabViewItem> tabViewItemWithViewController(const std::shared_ptr<NSViewController>&);

    const Value& identifier() const { return m_identifier; }
    void setIdentifier(Value identifier) { m_identifier = std::move(identifier); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    // The view controller's view when there is a controller.
    std::shared_ptr<NSView> view() const;
    void setView(std::shared_ptr<NSView> view) { m_view = std::move(view); }
    const std::shared_ptr<NSViewController>& viewController() const { return m_viewController; }
    void setViewController(std::shared_ptr<NSViewController>);

    std::shared_ptr<NSTabView> tabView() const { return m_tabView.lock(); }
    void setTabView(const std::shared_ptr<NSTabView>& tabView) { m_tabView = tabView; }

private:
    Value m_identifier;
    std::string m_label;
    std::shared_ptr<NSView> m_view;
    std::shared_ptr<NSViewController> m_viewController;
    std::weak_ptr<NSTabView> m_tabView;
};

using NSTabViewItemRef = std::shared_ptr<NSTabViewItem>;
