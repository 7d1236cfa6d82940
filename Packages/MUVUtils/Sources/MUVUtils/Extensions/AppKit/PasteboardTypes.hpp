#pragma once

#include "Platform/AppKit/PasteboardType.hpp"

#include <vector>

// The pasteboard types the system exchanges with Final Cut Pro and the Finder. Each is made once,
// on first use.
namespace MUVUtils::PasteboardTypes {

// "com.apple.finalcutpro.xml.v1-10"
const platform::PasteboardType& finalCutType_v10();
// The same identifier as finalCutType_v10: Final Cut Pro offers no separate version-9 type.
const platform::PasteboardType& finalCutType_v9();
// "com.apple.finalcutpro.xml"
const platform::PasteboardType& finalCutGeneralType();
// v10, v9 (the same identifier again), then the general type: the order a drop is read in.
const std::vector<platform::PasteboardType>& finalCutTypes();
// "public.utf8-plain-text"
const platform::PasteboardType& plainText();
// "com.apple.finder.node"
const platform::PasteboardType& finderNode();
// Text, file URL, file names, Finder node: what drop targets accept by default.
const std::vector<platform::PasteboardType>& dragTypes();
// File URL, file names, URL.
const std::vector<platform::PasteboardType>& urlTypes();

} // namespace MUVUtils::PasteboardTypes
