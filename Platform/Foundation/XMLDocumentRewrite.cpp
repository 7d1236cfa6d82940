#include "Platform/Foundation/XMLDocumentRewrite.hpp"

#include "Platform/Foundation/CheckedXML.hpp"

#include <pugixml.hpp>

#include <cstring>

namespace platform {

namespace {
    // pugixml writes a carriage return in text as it is, and a reader's line-end handling would turn
    // it into a line feed; written as a character reference it stays a carriage return. The only
    // carriage returns in pugixml's output come from text: attribute values have theirs escaped
    // already, CDATA and comments lost theirs to pugixml's line-end handling when read, and those of
    // processing instructions (which pugixml keeps) are made line feeds before writing.
    struct CarriageReturnEscapingWriter : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override
        {
            std::string_view rest(static_cast<const char*>(data), size);
            for (auto at = rest.find('\r'); at != std::string_view::npos; at = rest.find('\r')) {
                text.append(rest.substr(0, at)).append("&#13;");
                rest.remove_prefix(at + 1);
            }
            text.append(rest);
        }
    };

    // A processing instruction's line ends as a conforming reader gives them: "\r\n" and "\r" are "\n".
    struct ProcessingInstructionLineEnds : pugi::xml_tree_walker {
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() != pugi::node_pi || !std::strchr(node.value(), '\r'))
                return true;
            std::string value;
            for (const char* c = node.value(); *c; ++c) {
                if (*c != '\r')
                    value += *c;
                else if (c[1] != '\n')
                    value += '\n';
            }
            node.set_value(value.c_str());
            return true;
        }
    };

} // namespace

std::string rewrittenXMLDocument(std::string_view text, std::size_t maximumSize)
{
    pugi::xml_document document;
    CheckedXMLOptions reading;
    reading.maximumSize = maximumSize;
    reading.keepDeclaration = true;
    reading.keepDocumentType = true;
    reading.keepComments = true;
    reading.keepProcessingInstructions = true;
    readCheckedXML(text, document, reading);
    auto root = document.document_element();
    for (auto node = document.first_child(); node;) {
        auto next = node.next_sibling();
        if (node.type() == pugi::node_doctype) {
            auto bare = document.insert_child_before(pugi::node_doctype, node);
            bare.set_value(root.name());
            document.remove_child(node);
        }
        node = next;
    }
    // The tree was decoded from whatever encoding the text declared.
    if (auto declaration = document.first_child(); declaration.type() == pugi::node_declaration) {
        if (auto encoding = declaration.attribute("encoding"))
            encoding.set_value("UTF-8");
    }
    ProcessingInstructionLineEnds lineEnds;
    document.traverse(lineEnds);
    // Raw output writes empty elements as one tag, and the default declaration where there was none.
    CarriageReturnEscapingWriter out;
    document.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    return std::move(out.text);
}

} // namespace platform
