#include "MUVXPC/MUVRemoteResponse.hpp"

#include "Platform/Foundation/XMLConformance.hpp"

#include <pugixml.hpp>

#include <sstream>

namespace MUVXPC::MUVRemoteResponse {

// pugixml has no DTD processing: it never loads external entities nor expands declared ones. The XML
// document model of the platform layer is not used here so that the peer's text meets only these options;
// a conforming parser checks the text first, since pugixml alone reads some malformed texts.
namespace {

    // Attribute white space is kept as written, so property values come back exactly.
    constexpr unsigned kParseOptions
        = (pugi::parse_default & ~pugi::parse_wconv_attribute) | pugi::parse_trim_pcdata | pugi::parse_doctype;

    struct StringWriter : pugi::xml_writer {
        std::string text;
        void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
    };

} // namespace

std::optional<platform::Data> create(
    const std::optional<platform::Error>& error, const std::optional<Properties>& properties)
{
    pugi::xml_document document;
    auto root = document.append_child("muvremote");
    if (properties) {
        auto element = root.append_child("properties");
        for (auto& [key, value] : *properties)
            element.append_attribute(key.c_str()) = value.c_str();
    }
    if (error) {
        auto element = root.append_child("error");
        element.append_attribute("code") = static_cast<long long>(error->code());
        element.text() = error->localizedDescription().c_str();
    }
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    // The declaration is written by hand: pugixml would leave out standalone="no".
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>" + writer.text;
    return platform::Data(text.begin(), text.end());
}

std::optional<Properties> parse(const platform::Data& response)
{
    if (response.empty() || response.size() > maximumSize)
        return std::nullopt;
    if (platform::xmlConformanceProblem(
            std::string_view(reinterpret_cast<const char*>(response.data()), response.size())))
        return std::nullopt;
    pugi::xml_document document;
    auto result = document.load_buffer(response.data(), response.size(), kParseOptions, pugi::encoding_utf8);
    if (!result)
        return std::nullopt;
    for (auto node : document.children()) {
        if (node.type() == pugi::node_doctype)
            return std::nullopt; // a document type could declare entities; the envelope never has one
    }
    auto root = document.document_element();
    if (!root)
        return std::nullopt;
    if (auto error = root.child("error")) {
        std::string text = error.text().get();
        if (!text.empty())
            throw platform::Error::withDescription("MUVXPC", 1, text);
    }
    Properties properties;
    if (auto element = root.child("properties")) {
        for (auto attribute : element.attributes())
            properties[attribute.name()] = attribute.value();
    }
    return properties;
}

} // namespace MUVXPC::MUVRemoteResponse
