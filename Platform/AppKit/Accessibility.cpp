/*
 * Answers accessibility questions by asking the session and translating between AXUIElement and
 * the dictionary form it travels in. A window query goes out through Session::request, and each
 * returned form passes through fromSessionForm; sessionForm writes the same keys for the opposite
 * direction. Missing fields fall back to defaults, except the role, without which there is no
 * element.
 */
#include "Accessibility.h"

#include "Session.h"

bool AXIsProcessTrusted()
{
    auto result = Session::request("permission", { { "kind", Value("accessibility") } });
    // A failed request or an answer that is not a boolean counts as not trusted.
    return result.ok() && result.value.toBool().value_or(false);
}

bool AXIsProcessTrustedWithOptions(const Dictionary*) { return AXIsProcessTrusted(); }

namespace {

double number(const Value& form, const char* key)
{
    // A missing key and a value that is not a number both read as 0.
    auto* found = form.find(key);
    return found ? found->toDouble().value_or(0) : 0;
}

std::string text(const Value& form, const char* key)
{
    auto* found = form.find(key);
    return found && found->string() ? *found->string() : std::string();
}

} // namespace

Value AXUIElement::sessionForm() const
{
    Dictionary form { { "role", Value(role) }, { "title", Value(title) }, { "value", Value(value) },
        { "frame",
            Value(Dictionary { { "X", Value(frame.origin.x) }, { "Y", Value(frame.origin.y) },
                { "Width", Value(frame.size.width) }, { "Height", Value(frame.size.height) } }) },
        { "enabled", Value(enabled) } };
    // Row and items are left out when empty; fromSessionForm reads their absence as empty again,
    // so nothing is lost.
    if (!row.empty())
        form["row"] = Value(row);
    if (!items.empty())
        form["items"] = Value(Array(items.begin(), items.end()));
    return Value(std::move(form));
}

std::optional<AXUIElement> AXUIElement::fromSessionForm(const Value& form)
{
    AXUIElement element;
    element.role = text(form, "role");
    if (element.role.empty())
        return std::nullopt;
    element.title = text(form, "title");
    element.value = text(form, "value");
    if (auto* frame = form.find("frame")) {
        element.frame
            = { { number(*frame, "X"), number(*frame, "Y") }, { number(*frame, "Width"), number(*frame, "Height") } };
    }
    auto* enabled = form.find("enabled");
    // Only an explicit false disables the element; a missing or unreadable flag gives true, the
    // struct's own default.
    element.enabled = !enabled || enabled->toBool().value_or(true);
    element.row = text(form, "row");
    if (auto* items = form.find("items"); items && items->array()) {
        // An entry that is not a string becomes an empty title instead of being skipped, so later
        // items keep their index.
        for (auto& item : *items->array())
            element.items.push_back(item.string() ? *item.string() : std::string());
    }
    return element;
}

std::optional<std::vector<AXUIElement>> AXUIElementsOfWindow(std::int64_t windowNumber)
{
    auto result = Session::request("windowElements", { { "number", Value(windowNumber) } });
    // nullopt means the query failed, while an empty vector means the window has no usable
    // elements.
    if (!result.ok() || !result.value.array())
        return std::nullopt;
    std::vector<AXUIElement> elements;
    for (auto& form : *result.value.array()) {
        if (auto element = AXUIElement::fromSessionForm(form))
            elements.push_back(std::move(*element));
    }
    return elements;
}
