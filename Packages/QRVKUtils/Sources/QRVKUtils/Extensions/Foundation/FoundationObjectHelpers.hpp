#pragma once

#include "Platform/Foundation/Error.hpp"
#include "Platform/Foundation/Exception.hpp"
#include "Platform/Foundation/FileManager.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Graphics/StringDrawing.hpp"

#include <cmath>
#include <map>
#include <optional>
#include <string>

// Small helpers on platform types other than URLs and text.
namespace QRVKUtils {

// The item's modification or creation date (the final link not followed); nothing when the
// attributes cannot be read or the file system records no such date.
std::optional<platform::Date> modificationDateForFileAtPath(
    const platform::FileManager& manager, const std::string& path);
std::optional<platform::Date> creationDateForFileAtPath(const platform::FileManager& manager, const std::string& path);
// Whether the item lies inside a trash folder (home trash or its file system's); false for a
// missing item.
bool isInTrash(const platform::FileManager& manager, const platform::Url& url);

enum class FloatingPointRoundingRule { toNearestOrAwayFromZero, toNearestOrEven, up, down, towardZero, awayFromZero };

double rounded(double value, FloatingPointRoundingRule rule);

// `value` rounded to a multiple of `divisor` by `rule`; unchanged for a divisor of zero or less.
template <class T, class D> T round(T value, FloatingPointRoundingRule rule, D divisor)
{
    auto step = static_cast<T>(divisor);
    if (!(step > 0))
        return value;
    return static_cast<T>(rounded(static_cast<double>(value / step), rule)) * step;
}

// The dictionary of a dynamic value whose keys are all text; anything else gives nothing and
// logs "Failed to convert keys to string".
std::optional<platform::ValueDictionary> keyValueDictionary(const platform::Value& value);

// Sets every pair of each dictionary in turn; later dictionaries win.
template <class K, class V, class... Maps> void merge(std::map<K, V>& receiver, const Maps&... dictionaries)
{
    (
        [&] {
            for (const auto& [key, value] : dictionaries)
                receiver.insert_or_assign(key, value);
        }(),
        ...);
}

// An error of domain "com.quorvane.exception", code 1, carrying the exception's user
// information when it has some; name and reason are not carried over.
platform::Error error(const platform::Exception& exception);

// Text from HTML (Qt's importer; nothing it links to is fetched); nothing for text that is not UTF-8.
std::optional<platform::AttributedString> attributedString(const std::string& htmlString);

// Insets of one length on every edge.
constexpr platform::EdgeInsets equalEdgeInsets(double length)
{
    return { length, length, length, length };
}

// A rectangle at the origin.
inline platform::Rect rectWithSize(platform::Size size)
{
    return { { 0, 0 }, size };
}
inline platform::Rect rectWithSize(double width, double height)
{
    return rectWithSize(platform::Size { width, height });
}
inline platform::Rect rectWithSize(long long width, long long height)
{
    return rectWithSize(double(width), double(height));
}
inline platform::Rect rectWithSize(int width, int height)
{
    return rectWithSize(double(width), double(height));
}

// The middle of a size: half its width and half its height.
constexpr platform::Point centerPoint(platform::Size size)
{
    return { size.width * 0.5, size.height * 0.5 };
}

// "minX", "minY", "maxX", "maxY" for the edges 0 to 3, the number itself otherwise.
std::string rectEdgeName(int edge);

} // namespace QRVKUtils
