/*
 * Implements element handles over a pugixml tree: each model pairs a shared pointer to the owning
 * document with a raw node pointer, so the node stays valid while any handle into that tree
 * exists. Readers wrap the pointer in a pugi::xml_node and walk its children, where only element
 * nodes count as children and only text and CDATA nodes count as character data. Adding a child
 * copies or creates it in this handle's tree and returns a handle with the same owner. Writing to
 * a file goes through XMLDocumentModel, which puts the declaration before the element's text.
 */
#include "Platform/Foundation/XMLElementModel.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

#include <pugixml.hpp>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace platform {

namespace {

    bool isCharacterData(const pugi::xml_node& node)
    {
        return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
    }

    // Appends character data depth-first in document order and skips comments and processing
    // instructions, recursing once per nested element; for <a>x<b>y</b>z</a> it gives "xyz".
    void collectText(const pugi::xml_node& node, std::string& out)
    {
        for (auto child : node.children()) {
            if (isCharacterData(child))
                out += child.value();
            else if (child.type() == pugi::node_element)
                collectText(child, out);
        }
    }

    // Gathers pugixml's output chunks in the order they are written.
    struct StringWriter : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    };

} // namespace

// The owner keeps the document, and so the node's memory, alive for as long as this handle lives.
XMLElementModel::XMLElementModel(std::shared_ptr<pugi::xml_document> owner, pugi::xml_node_struct* node)
    : m_owner(std::move(owner))
    , m_node(node)
{
}

XMLElementModel::XMLElementModel(const std::string& name, const std::string& text)
    : m_owner(std::make_shared<pugi::xml_document>())
{
    // The element is the only child of a fresh document; empty text adds no text node, so the
    // element prints as one tag.
    auto node = m_owner->append_child(name.c_str());
    if (!text.empty())
        node.append_child(pugi::node_pcdata).set_value(text.c_str());
    m_node = node.internal_object();
}

std::string XMLElementModel::name() const
{
    return pugi::xml_node(m_node).name();
}

void XMLElementModel::setName(const std::string& name)
{
    pugi::xml_node(m_node).set_name(name.c_str());
}

std::string XMLElementModel::stringValue() const
{
    std::string out;
    collectText(pugi::xml_node(m_node), out);
    return out;
}

void XMLElementModel::setStringValue(const std::string& text)
{
    pugi::xml_node node(m_node);
    // The next sibling is taken before removing, since a removed node cannot lead on to its
    // sibling.
    for (auto child = node.first_child(); child;) {
        auto next = child.next_sibling();
        if (isCharacterData(child))
            node.remove_child(child);
        child = next;
    }
    // The new text goes before any child elements: <a>x<b/>y</a> given "z" becomes <a>z<b/></a>.
    if (!text.empty())
        node.prepend_child(pugi::node_pcdata).set_value(text.c_str());
}

std::vector<std::pair<std::string, std::string>> XMLElementModel::attributes() const
{
    std::vector<std::pair<std::string, std::string>> out;
    for (auto attribute : pugi::xml_node(m_node).attributes())
        out.emplace_back(attribute.name(), attribute.value());
    return out;
}

std::optional<std::string> XMLElementModel::attributeValue(const std::string& name) const
{
    auto attribute = pugi::xml_node(m_node).attribute(name.c_str());
    if (!attribute)
        return std::nullopt;
    return std::string(attribute.value());
}

std::optional<std::string> XMLElementModel::attribute(const std::string& name) const
{
    auto value = attributeValue(name);
    // An empty value counts as absent: for x="" this gives nothing, while attributeValue gives "".
    if (!value || value->empty())
        return std::nullopt;
    return value;
}

void XMLElementModel::setAttribute(const std::string& name, const std::string& value)
{
    pugi::xml_node node(m_node);
    auto attribute = node.attribute(name.c_str());
    // An existing attribute keeps its place in the order; a new one goes last.
    if (!attribute)
        attribute = node.append_attribute(name.c_str());
    attribute.set_value(value.c_str());
}

void XMLElementModel::removeAttribute(const std::string& name)
{
    pugi::xml_node(m_node).remove_attribute(name.c_str());
}

std::vector<XMLElementModel> XMLElementModel::children() const
{
    std::vector<XMLElementModel> out;
    for (auto child : pugi::xml_node(m_node).children()) {
        if (child.type() == pugi::node_element)
            out.push_back(XMLElementModel(m_owner, child.internal_object()));
    }
    return out;
}

std::size_t XMLElementModel::childCount() const
{
    std::size_t count = 0;
    // Counts only elements, so it equals children().size() without building handles.
    for (auto child : pugi::xml_node(m_node).children())
        count += child.type() == pugi::node_element ? 1 : 0;
    return count;
}

std::optional<XMLElementModel> XMLElementModel::parent() const
{
    auto parent = pugi::xml_node(m_node).parent();
    // The root element's parent is the document node, which is not an element, so it has none.
    if (!parent || parent.type() != pugi::node_element)
        return std::nullopt;
    return XMLElementModel(m_owner, parent.internal_object());
}

std::optional<XMLElementModel> XMLElementModel::firstChild(const std::string& name) const
{
    auto child = pugi::xml_node(m_node).child(name.c_str());
    if (!child)
        return std::nullopt;
    return XMLElementModel(m_owner, child.internal_object());
}

std::vector<XMLElementModel> XMLElementModel::elements(const std::string& name) const
{
    // Iterative walk in document order: deep trees from outside must not exhaust the stack.
    std::vector<XMLElementModel> out;
    pugi::xml_node root(m_node);
    // Starting at the first child leaves this element out; in <r><a><a/></a><b><a/></b></r>,
    // elements("a") on r gives all three a's in that order.
    pugi::xml_node node = root.first_child();
    while (node && node != root) {
        if (node.type() == pugi::node_element && name == node.name())
            out.push_back(XMLElementModel(m_owner, node.internal_object()));
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbing stops at this element, so its own siblings and ancestors are never visited.
        while (node != root && !node.next_sibling())
            node = node.parent();
        if (node != root)
            node = node.next_sibling();
    }
    return out;
}

std::optional<XMLElementModel> XMLElementModel::firstDescendant(const std::string& name) const
{
    auto found = pugi::xml_node(m_node).find_node(
        [&](const pugi::xml_node& node) { return node.type() == pugi::node_element && name == node.name(); });
    if (!found)
        return std::nullopt;
    return XMLElementModel(m_owner, found.internal_object());
}

XMLElementModel XMLElementModel::addChild(const XMLElementModel& child)
{
    // The returned handle refers to the copy: later changes to `child` do not show in this tree.
    auto copy = pugi::xml_node(m_node).append_copy(pugi::xml_node(child.m_node));
    return XMLElementModel(m_owner, copy.internal_object());
}

XMLElementModel XMLElementModel::addChild(const std::string& name, const std::string& text)
{
    auto node = pugi::xml_node(m_node).append_child(name.c_str());
    if (!text.empty())
        node.append_child(pugi::node_pcdata).set_value(text.c_str());
    return XMLElementModel(m_owner, node.internal_object());
}

void XMLElementModel::removeChild(const XMLElementModel& child)
{
    // Removal goes by node identity, so it takes effect only for a handle to a direct child of
    // this element.
    pugi::xml_node(m_node).remove_child(pugi::xml_node(child.m_node));
}

std::string XMLElementModel::xmlString() const
{
    StringWriter writer;
    // Raw format writes no indentation or line breaks, and UTF-8 whatever the element was read
    // from.
    pugi::xml_node(m_node).print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.text;
}

void XMLElementModel::write(const std::filesystem::path& path) const
{
    // The document is built with default options and a copy of this element as its root.
    auto text = XMLDocumentModel(*this).xmlString();
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    if (!stream)
        throw Error::posix(errno ? errno : EIO, path.string());
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the stream, so a failed buffered write is caught by the check after it.
    stream.close();
    if (!stream)
        throw Error::posix(errno ? errno : EIO, path.string());
}

} // namespace platform
