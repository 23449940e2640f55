/*
 * Runs a save panel through the current Presenter and stores the choice. The modal and the
 * deferred entry points all lead to present(), which describes the panel, asks the presenter,
 * checks the answer and passes the outcome to takeAnswer. presentation() and takeAnswer are
 * virtual, so a subclass can change what is described or stored and keep this sequence. m_closed
 * connects close() with a deferred panel that has not started.
 */
#include "NSSavePanel.h"

#include "DispatchQueue.h"
#include "NSApplication.h"
#include "NSString.h"
#include "SystemLog.h"

#include <fmt/format.h>

std::shared_ptr<NSSavePanel> NSSavePanel::savePanel() { return makeObject<NSSavePanel>(); }

PanelPresentation NSSavePanel::presentation() const
{
    PanelPresentation panel {
        .kind = PanelPresentation::Kind::save,
        .title = m_title,
        .message = m_message,
        .prompt = m_prompt,
        .directoryURL = m_directoryURL,
        .allowedFileTypes = m_allowedFileTypes,
        .nameFieldLabel = m_nameFieldLabel,
        .nameFieldStringValue = m_nameFieldStringValue,
        .canSelectHiddenExtension = m_canSelectHiddenExtension,
        .isExtensionHidden = m_extensionHidden,
        .canCreateDirectories = m_canCreateDirectories,
        .showsHiddenFiles = m_showsHiddenFiles,
        .identifier = m_identifier,
        .accessoryView = m_accessoryView,
        .sheetWindow = nullptr,
    };
    // Content types join the file types as identifiers, giving the presenter one list: "txt" plus
    // a type identified as public.png makes two entries.
    for (auto& type : m_allowedContentTypes)
        panel.allowedFileTypes.push_back(type.identifier());
    return panel;
}

void NSSavePanel::takeAnswer(const std::vector<std::shared_ptr<NSURL>>& urls, bool accepted)
{
    m_URL = accepted && !urls.empty() ? urls.front() : nullptr;
    if (!m_URL)
        return;
    m_directoryURL = NSURL::fileURLWithPath(NSString::deletingLastPathComponent(m_URL->path()), true);
    m_nameFieldStringValue = m_URL->lastPathComponent();
}

NSModalResponse NSSavePanel::present(const std::shared_ptr<NSWindow>& sheetWindow)
{
    auto panel = presentation();
    panel.sheetWindow = sheetWindow;
    auto answer = Presenter::current()->presentPanel(panel);
    if (answer.urls) {
        // Described afresh because the copy in panel was taken before the presenter ran.
        if (auto refusal = presentation().refusalOf(*answer.urls)) {
            NSLog(fmt::format("The panel refuses the answer: {}", *refusal));
            answer.urls.reset();
        } else if (auto delegate = m_delegate.lock()) {
            // The delegate is asked after the panel's own check has passed. One URL it turns down
            // discards the whole answer, and null entries are not put to it.
            for (auto& url : *answer.urls) {
                if (url && !delegate->panelShouldEnableURL(*this, *url)) {
                    NSLog(fmt::format("The panel's delegate does not enable {}", url->absoluteString()));
                    answer.urls.reset();
                    break;
                }
            }
        }
    }
    // Called on cancel too, so that a URL from an earlier run does not linger.
    takeAnswer(answer.urls ? *answer.urls : std::vector<std::shared_ptr<NSURL>> {}, answer.urls.has_value());
    return answer.urls ? NSModalResponseOK : NSModalResponseCancel;
}

void NSSavePanel::presentLater(const std::shared_ptr<NSWindow>& sheetWindow, CompletionHandler handler)
{
    // The block's strong reference keeps the panel alive until it has run.
    auto self = std::static_pointer_cast<NSSavePanel>(shared_from_this());
    // Cleared before queueing: an earlier close() does not affect this run, but one made before
    // the block starts makes it return without presenting or calling the handler.
    m_closed = false;
    DispatchQueue::main()->async([self, sheetWindow, handler = std::move(handler)] {
        if (self->m_closed)
            return;
        auto response = self->present(sheetWindow);
        if (handler)
            handler(response);
    });
}

NSModalResponse NSSavePanel::runModal() { return present(nullptr); }

void NSSavePanel::beginWithCompletionHandler(CompletionHandler handler) { presentLater(nullptr, std::move(handler)); }

void NSSavePanel::beginSheetModalForWindow(const std::shared_ptr<NSWindow>& window, CompletionHandler handler)
{
    presentLater(window, std::move(handler));
}
