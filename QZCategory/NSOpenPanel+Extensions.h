#pragma once

#include "NSOpenPanel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class NSView;
class NSWindow;

// One-call open panels built from every option. Title, message and prompt are set only when given, so the
// platform's defaults stay otherwise; no allowed types allow every type. Main thread.
struct OpenPanelOptions {
    std::optional<std::string> title {};
    std::optional<std::string> message {};
    std::optional<std::string> prompt {};
    std::shared_ptr<NSURL> directoryURL {};
    bool canChooseFiles { true };
    bool canChooseDirectories { false };
    bool allowsMultipleSelection { false };
    bool canCreateDirectories { false };
    std::optional<std::vector<std::string>> allowedFileTypes {};
    std::shared_ptr<NSView> accessoryView {};
    std::optional<std::string> identifier {};
};

using OpenPanelResult = std::pair<NSModalResponse, std::optional<std::vector<std::shared_ptr<NSURL>>>>;

// A sheet on the window, or an ordinary panel without one; returns the panel at once. The handler runs once
// when it closes: (OK, the URLs) when OK with a choice, otherwise (the response, none).
std::shared_ptr<NSOpenPanel> NSOpenPanelOpen(const std::shared_ptr<NSWindow>& window, const OpenPanelOptions&,
    std::function<void(NSModalResponse, std::optional<std::vector<std::shared_ptr<NSURL>>>)> handler);
// Modal: (OK, the URLs, possibly none chosen) when OK, otherwise (the response, none).
OpenPanelResult NSOpenPanelOpen(const OpenPanelOptions&);
