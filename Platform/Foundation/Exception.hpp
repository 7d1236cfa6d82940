#pragma once

#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <stdexcept>
#include <string>

namespace platform {

// A programming-error exception in the platform's shape: a name, a reason and optional user
// information. Thrown where the platform raises one (for example by selectors sent by name).
class Exception : public std::runtime_error {
public:
    Exception(std::string name, std::string reason, std::optional<ValueDictionary> userInfo = std::nullopt)
        : std::runtime_error(name + ": " + reason)
        , m_name(std::move(name))
        , m_reason(std::move(reason))
        , m_userInfo(std::move(userInfo))
    {
    }

    const std::string& name() const { return m_name; }
    const std::string& reason() const { return m_reason; }
    const std::optional<ValueDictionary>& userInfo() const { return m_userInfo; }

private:
    std::string m_name;
    std::string m_reason;
    std::optional<ValueDictionary> m_userInfo;
};

} // namespace platform
