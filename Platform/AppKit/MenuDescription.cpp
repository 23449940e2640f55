#include "MenuDescription.h"

#include "NSMenu.h"

#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

std::string classNameOf(const NSObject& object)
{
    // Demangled once per class: a menu names the same few targets on every item.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    std::type_index type(typeid(object));
    std::lock_guard lock(mutex);
    auto found = names.find(type);
    if (found != names.end())
        return found->second;
    const char* mangled = type.name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    std::free(demangled);
    return names.emplace(type, std::move(name)).first->second;
}

namespace {

const char* stateName(NSControlStateValue state)
{
    if (state == NSControlStateValueOn)
        return "on";
    if (state == NSControlStateValueMixed)
        return "mixed";
    return "off";
}

Value describeItem(const NSMenuItem& item)
{
    if (item.isSeparatorItem())
        return Dictionary { { "separator", true } };
    Dictionary entry {
        { "title", item.title() },
        { "tag", item.tag() },
        { "enabled", item.isEnabled() },
        { "state", stateName(item.state()) },
    };
    if (!item.action().empty())
        entry["action"] = item.action();
    if (auto target = item.target())
        entry["target"] = classNameOf(*target);
    if (item.image())
        entry["image"]
            = Dictionary { { "width", item.image()->size().width }, { "height", item.image()->size().height } };
    if (!item.keyEquivalent().empty())
        entry["keyEquivalent"] = item.keyEquivalent();
    if (item.isHidden())
        entry["hidden"] = true;
    if (item.submenu())
        entry["submenu"] = describeMenu(*item.submenu());
    return entry;
}

void appendText(const NSMenu& menu, int depth, std::string& text)
{
    std::string indent(static_cast<size_t>(depth) * 2, ' ');
    for (auto& item : menu.items()) {
        text += indent;
        if (item->isSeparatorItem()) {
            text += "---\n";
            continue;
        }
        text += fmt::format("\"{}\"", item->title());
        if (!item->action().empty()) {
            text += " " + item->action();
            if (auto target = item->target())
                text += " -> " + classNameOf(*target);
        }
        text += fmt::format(" tag={}", item->tag());
        if (item->image())
            text += fmt::format(" image={}x{}", item->image()->size().width, item->image()->size().height);
        if (item->state() != NSControlStateValueOff)
            text += fmt::format(" [{}]", stateName(item->state()));
        if (!item->isEnabled())
            text += " [disabled]";
        if (item->isHidden())
            text += " [hidden]";
        if (!item->keyEquivalent().empty())
            text += fmt::format(" key={}", item->keyEquivalent());
        text += "\n";
        if (item->submenu())
            appendText(*item->submenu(), depth + 1, text);
    }
}

}

Value describeMenu(const NSMenu& menu)
{
    Array items;
    items.reserve(menu.items().size());
    for (auto& item : menu.items())
        items.push_back(describeItem(*item));
    Dictionary described;
    described.emplace("title", menu.title());
    described.emplace("items", std::move(items));
    return described;
}

std::string menuDescriptionText(const NSMenu& menu)
{
    std::string text;
    appendText(menu, 0, text);
    return text;
}
