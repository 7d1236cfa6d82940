#include "MUVInterchange/IAC/MUVURLScheme.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace MUVInterchange {

namespace {

    constexpr std::array<std::pair<MUVURLScheme, std::string_view>, 2> kSchemes { {
        { MUVURLScheme::muvola, "muvola" },
        { MUVURLScheme::epidemic, "epidemic" },
    } };

    bool hasLowercasedScheme(const platform::Url& url, MUVURLScheme scheme)
    {
        auto text = url.scheme();
        if (!text)
            return false;
        std::string lowered = *text;
        // Each byte goes through unsigned char because std::tolower is undefined for negative
        // values; "MuVoLa" thus matches "muvola".
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
            [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
        return lowered == rawValue(scheme);
    }

} // namespace

std::string rawValue(MUVURLScheme scheme)
{
    for (auto& [value, text] : kSchemes)
        if (value == scheme)
            return std::string(text);
    return {};
}

std::optional<MUVURLScheme> muvURLSchemeFromRawValue(std::string_view text)
{
    // Unlike the URL tests below, this lookup is case-sensitive: "Muvola" gives nothing.
    for (auto& [value, name] : kSchemes)
        if (name == text)
            return value;
    return std::nullopt;
}

std::string urlPrefix(MUVURLScheme scheme)
{
    return rawValue(scheme) + "://";
}

bool isMuvola(const platform::Url& url)
{
    return hasLowercasedScheme(url, MUVURLScheme::muvola);
}

bool isEpidemic(const platform::Url& url)
{
    return hasLowercasedScheme(url, MUVURLScheme::epidemic);
}

} // namespace MUVInterchange
