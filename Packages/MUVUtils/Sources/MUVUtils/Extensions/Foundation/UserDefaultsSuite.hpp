#pragma once

#include "MUVBase/Definitions/InternalApplication.hpp"

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/UserDefaults.hpp"

#include <memory>
#include <optional>
#include <string>

namespace MUVUtils {

// The preference domains of the Dock, the Finder and Spaces. On Linux they are domains of our own
// with the same keys: writing them changes nothing on the desktop.
enum class Suite { dock, finder, spaces };

std::string rawValue(Suite suite);
std::optional<Suite> suiteFromRawValue(const std::string& rawValue);

// The defaults of the suite's domain; nothing when the platform gives none.
std::shared_ptr<platform::UserDefaults> userDefaults(Suite suite);

// The Spaces suite and the one setting read through it.
struct Spaces {
    enum class Keys { displaysHaveSeparateSpaces };
    static std::string rawValue(Keys key);

    // Made once, on first use.
    static std::shared_ptr<platform::UserDefaults> defaults();

    // The negation of "spans-displays" (missing reads as false, so separate Spaces); false
    // without defaults.
    static bool displaysHaveSeparateSpaces();
    // Stores the negation under "spans-displays"; nothing without defaults.
    static void setDisplaysHaveSeparateSpaces(bool value);
};

// The caches folder of another application of the suite, beside the running application's own;
// nothing when the running application has none.
std::optional<platform::Url> cachesDirectory(MUVBase::InternalApplication application);

} // namespace MUVUtils
