#pragma once

#include "QRVKUtils/FileSystem/Tags/TagColor.hpp"

#include "Platform/Foundation/Decoder.hpp"
#include "Platform/Foundation/Encoder.hpp"
#include "Platform/Foundation/Url.hpp"
#include "Platform/Graphics/Color.hpp"

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace QRVKUtils {

// One tag of a file: a colour (`none` for a tag without one) and the label shown.
struct FinderTag {
    TagColor tagColor = TagColor::none;
    std::string label;

    // The colour with its name as label: (red, "Red").
    static FinderTag withTagColor(TagColor color) { return { color, name(color) }; }
    // No colour and the given label.
    static FinderTag withLabel(std::string label) { return { TagColor::none, std::move(label) }; }

    bool operator==(const FinderTag&) const = default;
    std::size_t hash() const;

    // Keys "tagColor" (the colour's number) and "label".
    void encode(platform::Encoder& encoder) const;
    static FinderTag decode(const platform::Decoder& decoder);
};

// The tags of one file and a one-line description of them: the labels sorted by code point and
// joined by ", ". The description is made once, when the group is made from tags; a decoded group
// keeps the stored one.
class FinderTagGroup {
public:
    FinderTagGroup() = default;
    explicit FinderTagGroup(std::vector<FinderTag> tags);
    // The file's tags; a file whose tags cannot be read gives an empty group.
    explicit FinderTagGroup(const platform::Url& url);

    const std::vector<FinderTag>& tags() const { return m_tags; }
    // Does not change the description.
    void setTags(std::vector<FinderTag> tags) { m_tags = std::move(tags); }
    const std::string& description() const { return m_description; }

    // The label colour of the first tag; nothing for an empty group.
    std::optional<platform::Color> defaultColor() const;
    // The colours of the tags that have one, in tag order, repeats kept.
    std::vector<TagColor> tagColors() const;

    bool operator==(const FinderTagGroup&) const = default;
    std::size_t hash() const;

    // Keys "tags" and "description".
    void encode(platform::Encoder& encoder) const;
    static FinderTagGroup decode(const platform::Decoder& decoder);

private:
    FinderTagGroup(std::vector<FinderTag> tags, std::string description)
        : m_tags(std::move(tags))
        , m_description(std::move(description))
    {
    }

    std::vector<FinderTag> m_tags;
    std::string m_description;
};

inline std::ostream& operator<<(std::ostream& stream, const FinderTagGroup& group)
{
    return stream << group.description();
}

} // namespace QRVKUtils

template <> struct std::hash<QRVKUtils::FinderTag> {
    std::size_t operator()(const QRVKUtils::FinderTag& tag) const { return tag.hash(); }
};
template <> struct std::hash<QRVKUtils::FinderTagGroup> {
    std::size_t operator()(const QRVKUtils::FinderTagGroup& group) const { return group.hash(); }
};
