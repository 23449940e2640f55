#pragma once

#include "NSControlStateValue.h"
#include "NSEvent.h"
#include "NSImage.h"
#include "NSObject.h"
#include "Value.h"

#include <memory>
#include <string>
#include <typeinfo>

class NSMenu;

// One entry of a menu: a title and image, an action name sent to a target (held weakly unless set
// strongly; none sends the action up the responder chain), a tag, an optional submenu, a state mark,
// a key equivalent and a represented value. A separator item is an untitled, disabled entry without
// action. An item belongs to at most one menu, which it refers to weakly. Main thread only.
class NSMenuItem : public NSObject {
public:
    enum class TargetHold { Weak, Strong };

    NSMenuItem() = default;
    NSMenuItem(std::string title, std::string action, std::string keyEquivalent = {});

    static std::shared_ptr<NSMenuItem> makeItem(
        std::string title, std::string action = {}, std::string keyEquivalent = {});
    static std::shared_ptr<NSMenuItem> separatorItem();

    bool isSeparatorItem() const { return m_separator; }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const NSImageRef& image() const { return m_image; }
    void setImage(NSImageRef image) { m_image = std::move(image); }

    // The target, or nullptr when none is set or a weakly held one is gone.
    NSObjectRef target() const;
    void setTarget(const NSObjectRef& target, TargetHold hold = TargetHold::Weak);
    // The target's class, without taking a hold on it: nullptr when target() is.
    const std::type_info* targetType() const
    {
        return m_strongTarget || !m_weakTarget.expired() ? m_targetType : nullptr;
    }
    // The action name ("toolbox:"); empty for none.
    const std::string& action() const { return m_action; }
    void setAction(std::string action) { m_action = std::move(action); }

    long tag() const { return m_tag; }
    void setTag(long tag) { m_tag = tag; }
    NSControlStateValue state() const { return m_state; }
    void setState(NSControlStateValue state) { m_state = state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }

    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string keyEquivalent) { m_keyEquivalent = std::move(keyEquivalent); }
    NSEventModifierFlags keyEquivalentModifierMask() const { return m_keyEquivalentModifierMask; }
    void setKeyEquivalentModifierMask(NSEventModifierFlags mask) { m_keyEquivalentModifierMask = mask; }

    // A property-list value or, through Value's object case, any object.
    const Value& representedObject() const { return m_representedObject; }
    void setRepresentedObject(Value value) { m_representedObject = std::move(value); }
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }

    // The submenu; setting one makes this item its parent (a menu already under another item is refused
    // and logged).
    const std::shared_ptr<NSMenu>& submenu() const { return m_submenu; }
    void setSubmenu(std::shared_ptr<NSMenu> submenu);
    bool hasSubmenu() const { return m_submenu != nullptr; }

    // The menu holding this item, or nullptr.
    std::shared_ptr<NSMenu> menu() const { return m_menu.lock(); }
    // Called by NSMenu when the item is added or removed.
    void setMenu(const std::shared_ptr<NSMenu>& menu) { m_menu = menu; }

    std::string description() const override;

private:
    std::string m_title;
    NSImageRef m_image;
    std::weak_ptr<NSObject> m_weakTarget;
    NSObjectRef m_strongTarget;
    const std::type_info* m_targetType { nullptr };
    std::string m_action;
    long m_tag { 0 };
    NSControlStateValue m_state { NSControlStateValueOff };
    bool m_enabled { true };
    bool m_hidden { false };
    bool m_separator { false };
    std::string m_keyEquivalent;
    NSEventModifierFlags m_keyEquivalentModifierMask { NSEventModifierFlagCommand };
    Value m_representedObject;
    std::string m_toolTip;
    std::shared_ptr<NSMenu> m_submenu;
    std::weak_ptr<NSMenu> m_menu;
};

using NSMenuItemRef = std::shared_ptr<NSMenuItem>;
