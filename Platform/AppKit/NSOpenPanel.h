#pragma once

#include "NSSavePanel.h"

// A panel choosing existing files or folders. The presenter's answer must fit the panel: a folder only
// when it chooses folders, a file only when it chooses files, several only when it allows that, each of
// an allowed type and existing; otherwise the panel takes it as Cancel. Main thread only.
class NSOpenPanel : public NSSavePanel {
public:
    static std::shared_ptr<NSOpenPanel> openPanel();
    // Unlike a save panel, an open panel offers no new folder by default.
    NSOpenPanel() { setCanCreateDirectories(false); }

    bool canChooseFiles() const { return m_canChooseFiles; }
    void setCanChooseFiles(bool can) { m_canChooseFiles = can; }
    bool canChooseDirectories() const { return m_canChooseDirectories; }
    void setCanChooseDirectories(bool can) { m_canChooseDirectories = can; }
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }

    // The chosen items after OK (possibly none); empty otherwise.
    const std::vector<std::shared_ptr<NSURL>>& URLs() const { return m_URLs; }
    // The first chosen item, or nullptr.
    std::shared_ptr<NSURL> URL() const override { return m_URLs.empty() ? nullptr : m_URLs.front(); }

protected:
    PanelPresentation presentation() const override;
    void takeAnswer(const std::vector<std::shared_ptr<NSURL>>& urls, bool accepted) override;

private:
    bool m_canChooseFiles { true };
    bool m_canChooseDirectories { false };
    bool m_allowsMultipleSelection { false };
    std::vector<std::shared_ptr<NSURL>> m_URLs;
};
