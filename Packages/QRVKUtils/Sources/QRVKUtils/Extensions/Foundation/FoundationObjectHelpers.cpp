/*
 * Thin wrappers over the platform file manager, plus rounding and small conversions. Each file
 * query catches platform::Error and turns it into nothing or false, so callers never see an
 * exception from these helpers.
 */
#include "QRVKUtils/Extensions/Foundation/FoundationObjectHelpers.hpp"

#include "QRVKUtils/Logging/Log.hpp"

namespace QRVKUtils {

std::optional<platform::Date> modificationDateForFileAtPath(
    const platform::FileManager& manager, const std::string& path)
{
    // attributesOfItem throws when the item cannot be read, and the catch turns that into nothing.
    // A readable item with no recorded date already gives nothing through the optional field.
    try {
        return manager.attributesOfItem(path).modificationDate;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

std::optional<platform::Date> creationDateForFileAtPath(const platform::FileManager& manager, const std::string& path)
{
    try {
        return manager.attributesOfItem(path).creationDate;
    } catch (const platform::Error&) {
        return std::nullopt;
    }
}

bool isInTrash(const platform::FileManager& manager, const platform::Url& url)
{
    try {
        // Only a "contains" relationship counts. A missing item makes trashRelationship throw,
        // which gives false below.
        return manager.trashRelationship(url) == platform::URLRelationship::contains;
    } catch (const platform::Error&) {
        return false;
    }
}

double rounded(double value, FloatingPointRoundingRule rule)
{
    switch (rule) {
    case FloatingPointRoundingRule::toNearestOrAwayFromZero:
        return std::round(value);
    // Halfway cases go to the even neighbour: 2.5 has floor 2 and difference 0.5, and the floor is
    // even, so 2; 3.5 gives 4; -2.5 has floor -3, which is odd, so -2.
    case FloatingPointRoundingRule::toNearestOrEven: {
        double floor = std::floor(value);
        double difference = value - floor;
        if (difference > 0.5)
            return floor + 1;
        if (difference < 0.5)
            return floor;
        return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
    }
    case FloatingPointRoundingRule::up:
        return std::ceil(value);
    case FloatingPointRoundingRule::down:
        return std::floor(value);
    case FloatingPointRoundingRule::towardZero:
        return std::trunc(value);
    case FloatingPointRoundingRule::awayFromZero:
        // Floor for negatives and ceiling otherwise both move away from zero: -1.2 gives -2 and
        // 1.2 gives 2.
        return value < 0 ? std::floor(value) : std::ceil(value);
    }
    // Reached only for a rule value outside the enumerators, and the value comes back unrounded.
    return value;
}

std::optional<platform::ValueDictionary> keyValueDictionary(const platform::Value& value)
{
    if (auto dictionary = value.dictionaryValue())
        return *dictionary;
    Log::error("Failed to convert keys to string");
    return std::nullopt;
}

platform::Error error(const platform::Exception& exception)
{
    // An exception without user information still gets an empty dictionary.
    return platform::Error("com.quorvane.exception", 1, exception.userInfo().value_or(platform::ValueDictionary {}));
}

std::optional<platform::AttributedString> attributedString(const std::string& htmlString)
{
    return platform::attributedStringFromHTML(htmlString);
}

std::string rectEdgeName(int edge)
{
    switch (edge) {
    case 0:
        return "minX";
    case 1:
        return "minY";
    case 2:
        return "maxX";
    case 3:
        return "maxY";
    default:
        return std::to_string(edge);
    }
}

} // namespace QRVKUtils
