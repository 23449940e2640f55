/*
 * Extends the save panel's presentation with the open panel's choices and stores the list of URLs
 * that comes back.
 */
#include "NSOpenPanel.h"

std::shared_ptr<NSOpenPanel> NSOpenPanel::openPanel() { return makeObject<NSOpenPanel>(); }

PanelPresentation NSOpenPanel::presentation() const
{
    auto panel = NSSavePanel::presentation();
    panel.kind = PanelPresentation::Kind::open;
    panel.canChooseFiles = m_canChooseFiles;
    panel.canChooseDirectories = m_canChooseDirectories;
    panel.allowsMultipleSelection = m_allowsMultipleSelection;
    return panel;
}

void NSOpenPanel::takeAnswer(const std::vector<std::shared_ptr<NSURL>>& urls, bool accepted)
{
    // A cancelled run empties the list, so the choice of an earlier run does not linger.
    m_URLs = accepted ? urls : std::vector<std::shared_ptr<NSURL>> {};
}
