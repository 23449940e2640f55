/*
 * Builds a save panel from one options value, then either starts it with a completion handler, as
 * a sheet or on its own, or runs it modally and returns the outcome. Both routes share makePanel
 * and read the URL only once the panel has finished.
 */
#include "NSSavePanel+Extensions.h"

#include "NSView.h"
#include "NSWindow.h"

namespace {

std::shared_ptr<NSSavePanel> makePanel(const SavePanelOptions& options)
{
    auto panel = NSSavePanel::savePanel();
    if (options.title)
        panel->setTitle(*options.title);
    if (options.message)
        panel->setMessage(*options.message);
    if (options.prompt)
        panel->setPrompt(*options.prompt);
    if (options.nameFieldLabel)
        panel->setNameFieldLabel(*options.nameFieldLabel);
    // Unlike the optional texts above, these are set on every call, so an untouched field brings
    // the default from SavePanelOptions, not the platform's.
    panel->setNameFieldStringValue(options.nameFieldStringValue);
    panel->setDirectoryURL(options.directoryURL);
    panel->setCanCreateDirectories(options.canCreateDirectories);
    panel->setCanSelectHiddenExtension(options.canSelectHiddenExtension);
    panel->setExtensionHidden(options.isExtensionHidden);
    panel->setShowsHiddenFiles(options.showsHiddenFiles);
    panel->setAccessoryView(options.accessoryView);
    panel->setIdentifier(options.identifier.value_or(std::string()));
    return panel;
}

}

std::shared_ptr<NSSavePanel> NSSavePanelSave(const std::shared_ptr<NSWindow>& window, const SavePanelOptions& options,
    std::function<void(NSModalResponse, std::shared_ptr<NSURL>)> handler)
{
    auto panel = makePanel(options);
    // Weak, because the panel is given this closure and a strong capture could keep both alive.
    std::weak_ptr<NSSavePanel> weakPanel = panel;
    auto finished = [weakPanel, handler = std::move(handler)](NSModalResponse response) {
        auto panel = weakPanel.lock();
        // If the panel no longer exists, the handler still gets the response, with a null URL.
        if (handler)
            handler(response, panel ? panel->URL() : nullptr);
    };
    if (window)
        panel->beginSheetModalForWindow(window, std::move(finished));
    else
        panel->beginWithCompletionHandler(std::move(finished));
    return panel;
}

std::pair<NSModalResponse, std::shared_ptr<NSURL>> NSSavePanelSave(const SavePanelOptions& options)
{
    auto panel = makePanel(options);
    auto response = panel->runModal();
    return { response, panel->URL() };
}
