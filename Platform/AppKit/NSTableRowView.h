#pragma once

#include "NSView.h"

class NSColor;

// The view behind one table row: it holds the row's cell views and draws the row's background and selection.
// Made by the table (or its delegate) and held by it. Main thread only.
class NSTableRowView : public NSView {
public:
    explicit NSTableRowView(const NSRect& frame = {});

    bool isSelected() const { return m_selected; }
    void setSelected(bool);
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized) { m_emphasized = emphasized; }
    const std::shared_ptr<NSColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::shared_ptr<NSColor>);
    bool drawsSelection() const { return m_drawsSelection; }
    void setDrawsSelection(bool draws) { m_drawsSelection = draws; }
    bool isTargetForDropOperation() const { return m_dropTarget; }
    void setTargetForDropOperation(bool target) { m_dropTarget = target; }

    bool isFlipped() const override { return true; }
    // "AXRow", titled with the texts of its cells.
    std::string accessibilityRole() const override;
    std::string accessibilityTitle() const override;

protected:
    void drawRect(const NSRect& dirtyRect) override;
    virtual void drawBackgroundInRect(const NSRect&);
    virtual void drawSelectionInRect(const NSRect&);

private:
    std::shared_ptr<NSColor> m_backgroundColor;
    bool m_selected { false };
    bool m_emphasized { true };
    bool m_drawsSelection { true };
    bool m_dropTarget { false };
};

using NSTableRowViewRef = std::shared_ptr<NSTableRowView>;
