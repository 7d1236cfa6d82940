/*
 * Builds the Cocoa-domain errors for coding failures. Each decoding kind maps to a code, and both
 * error types build a user-info dictionary. Its localized description joins a fixed summary, the
 * caller's description and the dotted coding path, while the debug description keeps the caller's
 * text alone.
 */
#include "Platform/Foundation/CodingError.hpp"

namespace platform {

namespace {

    constexpr std::int64_t coderReadCorruptError = 4864;
    constexpr std::int64_t coderValueNotFoundError = 4865;
    constexpr std::int64_t coderInvalidValueError = 4866;

    std::int64_t codeFor(DecodingError::Kind kind)
    {
        // Missing keys and missing values share 4865; type mismatches and corrupted data fall
        // through to 4864.
        switch (kind) {
        case DecodingError::Kind::keyNotFound:
        case DecodingError::Kind::valueNotFound:
            return coderValueNotFoundError;
        default:
            return coderReadCorruptError;
        }
    }

    ValueDictionary makeUserInfo(const CodingPath& path, const std::string& description, const char* summary)
    {
        std::string text = summary;
        // With description "no number" and path [options, Index 2], the text reads: the summary,
        // then " no number (coding path: options.Index 2)".
        if (!description.empty())
            text += " " + description;
        if (!path.empty())
            text += " (coding path: " + describeCodingPath(path) + ")";
        return { { NSLocalizedDescriptionKey, Value(text) }, { "NSDebugDescription", Value(description) } };
    }

} // namespace

std::string describeCodingPath(const CodingPath& path)
{
    std::string out;
    for (const auto& key : path) {
        if (!out.empty())
            out += ".";
        out += key.stringValue;
    }
    return out;
}

// The summary follows the code, so it speaks of missing data exactly when the code is 4865.
DecodingError::DecodingError(Kind kind, CodingPath codingPath, std::string debugDescription)
    : Error(NSCocoaErrorDomain, codeFor(kind),
        makeUserInfo(codingPath, debugDescription,
            codeFor(kind) == coderValueNotFoundError
                ? "The data couldn’t be read because it is missing."
                : "The data couldn’t be read because it isn’t in the correct format."))
    , m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription))
{
}

EncodingError::EncodingError(CodingPath codingPath, std::string debugDescription)
    : Error(NSCocoaErrorDomain, coderInvalidValueError,
        makeUserInfo(
            codingPath, debugDescription, "The data couldn’t be written because it isn’t in the correct format."))
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription))
{
}

} // namespace platform
