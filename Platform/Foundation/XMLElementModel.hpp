#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pugi {
class xml_document;
struct xml_node_struct;
}

namespace platform {

class Url;

// An element of an XML tree: a name, text, attributes in document order and ordered child
// elements. A model is a handle: copies refer to the same element, and the tree stays alive as
// long as any handle into it does. Adding a child copies it into this tree.
//
// The text of an element is its own character data (text and CDATA children, concatenated);
// `stringValue` is the text of the element and of all its descendants in document order, as the
// platform's node string value is. Comments and processing instructions are not modelled.
class XMLElementModel {
public:
    // A new element with no parent, in a tree of its own.
    explicit XMLElementModel(const std::string& name, const std::string& text = {});

    std::string name() const;
    void setName(const std::string& name);

    // All character data below this element in document order.
    std::string stringValue() const;
    // Replaces this element's own character data (children elements stay).
    void setStringValue(const std::string& text);

    // Attributes in document order.
    std::vector<std::pair<std::string, std::string>> attributes() const;
    // The attribute's value (possibly empty), or nothing when absent.
    std::optional<std::string> attributeValue(const std::string& name) const;
    // The attribute's value, or nothing when absent or empty.
    std::optional<std::string> attribute(const std::string& name) const;
    void setAttribute(const std::string& name, const std::string& value);
    void removeAttribute(const std::string& name);

    // Child elements in order.
    std::vector<XMLElementModel> children() const;
    std::size_t childCount() const;
    std::optional<XMLElementModel> parent() const;
    // The first direct child element named exactly `name`.
    std::optional<XMLElementModel> firstChild(const std::string& name) const;
    // Every descendant element named `name`, in document order (this element excluded).
    std::vector<XMLElementModel> elements(const std::string& name) const;
    // The first such descendant.
    std::optional<XMLElementModel> firstDescendant(const std::string& name) const;

    // Appends a copy of `child` and gives a handle to the copy.
    XMLElementModel addChild(const XMLElementModel& child);
    // Appends a new element named `name` with the given text.
    XMLElementModel addChild(const std::string& name, const std::string& text = {});
    void removeChild(const XMLElementModel& child);

    // The element as XML text, without declaration, line breaks or indentation.
    std::string xmlString() const;

    // Writes a document whose root is this element (declaration version 1.0, encoding utf-8,
    // standalone no) to `path`, not atomically. Throws a POSIX-domain platform::Error.
    void write(const std::filesystem::path& path) const;

    // Whether both handles name the same element.
    bool operator==(const XMLElementModel& other) const { return m_node == other.m_node; }

private:
    friend class XMLDocumentModel;
    XMLElementModel(std::shared_ptr<pugi::xml_document> owner, pugi::xml_node_struct* node);

    std::shared_ptr<pugi::xml_document> m_owner;
    pugi::xml_node_struct* m_node = nullptr;
};

} // namespace platform
