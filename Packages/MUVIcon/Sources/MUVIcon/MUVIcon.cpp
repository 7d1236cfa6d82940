/*
 * Resolves the catalogue's resource bundle folder once, from a root path that can be replaced
 * before first use, and loads named images from it. The free image function and the catalogue's
 * accessors go through bundleImage, which goes through bundle, so the first image load fixes the
 * folder for the rest of the process. Also converts between platform images and CGImage
 * references, and aliases audioWaveform to the audio document image.
 */
#include "MUVIcon/MUVIcon.hpp"

#include "MUVIcon/Detail/CatalogueBundle.hpp"
#include "MUVIcon/FileType.hpp"

#include "Platform/Graphics/ResourceBundle.hpp"

#include <mutex>

namespace MUVIcon {

namespace Detail {

    namespace {

        // Holds the root passed to the bundle lookup, starting from MUV_RESOURCE_ROOT; it returns
        // a reference so setCodeResourceRoot can overwrite it.
        std::filesystem::path& codeResourceRoot()
        {
            static std::filesystem::path root = MUV_RESOURCE_ROOT;
            return root;
        }

    } // namespace

    // Takes effect only when called before the first call to bundle, which keeps the folder it
    // resolves from this root and never reads the root again.
    void setCodeResourceRoot(std::filesystem::path root)
    {
        codeResourceRoot() = std::move(root);
    }

    const std::filesystem::path& bundle()
    {
        // Initialised on the first call, with the root as it stands then; later root changes are
        // ignored. The language runs this initialiser once even when threads call bundle together.
        static const std::filesystem::path folder = platform::ResourceBundle::require("MUVIcon", codeResourceRoot());
        return folder;
    }

    ImagePtr bundleImage(const std::string& resource)
    {
        // Nothing is kept here; each call asks the platform bundle anew with the resolved folder.
        return platform::ResourceBundle::image(bundle(), resource);
    }

} // namespace Detail

ImagePtr image(const std::string& named)
{
    return Detail::bundleImage(named);
}

platform::CGImageRef cgImage(const platform::Image& image)
{
    // Proposes a rect at the origin with the image's size in points, so a 24 × 24 image gives {0,
    // 0, 24, 24}.
    const platform::Size size = image.size();
    return image.CGImageForProposedRect(platform::Rect { 0, 0, size.width, size.height });
}

ImagePtr nsImage(const platform::CGImageRef& image)
{
    return platform::Image::withCGImage(image);
}

// From here each line defines one catalogue accessor for the bundle resource named beside it.
MUVICON_BUNDLE_IMAGE(captureFrameActive, "capture-frame-active")
MUVICON_BUNDLE_IMAGE(audioSimilar, "audio-similar")
MUVICON_BUNDLE_IMAGE(audioSimilarActive, "audio-similar-active")
MUVICON_BUNDLE_IMAGE(captureFrame, "capture-frame")
MUVICON_BUNDLE_IMAGE(exportContent, "ExportContent")
MUVICON_BUNDLE_IMAGE(exportContentDown, "ExportContentDown")
MUVICON_BUNDLE_IMAGE(importVideo, "import_video")
MUVICON_BUNDLE_IMAGE(importVideoDown, "import_video_active")
MUVICON_BUNDLE_IMAGE(miscAudio, "trigger-audio")
MUVICON_BUNDLE_IMAGE(miscAudioDown, "trigger-audio-active")
MUVICON_BUNDLE_IMAGE(presetSettings, "preset-settings")
MUVICON_BUNDLE_IMAGE(presetSettingsDown, "preset-settings-active")
MUVICON_BUNDLE_IMAGE(statusAvailable, "Connection_Status_On")
MUVICON_BUNDLE_IMAGE(statusNone, "Connection_Status_Off")
MUVICON_BUNDLE_IMAGE(statusPartiallyAvailable, "Connection_Status_Yellow")
MUVICON_BUNDLE_IMAGE(webViewZoom, "zoom_icon")
MUVICON_BUNDLE_IMAGE(switchEnableOn, "toggle-on-yellow")
MUVICON_BUNDLE_IMAGE(switchEnableOnGreen, "toggle-on-green")
MUVICON_BUNDLE_IMAGE(switchEnableOff, "toggle-off")
MUVICON_BUNDLE_IMAGE(defaultLibrary, "default-library")
MUVICON_BUNDLE_IMAGE(libraryItemStatusActive, "library-item-status-active")
MUVICON_BUNDLE_IMAGE(libraryPlus, "add-library")
MUVICON_BUNDLE_IMAGE(replaceDark, "replace-dark")
MUVICON_BUNDLE_IMAGE(searchMenu, "search-options")
MUVICON_BUNDLE_IMAGE(searchMenuDown, "search-options-active")
MUVICON_BUNDLE_IMAGE(importContent, "ImportContent_20x20")
MUVICON_BUNDLE_IMAGE(importContentDown, "ImportContentDown_20x20")
MUVICON_BUNDLE_IMAGE(library, "FileManager_20x20")
MUVICON_BUNDLE_IMAGE(libraryDown, "FileManagerDown_20x20")
MUVICON_BUNDLE_IMAGE(triggersKeyboard, "trigger-keyboard")
MUVICON_BUNDLE_IMAGE(triggersKeyboardDown, "trigger-keyboard-active")
MUVICON_BUNDLE_IMAGE(triggersMidi, "trigger-midi")
MUVICON_BUNDLE_IMAGE(triggersMidiDown, "trigger-midi-active")
MUVICON_BUNDLE_IMAGE(muvSplashBackground, "SplashWindowBackground_1x")
MUVICON_BUNDLE_IMAGE(audioUnit, "AudioUnit_128x128")
MUVICON_BUNDLE_IMAGE(audioUnit_32, "AudioUnitIcon_32")
const ImagePtr& audioWaveform()
{
    // Returns FileType's own pointer, so the waveform and the audio document icon are one object.
    return FileType::muvAudio();
}
MUVICON_BUNDLE_IMAGE(coreAudio, "CoreAudio_128x128")
MUVICON_BUNDLE_IMAGE(finder32, "FinderIcon_32x32")
MUVICON_BUNDLE_IMAGE(global, "global")
MUVICON_BUNDLE_IMAGE(globalActive, "global-active")
MUVICON_BUNDLE_IMAGE(grid32, "Grid_32x32")
MUVICON_BUNDLE_IMAGE(lock, "Lock")
MUVICON_BUNDLE_IMAGE(microphone_32, "MicrophoneIcon_32x32")
MUVICON_BUNDLE_IMAGE(pencil, "PencilIcon")
MUVICON_BUNDLE_IMAGE(pencil_16, "PencilIcon_16x16")
MUVICON_BUNDLE_IMAGE(replace_32, "Button_Replace")
MUVICON_BUNDLE_IMAGE(timelinePositionViewHandle, "TimelinePositionViewHandle")
MUVICON_BUNDLE_IMAGE(timeStretch, "TimeStretchIcon")
MUVICON_BUNDLE_IMAGE(trash_16, "TrashIcon_16x16")
MUVICON_BUNDLE_IMAGE(video, "VideoIcon_32x32")

} // namespace MUVIcon
