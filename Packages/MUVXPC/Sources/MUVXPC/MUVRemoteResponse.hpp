#pragma once

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Value.hpp"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace MUVXPC {

// The reply envelope of the bounce and share calls: a small "muvremote" XML document holding string
// properties or an error message.
namespace MUVRemoteResponse {

    using Properties = std::map<std::string, std::string>;

    // Largest envelope read; anything longer is not a reply this link produces.
    inline constexpr std::size_t maximumSize = 16u * 1024 * 1024;

    // Writes the envelope: "properties" when a dictionary is given (even an empty one), then "error" when an
    // error is given.
    std::optional<platform::Data> create(
        const std::optional<platform::Error>& error, const std::optional<Properties>& properties);

    // Reads an envelope. Gives nothing for data that is not a well-formed document in its declared
    // encoding (or is over the size limit, declares anything in a document type, or is more than this process can
    // hold), saying why in `refusal` when given; throws platform::Error ("MUVXPC",
    // 1, the text) when the first "error" child has text; otherwise gives the attributes of the first "properties"
    // child, or none.
    std::optional<Properties> parse(const platform::Data& response, std::string* refusal = nullptr);

} // namespace MUVRemoteResponse

// What a render answer describes: a file and a time range.
struct MUVRemoteRenderResponse {
    std::optional<std::filesystem::path> url;
    double startTime = 0;
    double endTime = 0;
};

} // namespace MUVXPC
