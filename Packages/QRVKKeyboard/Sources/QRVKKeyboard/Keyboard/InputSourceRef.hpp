#pragma once

#include "QRVKKeyboard/Keyboard/InputSource.hpp"

#include "Platform/AppKit/TextInputSource.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A typed surface over the platform's input sources: lists, enabling and selecting, and a source's
// name, identifier, bundle identifier, category and type.
namespace QRVKKeyboard::InputSourceRef {

using Ref = platform::TextInputSourceRef;

// The properties read from a source.
enum class Property { localizedName, inputSourceID, bundleID, category, type };
const std::string& cfString(Property property);

// The enabled sources; every installed source; the ASCII-capable ones. Empty when the platform gives
// no list.
std::vector<Ref> allEnabled();
std::vector<Ref> allInstalled();
std::vector<Ref> asciiCapable();

// The platform's status code: 0 when done, -50 when the platform cannot do it.
std::int32_t enable(const Ref& source);
std::int32_t disable(const Ref& source);
std::int32_t select(const Ref& source);
std::int32_t deselect(const Ref& source);

// A property's text, or nothing when the source lacks it.
std::optional<std::string> getLocalizedName(const Ref& source);
std::optional<std::string> getInputSourceIDString(const Ref& source);
std::optional<std::string> getBundleID(const Ref& source);
// The property read as a case, or nothing when it is absent or matches no case.
std::optional<Keyboard::InputSource::ID> getInputSourceID(const Ref& source);
std::optional<Keyboard::InputSource::Category> getCategory(const Ref& source);
std::optional<Keyboard::InputSource::SourceType> getType(const Ref& source);

} // namespace QRVKKeyboard::InputSourceRef
