/*
 * Connects keyed coding to PropertyList. Before writing, the encoder searches the value tree for a
 * null. The decoder turns any read error into a DecodingError. findNull walks the tree with an
 * explicit stack, so deep trees need no recursion, and it builds each node's coding path on the
 * way. Writer errors come back as EncodingError carrying the writer's description. Read errors
 * keep none of their detail.
 */
#include "Platform/Foundation/PropertyListCoder.hpp"

namespace platform {

namespace {

    // Finds the first null in the tree, for a precise message; property lists have no null.
    std::optional<CodingPath> findNull(const Value& root)
    {
        struct Frame {
            const Value* value;
            CodingPath path;
        };
        // Each frame carries its own copy of the path to its value. The frames point into the
        // tree, which the walk does not change.
        std::vector<Frame> stack { { &root, {} } };
        while (!stack.empty()) {
            auto frame = std::move(stack.back());
            stack.pop_back();
            // The walk ends at the first null popped, and its path is returned.
            if (frame.value->isNull())
                return frame.path;
            if (auto array = frame.value->arrayValue()) {
                for (std::size_t i = 0; i < array->size(); ++i) {
                    auto path = frame.path;
                    path.push_back(CodingKey::index(static_cast<int>(i)));
                    stack.push_back({ &(*array)[i], std::move(path) });
                }
            } else if (auto dictionary = frame.value->dictionaryValue()) {
                for (const auto& [key, value] : *dictionary) {
                    auto path = frame.path;
                    path.push_back(CodingKey::key(key));
                    stack.push_back({ &value, std::move(path) });
                }
            }
        }
        return std::nullopt;
    }

} // namespace

Data PropertyListEncoder::encodeTree(const Value& tree) const
{
    // This check runs first so that the error names the path to the null, such as items, 2, name.
    // Without it, the writer's own refusal would give no path.
    if (auto path = findNull(tree))
        throw EncodingError(*path, "A property list cannot hold a null value.");
    try {
        return PropertyList::write(tree, outputFormat);
    } catch (const Error& error) {
        // Other writer refusals, such as XML text that is not UTF-8, come back with an empty path
        // and the writer's description appended.
        throw EncodingError({}, "The value could not be written as a property list: " + error.localizedDescription());
    }
}

Value PropertyListDecoder::parse(const Data& data, PropertyList::Format* format)
{
    try {
        return PropertyList::read(data, format);
    } catch (const Error&) {
        // Any platform::Error from reading becomes the same dataCorrupted error at the root path.
        throw DecodingError::dataCorrupted({}, "The given data was not a valid property list.");
    }
}

} // namespace platform
