#pragma once

#include "Platform/Foundation/Value.hpp"

#include <optional>
#include <string>

namespace MUVFCPXWorkflowExtensionUI {

// Turning the main application's drag-out replies into tile payloads. These run on the link's reply
// queue and touch no view.

// The FCPXML text of an import or reconform reply; nothing (logged "Failed to parse data") when the
// reply is absent or not UTF-8.
std::optional<std::string> fcpxmlText(const std::optional<platform::Data>& reply);

// What a usable bounce reply gives the panel.
struct BounceReply {
    // The file URL text of the bounced file.
    std::string fileURL;
    // Present when the envelope has the key: the number, or nothing when it is not a finite number.
    std::optional<std::optional<double>> startTime;
    std::optional<std::optional<double>> endTime;
};

// Reads a bounce reply envelope. Gives nothing, after logging why, when the reply is absent, is not
// an envelope, carries an error ("Failed to parse response:" and its text), or names no bounced file
// ("Failed to create url from bookmark"). The bookmark must resolve to an existing regular file,
// which is offered by its canonical path as a file URL and never under another scheme.
std::optional<BounceReply> decodeBounceReply(const std::optional<platform::Data>& reply);

// A decimal number in the C locale taking the whole text, with no blank before it; nothing for
// anything else, including values that are not finite.
std::optional<double> parseDecimal(const std::string& text);

} // namespace MUVFCPXWorkflowExtensionUI
