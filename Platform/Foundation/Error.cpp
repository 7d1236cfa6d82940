/*
 * Error values built from a domain, a numeric code and a user-information dictionary. The
 * constructor caches the description text, and the factories fill the dictionary with a
 * description and, for POSIX errors, the system message and an optional file path.
 */
#include "Platform/Foundation/Error.hpp"

#include <cstring>

namespace platform {

Error::Error(std::string domain, std::int64_t code, ValueDictionary userInfo)
    : m_domain(std::move(domain))
    , m_code(code)
    , m_userInfo(std::move(userInfo))
{
    // what() returns a pointer into m_what, so the text is built once here and lives as long as
    // the error.
    m_what = localizedDescription();
}

Error Error::withDescription(std::string domain, std::int64_t code, std::string description)
{
    return Error(std::move(domain), code, { { NSLocalizedDescriptionKey, Value(std::move(description)) } });
}

Error Error::posix(int errnoValue, const std::string& path)
{
    ValueDictionary info { { NSLocalizedDescriptionKey, Value(std::string(std::strerror(errnoValue))) } };
    if (!path.empty())
        info.emplace(NSFilePathErrorKey, Value(path));
    return Error(NSPOSIXErrorDomain, errnoValue, std::move(info));
}

std::string Error::localizedDescription() const
{
    if (auto text = m_userInfo.find(NSLocalizedDescriptionKey); text != m_userInfo.end() && text->second.isString())
        return *text->second.stringValue();
    // With no string description, domain "X" and code 4 give "The operation couldn’t be completed.
    // (X error 4.)".
    return "The operation couldn’t be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

std::string Error::description() const
{
    return "Error Domain=" + m_domain + " Code=" + std::to_string(m_code) + " \"" + localizedDescription() + "\"";
}

} // namespace platform
