#pragma once

#include "VURIV/Controls/TimelineScrubberView/TimelineScrubberLayer.hpp"

#include "Platform/Foundation/Value.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <optional>
#include <string>
#include <vector>

// The main application's timeline summary: a document whose root holds "region" elements with
// "start" and "duration" (seconds), "name" and "color" ("red,green,blue,alpha"), all four required.
namespace MUVFCPXWorkflowExtensionUI::TimelineSummary {

using Region = VURIV::TimelineScrubberEventLayer::Event;

// Summaries larger than this are refused unread.
inline constexpr std::size_t maximumSize = 16 * 1024 * 1024;

// A number as the summary writes it: the whole text a floating-point number in the C locale, with no
// blank before it, and finite ("nan" and "inf" are not numbers here).
std::optional<double> number(const std::string& text);

// The colour text's pieces that are numbers; exactly four give a calibrated colour, anything else
// black.
platform::Color color(const std::string& text);

// The summary parsed (no document type, no entities); nothing when it is too large, not XML, or more
// than this process can hold, saying why in `refusal` when given.
std::optional<platform::XMLDocumentModel> parse(const platform::Data& data, std::string* refusal = nullptr);

// The root's "region" children that carry all four attributes and numbers where numbers belong, in
// document order.
std::vector<Region> regions(const platform::XMLDocumentModel& document);

} // namespace MUVFCPXWorkflowExtensionUI::TimelineSummary
