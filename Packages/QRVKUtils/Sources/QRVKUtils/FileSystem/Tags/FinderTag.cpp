/*
 * Turns tags into values that can be compared, hashed and coded. A group's description is built
 * from its tags: each label is brought to composed form, the labels are sorted on that form, and
 * the original labels are joined. Both hash functions feed their fields through one
 * order-sensitive mixer. Groups read from a file come through finderTags, while a decoded group
 * takes its stored description instead of rebuilding it.
 */
#include "QRVKUtils/FileSystem/Tags/FinderTag.hpp"

#include "QRVKUtils/FileSystem/Tags/URLFinderTags.hpp"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <functional>

namespace QRVKUtils {

namespace {

    // Mixes one value into the running seed; the result depends on the order of calls, so swapping
    // two tags changes a group's hash.
    void combine(std::size_t& seed, std::size_t value)
    {
        seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
    }

    // Canonical composition, so that texts compare by the characters they show; UTF-8 bytes then
    // order as code points do.
    std::string composed(const std::string& text)
    {
        // On any ICU failure the text comes back unchanged, so that label still sorts, just by its
        // raw bytes.
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
        if (U_FAILURE(status))
            return text;
        auto normalized = nfc->normalize(icu::UnicodeString::fromUTF8(text), status);
        if (U_FAILURE(status))
            return text;
        std::string out;
        normalized.toUTF8String(out);
        return out;
    }

    std::string describe(const std::vector<FinderTag>& tags)
    {
        std::vector<std::pair<std::string, std::string>> labels; // (composed, original)
        for (const auto& tag : tags)
            labels.emplace_back(composed(tag.label), tag.label);
        // Sorts on the composed key but outputs the original text; the sort is stable, so labels
        // that compose alike stay in tag order. Example: "b", "a", "A" give "A, a, b", since byte
        // order puts capitals first.
        std::stable_sort(labels.begin(), labels.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string text;
        for (std::size_t i = 0; i < labels.size(); ++i)
            text += (i ? ", " : "") + labels[i].second;
        return text;
    }

} // namespace

// Hashes exactly the two fields the defaulted == compares, so equal tags hash alike.
std::size_t FinderTag::hash() const
{
    std::size_t seed = 0;
    combine(seed, std::hash<int>()(rawValue(tagColor)));
    combine(seed, std::hash<std::string>()(label));
    return seed;
}

void FinderTag::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("tagColor", tagColor);
    container.encode("label", label);
}

FinderTag FinderTag::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    // Numbers outside 0 to 7 make decodeTagColor fail, so a decoded tag holds one of the eight
    // cases.
    auto color = decodeTagColor(container.decoder("tagColor"));
    return { color, container.decode<std::string>("label") };
}

FinderTagGroup::FinderTagGroup(std::vector<FinderTag> tags)
    : m_tags(std::move(tags))
    , m_description(describe(m_tags))
{
}

FinderTagGroup::FinderTagGroup(const platform::Url& url)
    : FinderTagGroup(finderTags(url))
{
}

std::optional<platform::Color> FinderTagGroup::defaultColor() const
{
    if (m_tags.empty())
        return std::nullopt;
    // A label-only tag has colour none, which the label table maps to its own no-fill entry, so
    // such a group still gives a colour.
    return nsColor(m_tags.front().tagColor);
}

std::vector<TagColor> FinderTagGroup::tagColors() const
{
    std::vector<TagColor> colors;
    for (const auto& tag : m_tags) {
        if (tag.tagColor != TagColor::none)
            colors.push_back(tag.tagColor);
    }
    return colors;
}

std::size_t FinderTagGroup::hash() const
{
    std::size_t seed = 0;
    // The count goes in first and the description last, so every field == compares is covered,
    // including a description that setTags left unchanged.
    combine(seed, m_tags.size());
    for (const auto& tag : m_tags) {
        combine(seed, std::hash<int>()(rawValue(tag.tagColor)));
        combine(seed, std::hash<std::string>()(tag.label));
    }
    combine(seed, std::hash<std::string>()(m_description));
    return seed;
}

void FinderTagGroup::encode(platform::Encoder& encoder) const
{
    auto container = encoder.container();
    container.encode("tags", m_tags);
    container.encode("description", m_description);
}

FinderTagGroup FinderTagGroup::decode(const platform::Decoder& decoder)
{
    auto container = decoder.container();
    auto tags = container.decode<std::vector<FinderTag>>("tags");
    // Uses the private constructor, so the stored description is kept as it is rather than rebuilt
    // from the decoded tags.
    return FinderTagGroup(std::move(tags), container.decode<std::string>("description"));
}

} // namespace QRVKUtils
