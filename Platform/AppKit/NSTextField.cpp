/*
 * Implements a text control that keeps its text and look in a cell and runs a small editing
 * session on top. Key and mouse events open the session through beginSessionIfNeeded; typing and
 * deleting change m_editedText, which noteChange copies into the control's value before it posts
 * notifications. endEditing closes the session and stores the text a last time. Appearance setters
 * forward to the cell and then request layout, redrawing or both. Posting uses shared_from_this,
 * so a field must be owned by a shared_ptr before it is edited.
 */
#include "NSTextField.h"

#include "NSColor.h"
#include "NSEvent.h"
#include "NSFont.h"
#include "NSNotificationCenter.h"
#include "NSWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr unsigned short kReturnKeyCode = 36;
constexpr unsigned short kEnterKeyCode = 76;
constexpr unsigned short kTabKeyCode = 48;
constexpr unsigned short kDeleteKeyCode = 51;
constexpr unsigned short kEscapeKeyCode = 53;

// Removes one UTF-8 code point, not one byte: the loop steps back over continuation bytes
// (10xxxxxx) to the lead byte. For "aé", three bytes, end goes from 2 to 1 and the erase leaves
// "a". A letter followed by a combining mark loses only the mark.
void removeLastCharacter(std::string& text)
{
    if (text.empty())
        return;
    std::size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.erase(end);
}

} // namespace

// During construction the setCell call runs this class's version, even for a subclass, so a
// subclass has to put in its own cell afterwards. Making the cell editable also makes it
// selectable.
NSTextField::NSTextField(const NSRect& frame)
    : NSControl(frame)
{
    auto cell = std::make_shared<NSTextFieldCell>();
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setDrawsBackground(true);
    cell->setScrollable(true);
    setCell(cell);
}

std::shared_ptr<NSTextField> NSTextField::labelWithString(const std::string& string)
{
    auto field = makeObject<NSTextField>();
    field->becomeLabel(string);
    return field;
}

void NSTextField::becomeLabel(const std::string& string)
{
    setStringValue(string);
    setEditable(false);
    setSelectable(false);
    setBezeled(false);
    setBordered(false);
    setDrawsBackground(false);
    textFieldCell()->setScrollable(false);
    textFieldCell()->setWraps(false);
    setLineBreakMode(NSLineBreakMode::byClipping);
    setTextColor(NSColor::labelColor());
    // Comes last because the measured size depends on the insets and wrapping set above.
    sizeToFit();
}

std::shared_ptr<NSTextField> NSTextField::wrappingLabelWithString(const std::string& string)
{
    auto field = labelWithString(string);
    // Wrapping takes effect because labelWithString has already turned scrolling off; measuring
    // ignores wraps() on a scrollable cell.
    field->textFieldCell()->setWraps(true);
    field->setLineBreakMode(NSLineBreakMode::byWordWrapping);
    field->setSelectable(true);
    return field;
}

std::shared_ptr<NSTextField> NSTextField::textFieldWithString(const std::string& string)
{
    auto field = makeObject<NSTextField>();
    field->setStringValue(string);
    field->sizeToFit();
    return field;
}

std::shared_ptr<NSTextFieldCell> NSTextField::textFieldCell() const
{
    // The unchecked cast relies on setCell, which lets only text field cells in.
    return std::static_pointer_cast<NSTextFieldCell>(cell());
}

void NSTextField::setCell(std::shared_ptr<NSCell> cell)
{
    // A null pointer fails the cast too, so the current cell stays and textFieldCell() still has
    // one to return.
    if (std::dynamic_pointer_cast<NSTextFieldCell>(cell))
        NSControl::setCell(std::move(cell));
}

bool NSTextField::isEditable() const { return textFieldCell()->isEditable(); }
void NSTextField::setEditable(bool editable)
{
    textFieldCell()->setEditable(editable);
    // Turning editing off in mid-session stores the text typed so far and posts the end
    // notification.
    if (!editable && m_editing)
        endEditing();
}
bool NSTextField::isSelectable() const { return textFieldCell()->isSelectable(); }
void NSTextField::setSelectable(bool selectable) { textFieldCell()->setSelectable(selectable); }
bool NSTextField::isBezeled() const { return textFieldCell()->isBezeled(); }
void NSTextField::setBezeled(bool bezeled)
{
    textFieldCell()->setBezeled(bezeled);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}
bool NSTextField::isBordered() const { return textFieldCell()->isBordered(); }
void NSTextField::setBordered(bool bordered)
{
    textFieldCell()->setBordered(bordered);
    invalidateIntrinsicContentSize();
    setNeedsDisplay(true);
}
bool NSTextField::drawsBackground() const { return textFieldCell()->drawsBackground(); }
void NSTextField::setDrawsBackground(bool draws)
{
    textFieldCell()->setDrawsBackground(draws);
    setNeedsDisplay(true);
}
std::shared_ptr<NSColor> NSTextField::textColor() const { return textFieldCell()->textColor(); }
void NSTextField::setTextColor(std::shared_ptr<NSColor> color)
{
    textFieldCell()->setTextColor(std::move(color));
    setNeedsDisplay(true);
}
std::shared_ptr<NSColor> NSTextField::backgroundColor() const { return textFieldCell()->backgroundColor(); }
void NSTextField::setBackgroundColor(std::shared_ptr<NSColor> color)
{
    textFieldCell()->setBackgroundColor(std::move(color));
    setNeedsDisplay(true);
}
std::string NSTextField::placeholderString() const { return textFieldCell()->placeholderString(); }
void NSTextField::setPlaceholderString(std::string placeholder)
{
    textFieldCell()->setPlaceholderString(std::move(placeholder));
    setNeedsDisplay(true);
}
long NSTextField::maximumNumberOfLines() const { return textFieldCell()->maximumNumberOfLines(); }
void NSTextField::setMaximumNumberOfLines(long lines)
{
    textFieldCell()->setMaximumNumberOfLines(lines);
    invalidateIntrinsicContentSize();
}
bool NSTextField::usesSingleLineMode() const { return textFieldCell()->usesSingleLineMode(); }
void NSTextField::setUsesSingleLineMode(bool single)
{
    textFieldCell()->setUsesSingleLineMode(single);
    invalidateIntrinsicContentSize();
}
void NSTextField::setPreferredMaxLayoutWidth(CGFloat width)
{
    // Negative widths become 0, which intrinsicContentSize reads as no wrapping width.
    m_preferredMaxLayoutWidth = std::max(0.0, width);
    invalidateIntrinsicContentSize();
}

Value NSTextField::objectValue() const { return NSControl::objectValue(); }

void NSTextField::setObjectValue(Value value)
{
    NSControl::setObjectValue(std::move(value));
    // A value set in mid-session also replaces the text being edited; otherwise the next key or
    // endEditing would write the old text back over it. noteChange and endEditing call the base
    // setter directly and so skip this step.
    if (m_editing)
        m_editedText = stringValue();
    invalidateIntrinsicContentSize();
}

void NSTextField::post(const std::string& name, std::optional<Dictionary> userInfo)
{
    auto notification = std::make_shared<NSNotification>(name, shared_from_this(), std::move(userInfo));
    // The delegate hears before the centre does, and both get the same notification object.
    // Locking the weak pointer keeps the delegate alive during its call.
    if (auto delegate = m_delegate.lock()) {
        if (name == NSControlTextDidBeginEditingNotification)
            delegate->controlTextDidBeginEditing(notification);
        else if (name == NSControlTextDidChangeNotification)
            delegate->controlTextDidChange(notification);
        else if (name == NSControlTextDidEndEditingNotification)
            delegate->controlTextDidEndEditing(notification);
    }
    NSNotificationCenter::defaultCenter()->postNotification(notification);
}

bool NSTextField::becomeFirstResponder()
{
    if (!isEnabled() || !isSelectable())
        return false;
    beginSessionIfNeeded();
    return true;
}

// Never refuses. After Return or Tab the session is already closed, so endEditing does nothing and
// no second end notification goes out.
bool NSTextField::resignFirstResponder()
{
    endEditing(NSTextMovement::other);
    return true;
}

// Opens a session without posting: the begin notification waits for the first change. Calls during
// a session do nothing, so every entry point can call this first. A field that is only selectable
// gets its whole text selected, with the length counted in UTF-8 bytes.
void NSTextField::beginSessionIfNeeded()
{
    if (m_editing || !isEnabled() || !isSelectable())
        return;
    m_editing = true;
    m_sessionChanged = false;
    m_editedText = stringValue();
    if (isEditable())
        textFieldCell()->editWithFrame(bounds(), *this);
    else
        textFieldCell()->selectWithFrame(bounds(), *this, 0, long(m_editedText.size()));
}

// Needs an open session, since it publishes m_editedText. Typing "a" and then "b" posts begin,
// change, change.
void NSTextField::noteChange()
{
    NSControl::setObjectValue(Value(m_editedText));
    invalidateIntrinsicContentSize();
    if (!m_sessionChanged) {
        // Set before posting, so that a handler which edits the field in turn doesn't cause a
        // second begin.
        m_sessionChanged = true;
        post(NSControlTextDidBeginEditingNotification);
    }
    post(NSControlTextDidChangeNotification);
}

void NSTextField::insertText(const std::string& text)
{
    if (!isEnabled() || !isEditable() || text.empty())
        return;
    beginSessionIfNeeded();
    m_editedText += text;
    noteChange();
}

void NSTextField::doCommandBySelector(const std::string& selector)
{
    if (!isEnabled() || !isSelectable())
        return;
    beginSessionIfNeeded();
    // The delegate is asked with the session already open, so it can read the edited text.
    // Answering true stops the command here, including the action on Return.
    if (auto delegate = m_delegate.lock()) {
        if (delegate->controlTextViewDoCommandBySelector(*this, nullptr, selector))
            return;
    }
    if (selector == "insertNewline:") {
        // The session closes first so that the action finds the final text stored. The field may
        // still be first responder; the next key then opens a new session.
        endEditing(NSTextMovement::returnKey);
        sendAction();
    } else if (selector == "insertTab:")
        endEditing(NSTextMovement::tab);
    else if (selector == "insertBacktab:")
        endEditing(NSTextMovement::backtab);
    else if (selector == "deleteBackward:" && isEditable() && !m_editedText.empty()) {
        removeLastCharacter(m_editedText);
        noteChange();
    }
}

void NSTextField::endEditing(NSTextMovement movement)
{
    if (!m_editing)
        return;
    // Clearing the flag and storing the value before posting lets handlers read the final text,
    // and a nested endEditing returns at once. A session without changes also posts end, though it
    // posted no begin.
    m_editing = false;
    NSControl::setObjectValue(Value(m_editedText));
    m_sessionChanged = false;
    post(NSControlTextDidEndEditingNotification, Dictionary { { "NSTextMovement", Value(long(movement)) } });
}

void NSTextField::keyDown(const std::shared_ptr<NSEvent>& event)
{
    if (!event || !isEnabled() || !isSelectable()) {
        NSControl::keyDown(event);
        return;
    }
    auto code = event->keyCode();
    std::string characters = event->characters();
    // Commands are matched before plain text, which matters for "\x7f": it would pass the 0x20
    // test below. The unsigned cast in that test lets UTF-8 lead bytes through, such as 0xC3 in
    // "é", which a signed char would make negative. Other control characters go to the base class.
    if (code == kReturnKeyCode || code == kEnterKeyCode || characters == "\r" || characters == "\n")
        doCommandBySelector("insertNewline:");
    else if (code == kTabKeyCode || characters == "\t")
        doCommandBySelector("insertTab:");
    else if (code == kDeleteKeyCode || characters == "\x7f" || characters == "\b")
        doCommandBySelector("deleteBackward:");
    else if (code == kEscapeKeyCode || characters == "\x1b")
        doCommandBySelector("cancelOperation:");
    else if (isEditable() && !characters.empty() && static_cast<unsigned char>(characters[0]) >= 0x20)
        insertText(characters);
    else
        NSControl::keyDown(event);
}

void NSTextField::mouseDown(const std::shared_ptr<NSEvent>& event)
{
    if (!isEnabled() || !isSelectable()) {
        NSControl::mouseDown(event);
        return;
    }
    // In a window the session starts through becomeFirstResponder; without one it is opened
    // directly. A click on the current first responder changes nothing.
    if (auto window = this->window()) {
        if (window->firstResponder().get() != this)
            window->makeFirstResponder(std::static_pointer_cast<NSResponder>(shared_from_this()));
    } else
        beginSessionIfNeeded();
}

NSSize NSTextField::intrinsicContentSize() const
{
    auto cell = textFieldCell();
    bool wraps = cell->wraps() && !cell->usesSingleLineMode() && !cell->isScrollable();
    // Width 0 asks the cell for its unwrapped size. A wrapping label without bezel or border and
    // with a preferred width of 200 has 196 points for text, after insets of 2 on each side.
    CGFloat width = wraps && m_preferredMaxLayoutWidth > 0 ? m_preferredMaxLayoutWidth : 0;
    NSSize size = cell->cellSizeForBounds({ { 0, 0 }, { width, 0 } });
    // An editable field reports no width of its own, so typing doesn't widen it; its height still
    // counts.
    if (isEditable())
        size.width = NSViewNoIntrinsicMetric;
    return size;
}

NSSize NSTextField::sizeThatFits(NSSize proposed) const
{
    auto cell = textFieldCell();
    bool wraps = cell->wraps() && !cell->usesSingleLineMode() && !cell->isScrollable();
    NSSize size = cell->cellSizeForBounds({ { 0, 0 }, { wraps ? proposed.width : 0, 0 } });
    // Only the width is held to the proposal; the height may exceed it. A one-line label that
    // needs 120 points answers 80 when offered 80.
    size.width = std::min(size.width, proposed.width);
    return size;
}

void NSTextField::drawRect(const NSRect&) { textFieldCell()->drawWithFrame(bounds(), *this); }
