/*
 * Offers a stricter entry point to JSON over the JSON coder's parser and encoder. It refuses bare
 * top-level values, and when writing it also refuses data, dates and non-finite numbers. Every
 * failure becomes a platform Error carrying a fixed localized description and a specific debug
 * reason. Writing checks the whole tree before any text is produced.
 */
#include "Platform/Foundation/JSONSerialization.hpp"

#include "Platform/Foundation/CodingError.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/JSONCoder.hpp"

#include <cmath>

namespace platform {

namespace {

    Error readError(const std::string& reason)
    {
        return Error(NSCocoaErrorDomain, 3840,
            { { NSLocalizedDescriptionKey, "The data couldn’t be read because it isn’t in the correct format." },
                { "NSDebugDescription", reason } });
    }

    Error writeError(const std::string& reason)
    {
        return Error(NSCocoaErrorDomain, 3851,
            { { NSLocalizedDescriptionKey, "The data couldn’t be written because it isn’t in the correct format." },
                { "NSDebugDescription", reason } });
    }

    // The top level is checked at depth 1, and each element sits one deeper than its container.
    // For [[1]], the outer array is checked at 1, the inner at 2 and the 1 at 3. Anything checked
    // above maximumDepth is refused.
    void checkWritable(const Value& value, int depth)
    {
        if (depth > JSONDecoder::maximumDepth)
            throw writeError("Value nests too deeply for JSON");
        switch (value.kind()) {
        // The JSON encoder could write these as base64 text or numbers, but this stricter writer
        // refuses them.
        case Value::Kind::data:
        case Value::Kind::date:
            throw writeError("Invalid type in JSON write");
        case Value::Kind::real:
            if (!std::isfinite(*value.realValue()))
                throw writeError("Invalid number value (infinite or NaN) in JSON write");
            return;
        case Value::Kind::array:
            for (const auto& element : *value.arrayValue())
                checkWritable(element, depth + 1);
            return;
        case Value::Kind::dictionary:
            for (const auto& [key, element] : *value.dictionaryValue())
                checkWritable(element, depth + 1);
            return;
        default:
            return;
        }
    }

} // namespace

Value JSONSerialization::jsonObject(std::string_view text)
{
    Value value;
    try {
        value = JSONDecoder::parse(text);
    } catch (const DecodingError& error) {
        // The parser's reason is kept as the debug description, so "too deep" and "not valid JSON"
        // stay distinguishable.
        throw readError(error.debugDescription());
    }
    // Scalars parse fine, but are refused here after parsing.
    if (!value.isArray() && !value.isDictionary())
        throw readError("JSON text did not start with array or object");
    return value;
}

std::string JSONSerialization::data(const Value& object)
{
    if (!object.isArray() && !object.isDictionary())
        throw writeError("Invalid top-level type in JSON write");
    // Runs before encodeTree, so a NaN deep in the tree is reported as a write error rather than
    // as an EncodingError.
    checkWritable(object, 1);
    return JSONEncoder().encodeTree(object);
}

} // namespace platform
