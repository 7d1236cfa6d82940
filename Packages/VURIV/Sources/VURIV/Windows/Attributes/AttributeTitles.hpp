#pragma once

#include <optional>
#include <string>

namespace VURIV {

// Headings and labels of the paste-attributes list, made per character (grapheme cluster).

// "lock-duration" gives "Lock Duration": pieces between dashes, each with its first character
// upper-cased, joined by blanks; empty pieces are dropped.
std::string titleFromDashes(const std::string& name);
// "editStartTime" gives "Edit Start Time": a blank before every character that upper-casing leaves
// unchanged, trimmed, first character upper-cased; nothing when that leaves no text.
std::optional<std::string> titleFromCamelCase(const std::string& name);

} // namespace VURIV
