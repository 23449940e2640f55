/*
 * Creates borderless buttons that run a closure when clicked. Each function prepares a button,
 * either with a platform constructor or by setting up an empty one, and hands it to a shared last
 * step that removes the border and attaches the closure. That step also sets the target and
 * action, which is why the platform constructors are given none.
 */
#include "NSButton+Extensions.h"

#include "NSImage.h"

namespace {

// The button must already be owned by a shared pointer here, because setClickedHandler calls
// shared_from_this to make it its own target. An empty handler still leaves the target and action
// set; a click then does nothing.
std::shared_ptr<NSButton> finish(std::shared_ptr<NSButton> button, ControlClickedHandler handler)
{
    button->setBordered(false);
    setClickedHandler(*button, std::move(handler));
    return button;
}

}

std::shared_ptr<NSButton> NSButtonWithImage(std::shared_ptr<NSImage> image, ControlClickedHandler handler)
{
    return finish(NSButton::buttonWithImage(image, nullptr, std::nullopt), std::move(handler));
}

std::shared_ptr<NSButton> NSButtonWithTitle(const std::string& title, ControlClickedHandler handler)
{
    return finish(NSButton::buttonWithTitle(title, nullptr, std::nullopt), std::move(handler));
}

std::shared_ptr<NSButton> NSButtonWithTitleAndImage(
    const std::string& title, std::shared_ptr<NSImage> image, ControlClickedHandler handler)
{
    return finish(NSButton::buttonWithTitleAndImage(title, image, nullptr, std::nullopt), std::move(handler));
}

std::shared_ptr<NSButton> NSButtonWithTitle(const std::string& title, std::shared_ptr<NSFont> font,
    std::shared_ptr<NSColor> tintColor, ControlClickedHandler handler)
{
    auto button = makeObject<NSButton>();
    button->setTitle(title);
    button->setFont(std::move(font));
    button->setContentTintColor(std::move(tintColor));
    return finish(button, std::move(handler));
}

std::shared_ptr<NSButton> NSButtonWithImage(std::shared_ptr<NSImage> image, NSCellImagePosition imagePosition,
    std::optional<std::string> title, std::shared_ptr<NSColor> tintColor, std::shared_ptr<NSFont> font,
    ControlClickedHandler handler)
{
    auto button = makeObject<NSButton>();
    // The title is set even when absent, so whatever text a new button starts with is replaced by
    // an empty one.
    button->setTitle(title.value_or(std::string()));
    button->setFont(std::move(font));
    button->setContentTintColor(std::move(tintColor));
    // Without an image the scaling is left alone and the imagePosition argument has no effect.
    if (image) {
        button->setImage(std::move(image));
        button->setImageScaling(NSImageScaling::proportionallyUpOrDown);
        button->setImagePosition(imagePosition);
    }
    return finish(button, std::move(handler));
}
