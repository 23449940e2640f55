#include "NSAlert.h"

#include "DispatchQueue.h"
#include "NSApplication.h"
#include "Presenter.h"

NSModalResponse NSAlert::addButtonWithTitle(std::string title)
{
    m_buttonTitles.push_back(std::move(title));
    return NSAlertFirstButtonReturn + static_cast<NSModalResponse>(m_buttonTitles.size()) - 1;
}

NSModalResponse NSAlert::present(const std::shared_ptr<NSWindow>& sheetWindow)
{
    if (m_buttonTitles.empty())
        addButtonWithTitle("OK");
    AlertPresentation presentation {
        .messageText = m_messageText,
        .informativeText = m_informativeText,
        .style = m_alertStyle,
        .hasIcon = m_icon != nullptr,
        .buttons = m_buttonTitles,
        .showsSuppressionButton = m_showsSuppressionButton,
        .suppressionTitle = m_suppressionButtonTitle,
        .suppressionChecked = m_suppressionButtonState == NSControlStateValueOn,
        .accessoryView = m_accessoryView,
        .sheetWindow = sheetWindow,
    };
    auto answer = Presenter::current()->presentAlert(presentation);
    if (m_showsSuppressionButton)
        m_suppressionButtonState = answer.suppressionChecked ? NSControlStateValueOn : NSControlStateValueOff;
    return answer.response;
}

NSModalResponse NSAlert::runModal() { return present(nullptr); }

void NSAlert::beginSheetModalForWindow(const std::shared_ptr<NSWindow>& window, CompletionHandler handler)
{
    auto self = std::static_pointer_cast<NSAlert>(shared_from_this());
    DispatchQueue::main()->async([self, window, handler = std::move(handler)] {
        auto response = self->present(window);
        if (handler)
            handler(response);
    });
}
