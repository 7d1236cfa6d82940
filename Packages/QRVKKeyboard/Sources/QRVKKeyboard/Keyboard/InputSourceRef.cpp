/*
 * Wraps the platform's text input source backend in plain functions. The list functions fetch from
 * the backend and drop null entries. The four state changes pass through one helper, which turns a
 * null source away with paramErr before the backend is reached. The property getters look up the
 * platform's key text through cfString and read the string from the source. The typed getters then
 * run that text through the InputSource parsers, so a missing property and an unrecognised value
 * both come back as nothing.
 */
#include "QRVKKeyboard/Keyboard/InputSourceRef.hpp"

#include <algorithm>
#include <array>

namespace QRVKKeyboard::InputSourceRef {

namespace {

    // Shared by every getter; a null source answers nothing and is never asked for the property.
    std::optional<std::string> read(const Ref& source, Property property)
    {
        if (!source)
            return std::nullopt;
        return source->property(cfString(property));
    }

    // Null entries are not sources.
    std::vector<Ref> sourcesOnly(std::vector<Ref> list)
    {
        // Erase-remove keeps the order of the real sources, e.g. [a, null, b] becomes [a, b]; an
        // empty list stays empty.
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        return list;
    }

    // Takes the backend operation as a member-function pointer, so the null check lives in one
    // place for enable, disable, select and deselect.
    std::int32_t change(const Ref& source, std::int32_t (platform::TextInputSourceBackend::*operation)(const Ref&))
    {
        // A null source is answered here and never reaches the backend.
        if (!source)
            return platform::paramErr;
        // The backend is fetched on each call rather than kept.
        auto backend = platform::TextInputSources::backend();
        return ((*backend).*operation)(source);
    }

} // namespace

const std::string& cfString(Property property)
{
    // Indexed by the Property's underlying value, so the entries must stay in the enum's order; a
    // Property added to the enum needs an entry at the same place. Holding pointers means the
    // returned reference is to the platform's own string.
    static const std::array<const std::string*, 5> names { &platform::TextInputSource::propertyLocalizedName,
        &platform::TextInputSource::propertyInputSourceID, &platform::TextInputSource::propertyBundleID,
        &platform::TextInputSource::propertyInputSourceCategory, &platform::TextInputSource::propertyInputSourceType };
    return *names[static_cast<std::size_t>(property)];
}

std::vector<Ref> allEnabled()
{
    // sources(false) gives the enabled list and sources(true) the installed one; both lose their
    // null entries.
    return sourcesOnly(platform::TextInputSources::backend()->sources(false));
}

std::vector<Ref> allInstalled()
{
    return sourcesOnly(platform::TextInputSources::backend()->sources(true));
}

std::vector<Ref> asciiCapable()
{
    return sourcesOnly(platform::TextInputSources::backend()->asciiCapableSources());
}

std::int32_t enable(const Ref& source)
{
    return change(source, &platform::TextInputSourceBackend::enable);
}

std::int32_t disable(const Ref& source)
{
    return change(source, &platform::TextInputSourceBackend::disable);
}

std::int32_t select(const Ref& source)
{
    return change(source, &platform::TextInputSourceBackend::select);
}

std::int32_t deselect(const Ref& source)
{
    return change(source, &platform::TextInputSourceBackend::deselect);
}

std::optional<std::string> getLocalizedName(const Ref& source)
{
    return read(source, Property::localizedName);
}

std::optional<std::string> getInputSourceIDString(const Ref& source)
{
    return read(source, Property::inputSourceID);
}

std::optional<std::string> getBundleID(const Ref& source)
{
    return read(source, Property::bundleID);
}

std::optional<Keyboard::InputSource::ID> getInputSourceID(const Ref& source)
{
    auto text = getInputSourceIDString(source);
    // The ID parser also answers optional, so both a missing property and text that names no ID
    // give nothing.
    return text ? Keyboard::InputSource::idFromRawValue(*text) : std::nullopt;
}

std::optional<Keyboard::InputSource::Category> getCategory(const Ref& source)
{
    auto text = read(source, Property::category);
    // Same shape as getInputSourceID, with the category parser.
    return text ? Keyboard::InputSource::categoryFromCFString(*text) : std::nullopt;
}

std::optional<Keyboard::InputSource::SourceType> getType(const Ref& source)
{
    auto text = read(source, Property::type);
    return text ? Keyboard::InputSource::sourceTypeFromCFString(*text) : std::nullopt;
}

} // namespace QRVKKeyboard::InputSourceRef
