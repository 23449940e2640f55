#pragma once

#include "NSTextField.h"

// The text field behind the application's labels and name fields: an editable field with a QZTextFieldCell
// (text vertically centred). lineFeed false keeps one line that scrolls sideways; true lets the text break into
// lines (the cell stops scrolling; wrapping stays as the cell has it). Main thread.
class QZTextField : public NSTextField {
public:
    explicit QZTextField(NSRect frame = {});
    // A label: not editable, not selectable, no bezel and no background, sized to its text.
    static std::shared_ptr<QZTextField> labelWithString(const std::string&);

    bool lineFeed() const { return m_lineFeed; }
    void setLineFeed(bool);

private:
    bool m_lineFeed { false };
};
