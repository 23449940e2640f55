#pragma once

#include "NSObject.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The action names a class answers (the platform's selectors), each bound to a member function. A class
// keeps one static table, chained to its base class's table, and returns it from
// NSObject::selectorTable(); lookups walk the chain, so a subclass answers what its base answers and its
// own entries take precedence. Tables are immutable after construction and safe to read from any thread.
class SelectorTable {
public:
    using Method = std::function<void(NSObject& receiver, const NSObjectRef& argument)>;
    struct Entry {
        std::string name;
        Method method;
    };

    SelectorTable(const SelectorTable* base, std::vector<Entry> entries);

    const Method* find(std::string_view name) const;

    // Binds a name to a member function without argument ("fire") or with the sender/notification
    // argument ("received:").
    template <typename T> static Entry action(std::string name, void (T::*method)())
    {
        return { std::move(name),
            [method](NSObject& receiver, const NSObjectRef&) { (static_cast<T&>(receiver).*method)(); } };
    }
    template <typename T> static Entry action(std::string name, void (T::*method)(const NSObjectRef&))
    {
        return { std::move(name), [method](NSObject& receiver, const NSObjectRef& argument) {
                    (static_cast<T&>(receiver).*method)(argument);
                } };
    }

private:
    const SelectorTable* m_base;
    std::vector<Entry> m_entries;
};
