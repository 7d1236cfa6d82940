#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/Foundation/XMLElementModel.hpp"
#include "Platform/Graphics/Geometry.hpp"
#include "Platform/Media/AudioComponentDescription.hpp"

#include <optional>
#include <string>

namespace QRVKUtils {

// One effect instance: which audio unit (by uid), where it sits, its flags, name, frame, preset
// and full state. Two descriptions are the same effect when their uids match.
struct AudioEffectDescription {
    std::optional<std::string> uid;
    std::optional<int> index;
    bool isBypassed = false;
    bool isVisible = false;
    std::optional<std::string> name;
    std::optional<platform::Rect> frame;
    std::optional<std::string> presetID;
    std::optional<platform::ValueDictionary> fullStateDictionary;

    AudioEffectDescription() = default;
    // The full state is read from `fullStatePlist`; a state that does not convert is left absent.
    AudioEffectDescription(std::optional<std::string> uid, std::optional<int> index, bool isBypassed, bool isVisible,
        std::optional<std::string> name, std::optional<platform::Rect> frame,
        const std::optional<platform::XMLElementModel>& fullStatePlist);

    // Replaces the full state with the one in `fullState`; absent when it does not convert.
    void parse(const platform::XMLElementModel& fullState);
    // The full state as the root element of an XML property list; absent without a state or when
    // the state holds values a property list cannot.
    std::optional<platform::XMLElementModel> fullStatePlist() const;
    // The audio unit named by `uid`, when it parses.
    std::optional<platform::AudioComponentDescription> componentDescription() const;

    bool operator==(const AudioEffectDescription& other) const { return uid == other.uid; }
};

} // namespace QRVKUtils
