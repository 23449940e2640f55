#pragma once

#include <memory>
#include <string>

class NSControl;
class NSNotification;
class NSTextView;

// What a text field tells its delegate about an editing session, in this order: begin (on the first change),
// change (each change), end (when the session ends). The notification's object is the field; the end one
// carries "NSTextMovement". A delegate may take over an editing command ("insertNewline:", "cancelOperation:",
// "insertTab:", "deleteBackward:") by answering true. Every method has an empty default.
class NSTextFieldDelegate {
public:
    virtual ~NSTextFieldDelegate() = default;
    virtual void controlTextDidBeginEditing(const std::shared_ptr<NSNotification>&) { }
    virtual void controlTextDidChange(const std::shared_ptr<NSNotification>&) { }
    virtual void controlTextDidEndEditing(const std::shared_ptr<NSNotification>&) { }
    virtual bool controlTextViewDoCommandBySelector(NSControl&, NSTextView*, const std::string& /*selector*/)
    {
        return false;
    }
};
