/*
 * Maps the suite's command names to and from text, and parses a command URL into its name, its
 * components and the URL itself. The constructor checks the scheme, strips the prefix and reads
 * the command from the text before the query. A ready-made library URL is built once, on first
 * request.
 */
#include "MUVInterchange/IAC/MUVURLCommand.hpp"

#include "MUVInterchange/IAC/MUVURLScheme.hpp"
#include "QRVKUtils/Extensions/Foundation/NSErrorExtensions.hpp"

#include <array>

namespace MUVInterchange {

namespace {

    constexpr std::array<std::pair<MUVURLCommand::Name, std::string_view>, 3> kNames { {
        { MUVURLCommand::Name::login, "login" },
        { MUVURLCommand::Name::library, "library" },
        { MUVURLCommand::Name::open, "open" },
    } };

} // namespace

std::string MUVURLCommand::rawValue(Name name)
{
    for (auto& [value, text] : kNames)
        if (value == name)
            return std::string(text);
    return {};
}

std::optional<MUVURLCommand::Name> MUVURLCommand::nameFromRawValue(std::string_view text)
{
    for (auto& [value, name] : kNames)
        if (name == text)
            return value;
    return std::nullopt;
}

MUVURLCommand::MUVURLCommand(const platform::Url& url)
{
    auto scheme = url.scheme();
    auto prefixScheme = MUVInterchange::rawValue(MUVURLScheme::muvola);
    // The scheme test is exact and case-sensitive, unlike isMuvola.
    if (!scheme || *scheme != prefixScheme)
        throw QRVKUtils::makeError("Invalid scheme " + scheme.value_or("?"));
    m_url = url;

    auto text = url.absoluteString();
    auto prefix = urlPrefix(MUVURLScheme::muvola);
    for (auto at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at))
        text.erase(at, prefix.size());
    auto command = nameFromRawValue(text.substr(0, text.find('?')));
    if (!command)
        throw QRVKUtils::makeError("Invalid command " + url.absoluteString());
    m_name = *command;
    m_components = platform::Url::fromString(url.absoluteString());
}

const platform::Url& MUVURLCommand::Preset::openfinalCutProExtension()
{
    // Built once and kept for the life of the process; the result of fromString is dereferenced,
    // so this relies on the fixed text parsing.
    static const auto url = *platform::Url::fromString(
        urlPrefix(MUVURLScheme::muvola) + "library?section=Extensions&subsection=finalCutPro");
    return url;
}

} // namespace MUVInterchange
