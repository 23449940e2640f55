#pragma once

#include "NSSavePanel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class NSView;
class NSWindow;

// One-call save panels built from every option. Title, message, prompt and name-field label are set only when
// given; the name field always gets the initial name. The reported URL is the panel's, whatever the response:
// callers test the response before using it. Main thread.
struct SavePanelOptions {
    std::optional<std::string> title {};
    std::optional<std::string> message {};
    std::optional<std::string> prompt {};
    std::optional<std::string> nameFieldLabel {};
    std::shared_ptr<NSURL> directoryURL {};
    std::string nameFieldStringValue {};
    bool canCreateDirectories { true };
    bool canSelectHiddenExtension { false };
    bool showsHiddenFiles { false };
    bool isExtensionHidden { false };
    std::shared_ptr<NSView> accessoryView {};
    std::optional<std::string> identifier {};
};

// A sheet on the window, or an ordinary panel without one; returns the panel at once and calls the handler
// once when it closes.
std::shared_ptr<NSSavePanel> NSSavePanelSave(const std::shared_ptr<NSWindow>& window, const SavePanelOptions&,
    std::function<void(NSModalResponse, std::shared_ptr<NSURL>)> handler);
// Modal: (the response, the panel's URL or none).
std::pair<NSModalResponse, std::shared_ptr<NSURL>> NSSavePanelSave(const SavePanelOptions&);
