#pragma once

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/UserDefaults.hpp"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace MUVBase {

// The applications of the suite, in declaration order.
enum class InternalApplication { muv, muvtags, muvfcpBridge, corvel, corvelExtension };

inline constexpr std::array<InternalApplication, 5> allInternalApplications { InternalApplication::muv,
    InternalApplication::muvtags, InternalApplication::muvfcpBridge, InternalApplication::corvel,
    InternalApplication::corvelExtension };

// The display name ("Muvola") and the bundle identifier ("com.muvola.MUV").
std::string name(InternalApplication application);
std::string bundleID(InternalApplication application);
// The case name, which is also its key in the keyed coding form ("muvfcpBridge").
std::string caseName(InternalApplication application);

// The preferences domain named by the bundle identifier.
std::shared_ptr<platform::UserDefaults> userDefaults(InternalApplication application);
// The installed copy the desktop prefers (its desktop entry), or nothing.
std::optional<platform::Url> url(InternalApplication application);
// Every installed copy, in search order.
std::vector<platform::Url> urls(InternalApplication application);
// The product web site's home page, the same for every application.
std::optional<platform::Url> downloadURL(InternalApplication application);
bool isInstalled(InternalApplication application);
bool isRunning(InternalApplication application);

// Starts the application, handing over `referrer` in the environment variable "referrer" when
// given. Not installed: logs "url is nil" and does nothing. A failed start is not reported.
void open(InternalApplication application, const std::optional<std::string>& referrer = std::nullopt);
// Opens the product web site in the user's browser.
void download(InternalApplication application);

// Keyed coding form: one key, the case name, holding an empty keyed container.
void encode(InternalApplication application, platform::Encoder& encoder);
// Keys that name no case are not counted; other than exactly one case key fails with
// "Invalid number of keys found, expected one.".
InternalApplication decodeInternalApplication(const platform::Decoder& decoder);

// Wrapper so the keyed coding helpers (encodeValue/decodeValue) can carry the enumeration.
struct CodableInternalApplication {
    InternalApplication value;
    void encode(platform::Encoder& encoder) const { MUVBase::encode(value, encoder); }
    static CodableInternalApplication decode(const platform::Decoder& decoder)
    {
        return { decodeInternalApplication(decoder) };
    }
};

} // namespace MUVBase
