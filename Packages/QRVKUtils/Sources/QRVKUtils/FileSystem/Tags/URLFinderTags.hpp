#pragma once

#include "QRVKUtils/FileSystem/Tags/FinderTag.hpp"
#include "QRVKUtils/FileSystem/Tags/TagColor.hpp"

#include "Platform/Foundation/Url.hpp"
#include "Platform/Foundation/Value.hpp"

#include <string>
#include <vector>

// Finder tags of files: one extended attribute holding a property list, an array of strings.
// A colour is stored as its element ("Red\n6", "" for none), a label as itself. Reading accepts
// any property-list format and gives empty lists on every failure; writing stores a binary
// property list and reports the failure.
namespace QRVKUtils {

// The attribute's name; stored as "user.com.apple.metadata:_kMDItemUserTags" on Linux.
inline constexpr const char* finderTagsAttributeName = "com.apple.metadata:_kMDItemUserTags";

// Binary property lists of tag lists.
platform::Data propertyListData(const std::vector<std::string>& tagNames);
platform::Data propertyListData(const std::vector<TagColor>& tagColors);

std::vector<std::string> tagNames(const platform::Url& url);
// The stored strings that are colour elements, as colours.
std::vector<TagColor> tagColors(const platform::Url& url);
// One tag per stored string: a colour element gives the colour and its name, anything else a
// tag of no colour labelled with the whole string.
std::vector<FinderTag> finderTags(const platform::Url& url);

void setTagNames(const platform::Url& url, const std::vector<std::string>& tagNames);
void setTagColors(const platform::Url& url, const std::vector<TagColor>& tagColors);
// Stores an empty list; the attribute stays.
void removeAllTags(const platform::Url& url);

// Each URL in turn; the first failure stops the loop and is thrown.
void setTagNames(const std::vector<platform::Url>& urls, const std::vector<std::string>& tagNames);
void setTagColors(const std::vector<platform::Url>& urls, const std::vector<TagColor>& tagColors);

} // namespace QRVKUtils
