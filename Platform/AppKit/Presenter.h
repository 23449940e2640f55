#pragma once

#include "CGGeometry.h"
#include "NSAlertStyle.h"
#include "NSImage.h"
#include "NSModalResponse.h"
#include "NSURL.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class NSMenu;
class NSMenuItem;
class NSView;
class NSWindow;

// An alert as the user would see it.
struct AlertPresentation {
    std::string messageText;
    std::string informativeText;
    NSAlertStyle style { NSAlertStyle::warning };
    bool hasIcon { false };
    // Button titles in order; the first answers NSAlertFirstButtonReturn.
    std::vector<std::string> buttons;
    bool showsSuppressionButton { false };
    std::string suppressionTitle;
    bool suppressionChecked { false };
    std::shared_ptr<NSView> accessoryView;
    // The window of a sheet; nullptr for a modal alert.
    std::shared_ptr<NSWindow> sheetWindow;
    // The alert's own window, shown while the presenter is asked: a presenter may answer by acting on it
    // (pressing a key or clicking a button), which ends the alert with that button's response.
    std::shared_ptr<NSWindow> window;
};

// The button that ended the alert and the final state of its check box.
struct AlertAnswer {
    NSModalResponse response { NSAlertFirstButtonReturn };
    bool suppressionChecked { false };
};

// The options of an open or save panel. An open panel fills the choosing options; a save panel the naming ones.
struct PanelPresentation {
    enum class Kind { open, save };
    Kind kind { Kind::open };
    std::string title;
    std::string message;
    std::string prompt;
    std::shared_ptr<NSURL> directoryURL;
    // Open panel.
    bool canChooseFiles { true };
    bool canChooseDirectories { false };
    bool allowsMultipleSelection { false };
    // Allowed file types: extensions or type identifiers; empty allows every type.
    std::vector<std::string> allowedFileTypes;
    // Save panel.
    std::string nameFieldLabel;
    std::string nameFieldStringValue;
    bool canSelectHiddenExtension { false };
    bool isExtensionHidden { false };
    // Both.
    bool canCreateDirectories { false };
    bool showsHiddenFiles { false };
    std::string identifier;
    std::shared_ptr<NSView> accessoryView;
    std::shared_ptr<NSWindow> sheetWindow;

    // Why a real panel would not give these URLs as its answer, or nullopt when it would: every URL must
    // be a file URL of an existing item of a kind and type the panel may choose (for a save panel: one URL
    // in an existing folder, of an allowed type).
    std::optional<std::string> refusalOf(const std::vector<std::shared_ptr<NSURL>>& urls) const;
};

// The chosen URLs, or nullopt when the panel was cancelled.
struct PanelAnswer {
    std::optional<std::vector<std::shared_ptr<NSURL>>> urls;
};

// A menu popped up at a location.
struct MenuPresentation {
    std::shared_ptr<NSMenu> menu;
    // The item to be shown at the location, or nullptr.
    std::shared_ptr<NSMenuItem> positioningItem;
    NSPoint location {};
    // The view the location is in; nullptr for screen coordinates.
    std::shared_ptr<NSView> view;
};

// The titles from the top menu down to the chosen item, or nullopt when the menu was dismissed.
using MenuAnswer = std::optional<std::vector<std::string>>;

// Answers what the user would answer in a modal dialog or a pop-up menu: alerts, open and save panels,
// pop-up menus all ask the current presenter. Tests install a scripted one; interactive runs a console
// one. Process-wide; asked on the main thread.
class Presenter {
public:
    virtual ~Presenter() = default;

    virtual AlertAnswer presentAlert(const AlertPresentation&) = 0;
    virtual PanelAnswer presentPanel(const PanelPresentation&) = 0;
    virtual MenuAnswer presentMenu(const MenuPresentation&) = 0;

    // The installed presenter. With none installed, an unattended console presenter prints each dialog and
    // takes its default answer at once (an interactive run installs a ConsolePresenter on standard input).
    static std::shared_ptr<Presenter> current();
    // nullptr goes back to the unattended default.
    static void setCurrent(std::shared_ptr<Presenter>);
};
