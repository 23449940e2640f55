/*
 * Walks a menu and its submenus recursively and writes them as structured data or as indented
 * text. One pair of templates makes the structured form for two receivers, ValueOut, which builds
 * a Value in memory, and BinaryPropertyListBuilder, so both are told the same keys in the same
 * order. A Keys object lives for one description and carries the repeated keys and texts through
 * the recursion. The text form has its own walk and shares only the state and class names.
 */
#include "MenuDescription.h"

#include "BinaryPropertyListBuilder.h"
#include "NSMenu.h"

#include <cstdlib>
#include <cxxabi.h>
#include <fmt/format.h>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

const std::string& classNameOf(const NSObject& object) { return classNameOf(typeid(object)); }

const std::string& classNameOf(const std::type_info& typeInfo)
{
    // Demangled once per class: a menu names the same few targets on every item, most often the same one
    // as the item before.
    static std::mutex mutex;
    static std::unordered_map<std::type_index, std::string> names;
    // These sit in front of the lock, so a thread asking for the same type again takes no mutex.
    // The kept pointer stays good because unordered_map does not move its elements when it grows,
    // and nothing is erased from names.
    thread_local const std::type_info* lastType = nullptr;
    thread_local const std::string* lastName = nullptr;
    // Compares addresses only: another type_info object for the same class misses here and is then
    // found in the map by type_index.
    if (lastType == &typeInfo)
        return *lastName;
    std::type_index type(typeInfo);
    std::lock_guard lock(mutex);
    auto found = names.find(type);
    if (found == names.end()) {
        const char* mangled = type.name();
        int status = 0;
        // The result is allocated with malloc, hence the free below, which also accepts null. When
        // demangling fails the mangled name is kept instead.
        char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
        std::string name = status == 0 && demangled ? demangled : mangled;
        std::free(demangled);
        found = names.emplace(type, std::move(name)).first;
    }
    lastType = &typeInfo;
    lastName = &found->second;
    return found->second;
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

// Builds the value an Out describes, for the Value form of describeMenu.
class ValueOut {
public:
    void beginArray() { m_open.push_back({ Value(Array {}), {} }); }
    void beginDictionary() { m_open.push_back({ Value(Dictionary {}), {} }); }
    void key(std::string_view name) { m_open.back().key = name; }
    void key(const BinaryPropertyListBuilder::Key& key) { this->key(key.name()); }
    void string(std::string_view text) { add(Value(text)); }
    void sharedString(const BinaryPropertyListBuilder::Key& text) { string(text.name()); }
    void integer(std::int64_t number) { add(Value(number)); }
    void real(double number) { add(Value(number)); }
    void boolean(bool flag) { add(Value(flag)); }
    void end()
    {
        // The container leaves the stack before it is added, so that add finds its parent on top,
        // or an empty stack for the outermost one.
        auto finished = std::move(m_open.back().value);
        m_open.pop_back();
        add(std::move(finished));
    }
    Value take() { return std::move(m_result); }

private:
    // With nothing open the value becomes the result. In a dictionary it goes under the key given
    // last, so a key call must come before each value; the key is moved out, and a repeated key
    // replaces the earlier value.
    void add(Value value)
    {
        if (m_open.empty()) {
            m_result = std::move(value);
            return;
        }
        auto& open = m_open.back();
        if (auto* array = open.value.array())
            array->push_back(std::move(value));
        else
            open.value.dictionary()->insert_or_assign(std::move(open.key), std::move(value));
    }

    struct Open {
        Value value;
        // The key waiting for a dictionary's next value; unused while an array is open.
        std::string key;
    };
    // Innermost container last. key() and end() use back() and so need an open container.
    std::vector<Open> m_open;
    Value m_result;
};

// The keys of the description and the texts most items repeat, each looked up once per list.
struct Keys {
    using Key = BinaryPropertyListBuilder::Key;
    Key separator { "separator" }, title { "title" }, tag { "tag" }, enabled { "enabled" }, state { "state" },
        action { "action" }, target { "target" }, image { "image" }, width { "width" }, height { "height" },
        keyEquivalent { "keyEquivalent" }, hidden { "hidden" }, submenu { "submenu" }, items { "items" };
    // The values most items repeat: their state, and their target's class (most often the one before).
    Key off { stateName(NSControlStateValueOff) }, on { stateName(NSControlStateValueOn) },
        mixed { stateName(NSControlStateValueMixed) };
    const std::type_info* targetType { nullptr };
    Key targetName { "" };

    Key& stateText(NSControlStateValue value)
    {
        return value == NSControlStateValueOn ? on : value == NSControlStateValueMixed ? mixed : off;
    }
    Key& targetText(const std::type_info& type)
    {
        // Null at first, so the first target builds a Key; later ones do so only when the type
        // changes. Targets of classes A, A, B build two. The returned reference is to the single
        // targetName, which the next different type overwrites.
        if (targetType != &type) {
            targetType = &type;
            targetName = Key(classNameOf(type));
        }
        return targetName;
    }
};

// The one description of a menu, told to a ValueOut or a BinaryPropertyListBuilder.
template <typename Out> void describeMenuInto(const NSMenu& menu, Out& out, Keys& keys);

template <typename Out> void describeItemInto(const NSMenuItem& item, Out& out, Keys& keys)
{
    out.beginDictionary();
    if (item.isSeparatorItem()) {
        out.key(keys.separator);
        out.boolean(true);
        out.end();
        return;
    }
    out.key(keys.title);
    out.string(item.title());
    out.key(keys.tag);
    out.integer(item.tag());
    out.key(keys.enabled);
    out.boolean(item.isEnabled());
    out.key(keys.state);
    out.sharedString(keys.stateText(item.state()));
    if (!item.action().empty()) {
        out.key(keys.action);
        out.string(item.action());
    }
    if (auto* targetType = item.targetType()) {
        out.key(keys.target);
        out.sharedString(keys.targetText(*targetType));
    }
    if (auto& image = item.image()) {
        out.key(keys.image);
        out.beginDictionary();
        out.key(keys.width);
        out.real(image->size().width);
        out.key(keys.height);
        out.real(image->size().height);
        out.end();
    }
    if (!item.keyEquivalent().empty()) {
        out.key(keys.keyEquivalent);
        out.string(item.keyEquivalent());
    }
    if (item.isHidden()) {
        out.key(keys.hidden);
        out.boolean(true);
    }
    // The nested call opens and closes the submenu's dictionary, which becomes the value of this
    // key.
    if (auto& submenu = item.submenu()) {
        out.key(keys.submenu);
        describeMenuInto(*submenu, out, keys);
    }
    out.end();
}

template <typename Out> void describeMenuInto(const NSMenu& menu, Out& out, Keys& keys)
{
    out.beginDictionary();
    out.key(keys.title);
    out.string(menu.title());
    out.key(keys.items);
    out.beginArray();
    for (auto& item : menu.items())
        describeItemInto(*item, out, keys);
    // Closes the item list, then the menu's dictionary.
    out.end();
    out.end();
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
        // The target is written only behind an action. An item with a target and no action shows
        // neither here, while describeItemInto still gives its target.
        if (!item->action().empty()) {
            text += " " + item->action();
            if (auto target = item->target())
                text += " -> " + classNameOf(*target);
        }
        text += fmt::format(" tag={}", item->tag());
        if (item->image())
            text += fmt::format(" image={}x{}", item->image()->size().width, item->image()->size().height);
        // An off state and an enabled item leave no mark in the text; the structured form records
        // both.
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
    ValueOut out;
    Keys keys;
    describeMenuInto(menu, out, keys);
    // The outermost end() has moved the finished dictionary into the result by now.
    return out.take();
}

std::size_t describedMenuObjectBound(const NSMenu& menu)
{
    // A menu's dictionary, two keys, its title and its item list; an item's dictionary with at most ten
    // keys and values, and an image's dictionary of two keys and values.
    constexpr std::size_t kMenuObjects = 5, kItemObjects = 1 + 2 * 10 + 4;
    // Three plain items, one of them with an empty submenu, give 5 + 3 * 25 + 5 = 85. The bound is
    // loose, since a separator needs only three objects, but it must not fall short: a further key
    // in describeItemInto needs a higher kItemObjects.
    std::size_t bound = kMenuObjects;
    for (auto& item : menu.items()) {
        bound += kItemObjects;
        if (auto& submenu = item->submenu())
            bound += describedMenuObjectBound(*submenu);
    }
    return bound;
}

void describeMenu(const NSMenu& menu, BinaryPropertyListBuilder& builder)
{
    Keys keys;
    describeMenuInto(menu, builder, keys);
}

std::string menuDescriptionText(const NSMenu& menu)
{
    std::string text;
    appendText(menu, 0, text);
    return text;
}
