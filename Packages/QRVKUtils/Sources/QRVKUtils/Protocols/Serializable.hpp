#pragma once

#include "Platform/Foundation/PropertyListCoder.hpp"

#include <optional>
#include <string>

namespace QRVKUtils {

// Values that travel as property lists, binary data, XML property-list text or base64 text.
// An adopter derives from Serializable<Self> and provides
//   void encode(platform::Encoder&) const;                  (keyed coding, see Encoder.hpp)
//   static Self fromData(const platform::Data& data);       (can fail: throws platform::Error)
// and gets the representations below.
template<class Derived>
class Serializable {
public:
    // The value as a binary property list; nothing when encoding fails (logged).
    std::optional<platform::Data> dataRepresentation() const;
    // The value as XML property-list text; nothing when encoding fails (not logged).
    std::optional<std::string> plistRepresentation() const;
    // `dataRepresentation` as standard base64 text.
    std::optional<std::string> base64EncodedString() const;
    // Decodes strict base64 text, then `fromData`. Invalid base64 fails with "Failed to parse
    // string" (code 1, the main bundle identifier or the empty text as domain); errors of
    // `fromData` pass through.
    static Derived fromBase64EncodedString(const std::string& text);

private:
    const Derived& self() const { return static_cast<const Derived&>(*this); }
};

namespace detail {
void logEncodingFailure(const std::exception& error);
std::optional<std::string> base64(const std::optional<platform::Data>& data);
platform::Data decodeBase64OrThrow(const std::string& text);
bool isUTF8(const platform::Data& data);
} // namespace detail

template<class Derived>
std::optional<platform::Data> Serializable<Derived>::dataRepresentation() const
{
    try {
        return platform::PropertyListEncoder().encode(self());
    } catch (const std::exception& error) {
        detail::logEncodingFailure(error);
        return std::nullopt;
    }
}

template<class Derived>
std::optional<std::string> Serializable<Derived>::plistRepresentation() const
{
    try {
        platform::PropertyListEncoder encoder;
        encoder.outputFormat = platform::PropertyList::Format::xml;
        auto data = encoder.encode(self());
        if (!detail::isUTF8(data))
            return std::nullopt;
        return std::string(data.begin(), data.end());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

template<class Derived>
std::optional<std::string> Serializable<Derived>::base64EncodedString() const
{
    return detail::base64(dataRepresentation());
}

template<class Derived>
Derived Serializable<Derived>::fromBase64EncodedString(const std::string& text)
{
    return Derived::fromData(detail::decodeBase64OrThrow(text));
}

} // namespace QRVKUtils
