#pragma once

#include "Platform/Foundation/Value.hpp"

#include <exception>
#include <string>

namespace platform {

// The user-information key whose text is the error's localized description.
inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* NSUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* NSFilePathErrorKey = "NSFilePath";

// Well-known domains.
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

// An error value: domain, code and user information. Operations that can fail throw it.
class Error : public std::exception {
public:
    Error(std::string domain, std::int64_t code, ValueDictionary userInfo = {});

    // An error whose localized description is `description`.
    static Error withDescription(std::string domain, std::int64_t code, std::string description);
    // A POSIX-domain error for `errnoValue`, with the system's message and, optionally, a path.
    static Error posix(int errnoValue, const std::string& path = {});

    const std::string& domain() const { return m_domain; }
    std::int64_t code() const { return m_code; }
    const ValueDictionary& userInfo() const { return m_userInfo; }

    // The text under NSLocalizedDescriptionKey, or a generic text naming domain and code.
    std::string localizedDescription() const;

    // "Error Domain=<domain> Code=<code> "<description>"" like the platform's description.
    std::string description() const;

    const char* what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_domain;
    std::int64_t m_code = 0;
    ValueDictionary m_userInfo;
    std::string m_what;
};

} // namespace platform
