/*
 * Reads the timeline summary the main application sends: a size-checked XML parse guarded against
 * running out of memory, then a walk over the root's "region" children that turns each complete
 * one into a Region. Every numeric attribute, including each colour component, goes through
 * number, so one rule for numbers holds across the summary. parse reports failure as an empty
 * result plus an optional reason rather than by throwing, and regions works on the document that
 * parse returned.
 */
#include "MUVFCPXWorkflowExtensionUI/MUVFCPBridge/ViewController/TimelineSummary.hpp"

#include "Platform/Foundation/CLocaleNumber.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/OutOfMemory.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace MUVFCPXWorkflowExtensionUI::TimelineSummary {

using namespace platform;

// Three cases are refused before parsing: empty text, a first character that isspace accepts
// (strtod would skip it itself, so " 12.5" would otherwise pass), and any text holding a NUL byte.
// The cast to unsigned char keeps bytes above 127 valid input for isspace.
std::optional<double> number(const std::string& text)
{
    // strtod in the C locale: the process locale must not change what a decimal point is.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) || text.find('\0') != std::string::npos)
        return std::nullopt;
    auto value = cLocaleDouble(text);
    // Both an unparseable text and a non-finite result end here, so "nan", "inf" and an
    // overflowing "1e999" all give nothing, whichever way cLocaleDouble reports them.
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

Color color(const std::string& text)
{
    // Pieces that are not numbers are dropped, not counted. For example, "1,x,0,0,1" splits into
    // "1","x","0","0","1", keeps 1,0,0,1, and still gives a colour. "1,0,0" keeps three numbers
    // and gives black, and so does an empty text, whose single empty piece is refused.
    std::vector<double> components;
    std::size_t start = 0;
    while (true) {
        const auto comma = text.find(',', start);
        // Without a further comma the length is npos, so the last piece runs to the end. For
        // "1,0", the first pass reads substr(0, 1) and the second reads substr(2).
        if (auto value = number(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)))
            components.push_back(*value);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (components.size() != 4)
        return Color::calibratedRGB(0, 0, 0, 1);
    return Color::calibratedRGB(components[0], components[1], components[2], components[3]);
}

std::optional<XMLDocumentModel> parse(const Data& data, std::string* refusal)
{
    // Writes the reason only when the caller passed somewhere to put it, and always yields
    // nothing, so each failure below is a single return.
    const auto refuse = [refusal](std::string reason) -> std::optional<XMLDocumentModel> {
        if (refusal)
            *refusal = std::move(reason);
        return std::nullopt;
    };
    // Checked before any parsing, so an oversized reply costs no parse at all. A summary of
    // exactly maximumSize bytes is still read.
    if (data.size() > maximumSize)
        return refuse("too large: " + std::to_string(data.size()) + " bytes");
    std::optional<XMLDocumentModel> document;
    try {
        // The document model never reads a document type, so no entity is defined or expanded. The
        // summary comes from the other process: one this process cannot hold is refused like one that
        // is not XML, here in the reply's handler on the link's thread.
        if (!ranWithinMemory([&] {
                // The view spans all of data.size() bytes and does not stop at a NUL.
                document = XMLDocumentModel::parse(
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            }))
            return refuse("not enough memory to read it");
    } catch (const Error& error) {
        // Only platform Error is caught; its description becomes the refusal.
        return refuse(error.localizedDescription());
    }
    return document;
}

std::vector<Region> regions(const XMLDocumentModel& document)
{
    std::vector<Region> result;
    auto root = document.rootElement();
    // A document without a root gives no regions rather than failing.
    if (!root)
        return result;
    for (const auto& element : root->children()) {
        // Only direct children of the root are looked at; region elements nested deeper are never
        // found.
        if (element.name() != "region")
            continue;
        auto start = element.attributeValue("start");
        auto duration = element.attributeValue("duration");
        auto name = element.attributeValue("name");
        auto colorText = element.attributeValue("color");
        // An element missing any of the four attributes is skipped silently, and the elements
        // after it are still read.
        if (!start || !duration || !name || !colorText)
            continue;
        auto startValue = number(*start);
        auto durationValue = number(*duration);
        // The colour is not checked here: a colour that does not give four numbers turns the
        // region black instead of dropping it.
        if (!startValue || !durationValue)
            continue;
        Region region;
        region.name = *name;
        region.time = *startValue;
        region.duration = *durationValue;
        region.color = color(*colorText);
        result.push_back(std::move(region));
    }
    return result;
}

} // namespace MUVFCPXWorkflowExtensionUI::TimelineSummary
