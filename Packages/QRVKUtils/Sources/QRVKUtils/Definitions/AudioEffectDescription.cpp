/*
 * Keeps an effect's full state as a value dictionary and converts it to and from an XML property
 * list element. Any std::exception thrown by a conversion becomes an absent state instead of
 * escaping. The audio component is derived from uid each time it is asked for.
 */
#include "QRVKUtils/Definitions/AudioEffectDescription.hpp"

#include "QRVKUtils/Extensions/AVFoundation/AudioComponentDescriptionExtensions.hpp"
#include "QRVKUtils/Extensions/Foundation/PlistUtilities.hpp"

namespace QRVKUtils {

namespace {

    // Shared by the constructor and parse, so both treat a failed conversion the same way.
    std::optional<platform::ValueDictionary> dictionaryFrom(const platform::XMLElementModel& element)
    {
        try {
            return PlistUtilities::plistToDictionary(element);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }

} // namespace

AudioEffectDescription::AudioEffectDescription(std::optional<std::string> uid, std::optional<int> index,
    bool isBypassed, bool isVisible, std::optional<std::string> name, std::optional<platform::Rect> frame,
    const std::optional<platform::XMLElementModel>& fullStatePlist)
    : uid(std::move(uid))
    , index(index)
    , isBypassed(isBypassed)
    , isVisible(isVisible)
    , name(std::move(name))
    , frame(frame)
{
    // Without a plist the state stays absent. presetID is never set by this constructor.
    if (fullStatePlist)
        fullStateDictionary = dictionaryFrom(*fullStatePlist);
}

void AudioEffectDescription::parse(const platform::XMLElementModel& fullState)
{
    // A failed conversion clears any earlier state instead of keeping it.
    fullStateDictionary = dictionaryFrom(fullState);
}

std::optional<platform::XMLElementModel> AudioEffectDescription::fullStatePlist() const
{
    if (!fullStateDictionary)
        return std::nullopt;
    try {
        return PlistUtilities::dictionaryToPlist(*fullStateDictionary).rootElement();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<platform::AudioComponentDescription> AudioEffectDescription::componentDescription() const
{
    // No uid gives no component; otherwise the result is whatever audioComponentDescription
    // returns for the uid.
    if (!uid)
        return std::nullopt;
    return audioComponentDescription(*uid);
}

} // namespace QRVKUtils
