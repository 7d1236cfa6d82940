#include "MUVXPC/MUVRemoteResponse.hpp"

#include "Platform/Foundation/OutOfMemory.hpp"
#include "Platform/Foundation/XMLDocumentModel.hpp"

namespace MUVXPC::MUVRemoteResponse {

std::optional<platform::Data> create(
    const std::optional<platform::Error>& error, const std::optional<Properties>& properties)
{
    platform::XMLElementModel root("muvremote");
    if (properties) {
        auto element = root.addChild("properties");
        for (auto& [key, value] : *properties)
            element.setAttribute(key, value);
    }
    if (error) {
        auto element = root.addChild("error", error->localizedDescription());
        element.setAttribute("code", std::to_string(error->code()));
    }
    // The model's default declaration: version 1.0, encoding utf-8, standalone no.
    auto text = platform::XMLDocumentModel(root).xmlString();
    return platform::Data(text.begin(), text.end());
}

std::optional<Properties> parse(const platform::Data& response, std::string* refusal)
{
    const auto refuse = [refusal](std::string reason) -> std::optional<Properties> {
        if (refusal)
            *refusal = std::move(reason);
        return std::nullopt;
    };
    if (response.empty())
        return refuse("empty");
    if (response.size() > maximumSize)
        return refuse(std::to_string(response.size()) + " bytes, more than " + std::to_string(maximumSize));
    // The model reads as every reader of outside XML does: decoded by its declared encoding, checked
    // by a conforming parser, no entity of a document type read or expanded, nothing fetched.
    std::optional<platform::XMLElementModel> root;
    try {
        // The response comes from the other process: one this process cannot hold is refused like one
        // that is not XML, here in the reply's handler on the link's thread.
        if (!platform::ranWithinMemory([&] {
                root = platform::XMLDocumentModel::parse(
                    std::string_view(reinterpret_cast<const char*>(response.data()), response.size()))
                           .rootElement();
            }))
            return refuse("not enough memory to read it");
    } catch (const platform::Error& error) {
        return refuse(error.localizedDescription());
    }
    if (!root)
        return refuse("no root element");
    if (auto error = root->firstChild("error")) {
        auto text = error->stringValue();
        if (!text.empty())
            throw platform::Error::withDescription("MUVXPC", 1, text);
    }
    Properties properties;
    if (auto element = root->firstChild("properties")) {
        for (auto& [name, value] : element->attributes())
            properties[name] = value;
    }
    return properties;
}

} // namespace MUVXPC::MUVRemoteResponse
