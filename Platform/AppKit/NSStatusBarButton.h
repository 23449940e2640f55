#pragma once

#include "NSImage.h"
#include "NSImageScaling.h"
#include "NSObject.h"

#include <memory>
#include <string>

class NSStatusItem;

// The button a status item shows in the status bar: an image and/or a title, and a target-action used
// when the item has no menu. Owned by its status item, which it refers to weakly. Main thread only.
class NSStatusBarButton : public NSObject {
public:
    const NSImageRef& image() const { return m_image; }
    void setImage(NSImageRef image) { m_image = std::move(image); }
    NSImageScaling imageScaling() const { return m_imageScaling; }
    void setImageScaling(NSImageScaling scaling) { m_imageScaling = scaling; }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }

    // Held weakly.
    NSObjectRef target() const { return m_target.lock(); }
    void setTarget(const NSObjectRef& target) { m_target = target; }
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }

    // A click: the item's menu pops up below the item when it has one; otherwise the action is sent, the
    // button as sender. False when nothing happened.
    bool performClick();

    std::shared_ptr<NSStatusItem> statusItem() const { return m_statusItem.lock(); }
    void setStatusItem(const std::shared_ptr<NSStatusItem>& item) { m_statusItem = item; }

private:
    NSImageRef m_image;
    NSImageScaling m_imageScaling { NSImageScaling::scaleProportionallyDown };
    std::string m_title;
    std::string m_toolTip;
    std::weak_ptr<NSObject> m_target;
    std::string m_action;
    std::weak_ptr<NSStatusItem> m_statusItem;
};
