/*
 * Configures an open panel from one options value and runs it either with a completion handler, as
 * a sheet or on its own, or modally with the result returned. Both ways build the panel through
 * makePanel, so an option handled there reaches both. URLs are passed on only with an OK response.
 */
#include "NSOpenPanel+Extensions.h"

#include "NSView.h"
#include "NSWindow.h"

namespace {

std::shared_ptr<NSOpenPanel> makePanel(const OpenPanelOptions& options)
{
    auto panel = NSOpenPanel::openPanel();
    if (options.title)
        panel->setTitle(*options.title);
    if (options.message)
        panel->setMessage(*options.message);
    if (options.prompt)
        panel->setPrompt(*options.prompt);
    // From here on the values are set on every call, so the defaults in OpenPanelOptions apply,
    // not the platform's.
    panel->setDirectoryURL(options.directoryURL);
    panel->setCanChooseFiles(options.canChooseFiles);
    panel->setCanChooseDirectories(options.canChooseDirectories);
    panel->setAllowsMultipleSelection(options.allowsMultipleSelection);
    panel->setCanCreateDirectories(options.canCreateDirectories);
    panel->setAllowedFileTypes(options.allowedFileTypes.value_or(std::vector<std::string> {}));
    panel->setAccessoryView(options.accessoryView);
    panel->setIdentifier(options.identifier.value_or(std::string()));
    return panel;
}

}

std::shared_ptr<NSOpenPanel> NSOpenPanelOpen(const std::shared_ptr<NSWindow>& window, const OpenPanelOptions& options,
    std::function<void(NSModalResponse, std::optional<std::vector<std::shared_ptr<NSURL>>>)> handler)
{
    auto panel = makePanel(options);
    // The closure is handed to the panel itself; a strong capture could make the two keep each
    // other alive.
    std::weak_ptr<NSOpenPanel> weakPanel = panel;
    auto finished = [weakPanel, handler = std::move(handler)](NSModalResponse response) {
        if (!handler)
            return;
        auto panel = weakPanel.lock();
        // OK with nothing chosen is reported as (OK, none), whereas the modal form returns an
        // empty vector in that case.
        if (response == NSModalResponseOK && panel && !panel->URLs().empty())
            handler(response, panel->URLs());
        else
            handler(response, std::nullopt);
    };
    if (window)
        panel->beginSheetModalForWindow(window, std::move(finished));
    else
        panel->beginWithCompletionHandler(std::move(finished));
    return panel;
}

OpenPanelResult NSOpenPanelOpen(const OpenPanelOptions& options)
{
    auto panel = makePanel(options);
    auto response = panel->runModal();
    if (response == NSModalResponseOK)
        return { response, panel->URLs() };
    return { response, std::nullopt };
}
