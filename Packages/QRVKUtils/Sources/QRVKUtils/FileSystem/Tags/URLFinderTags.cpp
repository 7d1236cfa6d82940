/*
 * Reads and writes a file's tags as one string array in an extended attribute. Every reader goes
 * through storedStrings and then reads each string as either a colour element or a plain label.
 * Every writer turns its input into strings and goes through setTagNames, which writes a binary
 * property list. Colours round-trip through dataElement and tagColorFromLabel.
 */
#include "QRVKUtils/FileSystem/Tags/URLFinderTags.hpp"

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/ExtendedAttributes.hpp"
#include "Platform/Foundation/PropertyList.hpp"

namespace QRVKUtils {

namespace {

    // The attribute is file data from anywhere: read at most the kernel's attribute size and keep
    // only a list of strings.
    std::vector<std::string> storedStrings(const platform::Url& url)
    {
        try {
            auto data = platform::ExtendedAttributes::value(url.path(), finderTagsAttributeName);
            auto value = platform::PropertyList::read(data);
            // A non-array value, like a non-string element below, gives an empty list rather than
            // a partial one, so one bad element drops every tag.
            if (!value.isArray())
                return {};
            std::vector<std::string> strings;
            for (const auto& element : *value.arrayValue()) {
                if (!element.isString())
                    return {};
                strings.push_back(*element.stringValue());
            }
            return strings;
        } catch (const std::exception&) {
            return {};
        }
    }

    std::vector<std::string> elements(const std::vector<TagColor>& colors)
    {
        std::vector<std::string> strings;
        for (auto color : colors)
            strings.push_back(dataElement(color));
        return strings;
    }

} // namespace

platform::Data propertyListData(const std::vector<std::string>& tagNames)
{
    platform::ValueArray array;
    for (const auto& name : tagNames)
        array.emplace_back(name);
    return platform::PropertyList::write(platform::Value(std::move(array)), platform::PropertyList::Format::binary);
}

platform::Data propertyListData(const std::vector<TagColor>& tagColors)
{
    return propertyListData(elements(tagColors));
}

std::vector<std::string> tagNames(const platform::Url& url)
{
    return storedStrings(url);
}

std::vector<TagColor> tagColors(const platform::Url& url)
{
    std::vector<TagColor> colors;
    for (const auto& string : storedStrings(url)) {
        // The empty element maps to none, so unlike FinderTagGroup::tagColors this list can
        // contain none; plain labels are dropped.
        if (auto color = tagColorFromLabel(string))
            colors.push_back(*color);
    }
    return colors;
}

std::vector<FinderTag> finderTags(const platform::Url& url)
{
    std::vector<FinderTag> tags;
    for (const auto& string : storedStrings(url)) {
        // Example: "Red\n6", "Work" and "" give (red, "Red"), (none, "Work") and (none, "None").
        if (auto color = tagColorFromLabel(string))
            tags.push_back(FinderTag::withTagColor(*color));
        else
            tags.push_back(FinderTag::withLabel(string));
    }
    return tags;
}

void setTagNames(const platform::Url& url, const std::vector<std::string>& tagNames)
{
    auto data = propertyListData(tagNames);
    // Nothing catches here, so a write failure reaches the caller.
    platform::ExtendedAttributes::setValue(url.path(), finderTagsAttributeName, data);
}

void setTagColors(const platform::Url& url, const std::vector<TagColor>& tagColors)
{
    setTagNames(url, elements(tagColors));
}

void removeAllTags(const platform::Url& url)
{
    setTagNames(url, std::vector<std::string> {});
}

void setTagNames(const std::vector<platform::Url>& urls, const std::vector<std::string>& tagNames)
{
    // Files before a failing one keep their new tags; nothing is undone.
    for (const auto& url : urls)
        setTagNames(url, tagNames);
}

void setTagColors(const std::vector<platform::Url>& urls, const std::vector<TagColor>& tagColors)
{
    for (const auto& url : urls)
        setTagColors(url, tagColors);
}

} // namespace QRVKUtils
