#pragma once

#include "Platform/AppKit/LayoutConstraint.hpp"
#include "Platform/AppKit/Responder.hpp"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Whatever sends an action: controls, menu items. Receivers cast it to the kind they expect.
class ActionSender {
public:
    virtual ~ActionSender() = default;
};

template <class T> std::shared_ptr<T> senderAs(const std::shared_ptr<ActionSender>& sender)
{
    return std::dynamic_pointer_cast<T>(sender);
}

// A class's actions by selector name. Names are data so that interface files and menus can name
// them; a class answers from its own table first and then passes on to its base:
//
//     bool respondsToAction(const std::string& s) const override
//     {
//         return actions().contains(s) || ViewController::respondsToAction(s);
//     }
//     bool performAction(const std::string& s, const std::shared_ptr<ActionSender>& sender) override
//     {
//         return actions().perform(*this, s, sender) || ViewController::performAction(s, sender);
//     }
//     static const ActionTable<PanelController>& actions()
//     {
//         static const ActionTable<PanelController> table { { "handlePlayButton:", &PanelController::handlePlayButton }
//         }; return table;
//     }
template <class T> class ActionTable {
public:
    using Method = void (T::*)(const std::shared_ptr<ActionSender>& sender);

    ActionTable(std::initializer_list<std::pair<std::string_view, Method>> entries)
    {
        for (auto& [name, method] : entries)
            m_entries.emplace_back(std::string(name), method);
    }

    bool contains(const std::string& selector) const { return find(selector) != nullptr; }

    bool perform(T& object, const std::string& selector, const std::shared_ptr<ActionSender>& sender) const
    {
        auto* method = find(selector);
        if (!method)
            return false;
        (object.*(*method))(sender);
        return true;
    }

private:
    const Method* find(const std::string& selector) const
    {
        for (auto& [name, method] : m_entries)
            if (name == selector)
                return &method;
        return nullptr;
    }

    std::vector<std::pair<std::string, Method>> m_entries;
};

// A class's outlets by name: members holding a shared pointer to a view, control, controller or
// constraint. Setting checks the object's kind.
template <class T> class OutletTable {
public:
    class Entry {
    public:
        template <class V>
        Entry(std::string_view name, std::shared_ptr<V> T::*member)
            : m_name(name)
            , m_set([member](T& object, const Responder::OutletValue& value) {
                if constexpr (std::is_base_of_v<LayoutConstraint, V>) {
                    auto* constraint = std::get_if<std::shared_ptr<LayoutConstraint>>(&value);
                    if (!constraint)
                        return false;
                    object.*member = *constraint;
                    return true;
                } else {
                    auto* responder = std::get_if<std::shared_ptr<Responder>>(&value);
                    if (!responder)
                        return false;
                    auto typed = std::dynamic_pointer_cast<V>(*responder);
                    if (!typed && *responder)
                        return false;
                    object.*member = std::move(typed);
                    return true;
                }
            })
        {
        }

        const std::string& name() const { return m_name; }
        bool set(T& object, const Responder::OutletValue& value) const { return m_set(object, value); }

    private:
        std::string m_name;
        std::function<bool(T&, const Responder::OutletValue&)> m_set;
    };

    OutletTable(std::initializer_list<Entry> entries)
        : m_entries(entries)
    {
    }

    bool contains(const std::string& name) const
    {
        for (auto& entry : m_entries)
            if (entry.name() == name)
                return true;
        return false;
    }

    // False when the class has no such outlet or the object is of another kind.
    bool set(T& object, const std::string& name, const Responder::OutletValue& value) const
    {
        for (auto& entry : m_entries)
            if (entry.name() == name)
                return entry.set(object, value);
        return false;
    }

private:
    std::vector<Entry> m_entries;
};

// The object that handles `selector`: `target` when given (and it responds), else the first
// responder along the key window's chain, then the main window's, then the window of `sender`
// when it is a view in another window, then the application.
std::shared_ptr<Responder> targetForAction(
    const std::string& selector, const std::shared_ptr<Responder>& target, const std::shared_ptr<ActionSender>& sender);

// Sends the action to its target (or along the responder chain when the target is absent);
// answers whether someone handled it. An empty selector sends nothing. An action along the chain
// that nobody handles is reported to the key window's noResponderFor.
bool sendAction(
    const std::string& selector, const std::shared_ptr<Responder>& target, const std::shared_ptr<ActionSender>& sender);

} // namespace platform
