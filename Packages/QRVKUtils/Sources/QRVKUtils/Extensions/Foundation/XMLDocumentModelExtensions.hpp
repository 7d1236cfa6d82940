#pragma once

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <filesystem>
#include <string>

namespace QRVKUtils {

// The one way the system loads XML: every control character (Unicode Cc and Cf: line feeds,
// carriage returns, tabs, byte-order marks, zero-width formatting characters) is removed from
// the text, wherever it stands, then the text is parsed as UTF-8 with the default document
// options (version 1.0, encoding "utf-8", standalone "no"; no namespaces, no external
// entities, text trimmed). Parse errors of the model pass through unchanged.
platform::XMLDocumentModel xmlDocumentFromString(const std::string& text);
// Reads the whole file; read errors pass through. Bytes that are not UTF-8 fail with
// "Failed to parse url for xml" (code 1, the main bundle identifier or "QRVKUtils" as domain).
platform::XMLDocumentModel xmlDocumentFromURL(const platform::Url& url);
platform::XMLDocumentModel xmlDocumentFromPath(const std::string& path);

// Writes a document whose root is `element` (declaration version 1.0, utf-8, standalone no,
// a line feed, the element's text) to a file URL, not atomically.
void write(const platform::XMLElementModel& element, const platform::Url& url);

// `text` without the characters of the control-character set (Cc and Cf). Invalid UTF-8
// sequences are kept as they are.
std::string removingControlCharacters(const std::string& text);

} // namespace QRVKUtils
