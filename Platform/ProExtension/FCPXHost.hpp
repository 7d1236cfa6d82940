#pragma once

#include "Platform/ProExtension/FCPXTimeline.hpp"

#include <memory>
#include <string>

namespace platform {

// The video editor as an extension sees it: its identity and its open timeline.
class FCPXHost {
public:
    static std::shared_ptr<FCPXHost> make(std::shared_ptr<FCPXTimeline> timeline = FCPXTimeline::make());

    // The open timeline, or nothing when none is open.
    std::shared_ptr<FCPXTimeline> timeline() const;
    void setTimeline(std::shared_ptr<FCPXTimeline> timeline);

    std::string name() const { return "Final Cut Pro"; }
    std::string bundleIdentifier() const { return "com.apple.FinalCut"; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<FCPXTimeline> m_timeline;
};

// The host of this extension process; made on first use. Tests may install their own (or none).
std::shared_ptr<FCPXHost> ProExtensionHostSingleton();
void setProExtensionHostSingleton(std::shared_ptr<FCPXHost> host);

} // namespace platform
