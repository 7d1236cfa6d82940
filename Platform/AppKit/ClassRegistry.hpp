#pragma once

#include "Platform/AppKit/Responder.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

namespace platform {

class Coder;

// Classes by name, for interface files (made by their decoding constructor) and for the extension's
// principal class (made by its argument-free constructor). Names are module-qualified for the
// system's classes ("QRVKUI.LayerStateButton") and plain for the platform's ("Button").
// Main thread only.
class ClassRegistry {
public:
    using DecodingFactory = std::function<std::shared_ptr<Responder>(const Coder&)>;
    using Factory = std::function<std::shared_ptr<Responder>()>;

    // The registry, holding the platform's classes; its first use also installs the interface-file
    // loader of view controllers.
    static ClassRegistry& shared();

    // Registers T with the constructors it has: T(const Coder&) and T().
    template <class T> void registerClass(const std::string& name)
    {
        static_assert(std::is_base_of_v<Responder, T>, "registered classes are responders");
        DecodingFactory decode;
        Factory make;
        if constexpr (std::is_constructible_v<T, const Coder&>)
            decode = [](const Coder& coder) { return std::static_pointer_cast<Responder>(std::make_shared<T>(coder)); };
        if constexpr (std::is_default_constructible_v<T>)
            make = [] { return std::static_pointer_cast<Responder>(std::make_shared<T>()); };
        registerClass(name, std::move(decode), std::move(make));
    }
    void registerClass(const std::string& name, DecodingFactory decode, Factory make);

    bool contains(const std::string& name) const { return m_classes.contains(name); }
    bool canDecode(const std::string& name) const;
    // A new object of the class; nullptr (and a log line) when the class is unknown or has no
    // argument-free constructor.
    std::shared_ptr<Responder> makeObject(const std::string& name) const;
    // A new object decoded from an interface file; throws (through the coder) when the class is
    // unknown or cannot be decoded.
    std::shared_ptr<Responder> decodeObject(const std::string& name, const Coder& coder) const;

private:
    ClassRegistry();

    struct Entry {
        DecodingFactory decode;
        Factory make;
    };
    std::map<std::string, Entry> m_classes;
};

} // namespace platform
