#pragma once

#include "Platform/Foundation/XMLElementModel.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_document;
}

namespace platform {

// An XML document: a declaration and one root element, parsed and written through pugixml.
//
// Parsing is deliberately plain: a document type declaration is skipped (never read, so no
// entity of it is defined or expanded), only the five predefined entities and character
// references are decoded, names are kept as written (no namespace processing, prefixes stay
// part of the name), and white space around text values is trimmed.
// The declaration of a document: version 1.0, encoding "utf-8", standalone "no" unless set. A document
// holds and writes UTF-8 text whatever it was read from, so its encoding is a label of UTF-8: another
// label, set or read, becomes "UTF-8".
struct XMLDocumentOptions {
    std::string version = "1.0";
    std::string characterEncoding = "utf-8";
    std::optional<bool> standalone = false;
};

class XMLDocumentModel {
public:
    using Options = XMLDocumentOptions;

    // Domain of parse errors; the code is pugixml's status and the description names the offset.
    static constexpr const char* errorDomain = "NSXMLParserErrorDomain";
    // Largest text `parse` accepts.
    static constexpr std::size_t maximumSize = 256 * 1024 * 1024;

    // An empty document (no root element) with the given declaration.
    explicit XMLDocumentModel(Options options = {});
    // A document whose root is a copy of `root`.
    XMLDocumentModel(const XMLElementModel& root, Options options = {});

    // Parses UTF-8 text. Throws platform::Error on malformed text or text without a root element.
    // The declaration found in the text, if any, replaces the one in `options`.
    static XMLDocumentModel parse(std::string_view text, Options options = {});
    // The name of the root element of `text`, refusing it as `parse` would, without building the tree:
    // for a check that needs only the root of a large document. Throws platform::Error (errorDomain).
    static std::string rootElementName(std::string_view text);

    const Options& options() const { return m_options; }
    void setOptions(Options options);

    std::optional<XMLElementModel> rootElement() const;
    // Replaces the root with a copy of `root` and gives the copy.
    XMLElementModel setRootElement(const XMLElementModel& root);

    // The declaration, a line feed, then the root element's compact text. The declaration names
    // version, encoding and, when set, standalone ("yes"/"no"), each value in double quotes.
    std::string xmlString() const;

private:
    std::shared_ptr<pugi::xml_document> m_document;
    Options m_options;
};

} // namespace platform
