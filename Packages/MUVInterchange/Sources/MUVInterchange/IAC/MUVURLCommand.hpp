#pragma once

#include "Platform/Foundation/Url.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace MUVInterchange {

// A command URL of the suite's own scheme, as the main application answers it:
// "muvola://<name>?<query>".
class MUVURLCommand {
public:
    enum class Name { login, library, open };

    static std::string rawValue(Name name);
    static std::optional<Name> nameFromRawValue(std::string_view text);

    // Parses `url`. Throws (code 1, default domain) "Invalid scheme <scheme or ?>" unless the scheme
    // is exactly "muvola", and "Invalid command <url>" when the text before the first "?" (with every
    // "muvola://" removed) names no command.
    explicit MUVURLCommand(const platform::Url& url);

    Name name() const { return m_name; }
    // The whole URL's components (scheme, host, query items); absent when the text cannot be broken up.
    const std::optional<platform::Url>& components() const { return m_components; }
    const platform::Url& url() const { return m_url; }

    // Ready-made command URLs.
    struct Preset {
        // "muvola://library?section=Extensions&subsection=finalCutPro": the main application's
        // page for this extension.
        static const platform::Url& openfinalCutProExtension();
    };

private:
    Name m_name = Name::open;
    std::optional<platform::Url> m_components;
    platform::Url m_url;
};

} // namespace MUVInterchange
