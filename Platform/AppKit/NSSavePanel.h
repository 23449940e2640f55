#pragma once

#include "NSModalResponse.h"
#include "NSObject.h"
#include "NSOpenSavePanelDelegate.h"
#include "NSURL.h"
#include "NSWindow.h"
#include "Presenter.h"
#include "UTType.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class NSView;
class NSWindow;

// A panel choosing where to save a file. Running it asks the current Presenter; an answer a real panel
// could not give (see PanelPresentation::refusalOf) is logged and taken as Cancel. After OK, URL() is the
// chosen location and the directory and name fields follow it. The answer is checked against the panel as it
// is when the user answers, so changes made while it is shown (from its accessory view) count. Main thread only.
class NSSavePanel : public NSObject {
public:
    using CompletionHandler = std::function<void(NSModalResponse)>;

    static std::shared_ptr<NSSavePanel> savePanel();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::string& message() const { return m_message; }
    void setMessage(std::string message) { m_message = std::move(message); }
    const std::string& prompt() const { return m_prompt; }
    void setPrompt(std::string prompt) { m_prompt = std::move(prompt); }
    const std::string& nameFieldLabel() const { return m_nameFieldLabel; }
    void setNameFieldLabel(std::string label) { m_nameFieldLabel = std::move(label); }
    const std::string& nameFieldStringValue() const { return m_nameFieldStringValue; }
    void setNameFieldStringValue(std::string name) { m_nameFieldStringValue = std::move(name); }
    const std::shared_ptr<NSURL>& directoryURL() const { return m_directoryURL; }
    void setDirectoryURL(std::shared_ptr<NSURL> url) { m_directoryURL = std::move(url); }

    // Either list limits the types; both empty allow every type.
    const std::vector<UTType>& allowedContentTypes() const { return m_allowedContentTypes; }
    void setAllowedContentTypes(std::vector<UTType> types) { m_allowedContentTypes = std::move(types); }
    // Extensions or type identifiers.
    const std::vector<std::string>& allowedFileTypes() const { return m_allowedFileTypes; }
    void setAllowedFileTypes(std::vector<std::string> types) { m_allowedFileTypes = std::move(types); }

    // Whether the user may save under an extension the allowed types do not name.
    bool allowsOtherFileTypes() const { return m_allowsOtherFileTypes; }
    void setAllowsOtherFileTypes(bool allows) { m_allowsOtherFileTypes = allows; }
    NSWindowLevel level() const { return m_level; }
    void setLevel(NSWindowLevel level) { m_level = level; }
    // Shows the file list again under the current allowed types; the headless panel has no list to redraw.
    void validateVisibleColumns() { }

    bool canCreateDirectories() const { return m_canCreateDirectories; }
    void setCanCreateDirectories(bool can) { m_canCreateDirectories = can; }
    bool canSelectHiddenExtension() const { return m_canSelectHiddenExtension; }
    void setCanSelectHiddenExtension(bool can) { m_canSelectHiddenExtension = can; }
    bool showsHiddenFiles() const { return m_showsHiddenFiles; }
    void setShowsHiddenFiles(bool shows) { m_showsHiddenFiles = shows; }
    bool isExtensionHidden() const { return m_extensionHidden; }
    void setExtensionHidden(bool hidden) { m_extensionHidden = hidden; }
    const std::shared_ptr<NSView>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(std::shared_ptr<NSView> view) { m_accessoryView = std::move(view); }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    // Held weakly.
    std::shared_ptr<NSOpenSavePanelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<NSOpenSavePanelDelegate>& delegate) { m_delegate = delegate; }

    // Takes the panel away: a panel begun but not yet answered ends without calling its handler.
    void close() { m_closed = true; }

    // The chosen location after OK; nullptr otherwise.
    virtual std::shared_ptr<NSURL> URL() const { return m_URL; }

    // Asks the presenter now; NSModalResponseOK or NSModalResponseCancel.
    NSModalResponse runModal();
    // Return at once; the handler runs exactly once, later on the main queue, with the response. The panel
    // stays alive until then.
    void beginWithCompletionHandler(CompletionHandler handler);
    void beginSheetModalForWindow(const std::shared_ptr<NSWindow>& window, CompletionHandler handler);

protected:
    virtual PanelPresentation presentation() const;
    // Takes an accepted answer; an empty list is a cancel.
    virtual void takeAnswer(const std::vector<std::shared_ptr<NSURL>>& urls, bool accepted);

private:
    NSModalResponse present(const std::shared_ptr<NSWindow>& sheetWindow);
    void presentLater(const std::shared_ptr<NSWindow>& sheetWindow, CompletionHandler handler);

    std::string m_title;
    std::string m_message;
    std::string m_prompt;
    std::string m_nameFieldLabel;
    std::string m_nameFieldStringValue;
    std::shared_ptr<NSURL> m_directoryURL;
    std::vector<UTType> m_allowedContentTypes;
    std::vector<std::string> m_allowedFileTypes;
    bool m_allowsOtherFileTypes { false };
    NSWindowLevel m_level { NSModalPanelWindowLevel };
    bool m_canCreateDirectories { true };
    bool m_canSelectHiddenExtension { false };
    bool m_showsHiddenFiles { false };
    bool m_extensionHidden { false };
    std::shared_ptr<NSView> m_accessoryView;
    std::string m_identifier;
    std::shared_ptr<NSURL> m_URL;
    std::weak_ptr<NSOpenSavePanelDelegate> m_delegate;
    bool m_closed { false };
};
