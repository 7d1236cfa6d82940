#include "Platform/Foundation/XMLDocumentModel.hpp"

#include "Platform/Foundation/CheckedXML.hpp"
#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLConformance.hpp"

#include <pugixml.hpp>

#include <cctype>

namespace platform {

namespace {

    pugi::xml_node rootNode(const pugi::xml_document& document)
    {
        for (auto child : document.children()) {
            if (child.type() == pugi::node_element)
                return child;
        }
        return {};
    }

    Error parseError(std::int64_t code, const std::string& description)
    {
        return Error::withDescription(XMLDocumentModel::errorDomain, code, description);
    }

    // The text is UTF-8 whatever the document was read from: a parsed document's own label (ISO-8859-1,
    // UTF-16) would make a conforming reader misread what it writes, or refuse it. A label of UTF-8 is
    // kept as it is spelled.
    XMLDocumentOptions withUTF8Label(XMLDocumentOptions options)
    {
        std::string folded;
        for (char c : options.characterEncoding)
            if (c != '-' && c != '_')
                folded += char(std::tolower(static_cast<unsigned char>(c)));
        if (folded != "utf8")
            options.characterEncoding = "UTF-8";
        return options;
    }

} // namespace

XMLDocumentModel::XMLDocumentModel(Options options)
    : m_document(std::make_shared<pugi::xml_document>())
    , m_options(withUTF8Label(std::move(options)))
{
}

void XMLDocumentModel::setOptions(Options options)
{
    m_options = withUTF8Label(std::move(options));
}

XMLDocumentModel::XMLDocumentModel(const XMLElementModel& root, Options options)
    : XMLDocumentModel(std::move(options))
{
    setRootElement(root);
}

XMLDocumentModel XMLDocumentModel::parse(std::string_view text, Options options)
{
    XMLDocumentModel document(std::move(options));
    // The document type is skipped and defines nothing.
    CheckedXMLOptions reading;
    reading.maximumSize = maximumSize;
    reading.keepDeclaration = true;
    reading.trimText = true;
    readCheckedXML(text, *document.m_document, reading);
    for (auto child : document.m_document->children()) {
        if (child.type() != pugi::node_declaration)
            continue;
        if (auto version = child.attribute("version"))
            document.m_options.version = version.value();
        if (auto encoding = child.attribute("encoding"))
            document.m_options.characterEncoding = encoding.value();
        if (auto standalone = child.attribute("standalone"))
            document.m_options.standalone = std::string(standalone.value()) == "yes";
        document.m_document->remove_child(child);
        break;
    }
    document.m_options = withUTF8Label(std::move(document.m_options));
    return document;
}

std::string XMLDocumentModel::rootElementName(std::string_view text)
{
    if (text.size() > maximumSize)
        throw parseError(pugi::status_out_of_memory, "The XML text is too large.");
    // pugixml reads whatever the conforming parser accepts (it is the more lenient of the two), so the
    // conforming parser's verdict and root are what `parse` would give, without the tree's memory.
    std::string root;
    if (auto problem = xmlConformanceProblem(text, &root))
        throw parseError(pugi::status_bad_start_element, *problem);
    if (root.empty())
        throw parseError(pugi::status_no_document_element, "The XML text has no root element.");
    return root;
}

std::optional<XMLElementModel> XMLDocumentModel::rootElement() const
{
    auto root = rootNode(*m_document);
    if (!root)
        return std::nullopt;
    return XMLElementModel(m_document, root.internal_object());
}

XMLElementModel XMLDocumentModel::setRootElement(const XMLElementModel& root)
{
    if (auto old = rootNode(*m_document))
        m_document->remove_child(old);
    auto copy = m_document->append_copy(pugi::xml_node(root.m_node));
    return XMLElementModel(m_document, copy.internal_object());
}

std::string XMLDocumentModel::xmlString() const
{
    std::string text = "<?xml version=\"" + m_options.version + "\" encoding=\"" + m_options.characterEncoding + "\"";
    if (m_options.standalone)
        text += std::string(" standalone=\"") + (*m_options.standalone ? "yes" : "no") + "\"";
    text += "?>\n";
    if (auto root = rootElement())
        text += root->xmlString();
    return text;
}

} // namespace platform
