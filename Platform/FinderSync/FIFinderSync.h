#pragma once

#include "NSImage.h"
#include "NSMenu.h"
#include "NSObject.h"

#include <cstdint>
#include <memory>
#include <string>

// The kinds of menu the Finder asks a plug-in for.
enum class FIMenuKind : std::int64_t {
    contextualMenuForItems = 0,
    contextualMenuForContainer = 1,
    contextualMenuForSidebar = 2,
    toolbarItemMenu = 3,
};

// The principal class of a Finder Sync plug-in: the Finder asks it for menus and its toolbar button.
// Menu items it returns carry an action name and a target (usually the principal object); a click on an
// item sends that action to the target with the item as sender.
class FIFinderSync : public NSObject {
public:
    ~FIFinderSync() override;

    // An empty menu unless a subclass says otherwise.
    virtual std::shared_ptr<NSMenu> menuForMenuKind(FIMenuKind kind);

    virtual std::string toolbarItemName() const { return {}; }
    virtual std::string toolbarItemToolTip() const { return {}; }
    virtual NSImageRef toolbarItemImage() const { return nullptr; }
};
