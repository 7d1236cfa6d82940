#pragma once

#include "Platform/AppKit/Dragging.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/XMLElementModel.hpp"

#include <optional>
#include <string>
#include <vector>

namespace MUVUtils {

// The texts of a drop, one per item that has text for its file-URL type (else its first type), empty
// and repeated texts left out; nothing when no text was read.
std::optional<std::vector<std::string>> toStringArray(const platform::DraggingInfo& info);
// The drop's texts as URLs: web and file URLs as written, paths of existing items as file URLs;
// JSON and anything else is skipped. Nothing only when toStringArray gives nothing.
std::optional<std::vector<platform::Url>> toURLArray(const platform::DraggingInfo& info);
// The first of toURLArray.
std::optional<platform::Url> toURL(const platform::DraggingInfo& info);
// The root elements of the drop's texts that parse as XML; nothing only when toStringArray gives
// nothing.
std::optional<std::vector<platform::XMLElementModel>> toXMLElementArray(const platform::DraggingInfo& info);

} // namespace MUVUtils
