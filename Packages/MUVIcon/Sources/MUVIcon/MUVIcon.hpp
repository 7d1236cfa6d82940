#pragma once

#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/Image.hpp"

#include <memory>
#include <string>

// The product's images by name. Each member is made on its first read, from the catalogue's
// resource bundle "MUVIcon_MUVIcon.bundle" by a fixed resource name (or from the system, for a few
// system images), and the same image is handed out for the rest of the process; a member whose
// resource is missing stays empty. Members may be read from any thread.
//
// Sizes of the images, in points, by kind:
// - small 16 × 16: small action buttons, menu marks, the window toolbar, connection status and
//   every "_16x16" resource;
// - stepper 20 × 12: the halves of a stepper;
// - regular 24 × 24: transport controls, the panel's buttons, library navigation;
// - large 32 × 32: the logo, the panel's drag-out items and service marks;
// - medium 20 × 20: the import-content and library buttons;
// - icon 64 × 64: application, document and folder icons;
// - the panel's background 400 × 240.
namespace MUVIcon {

using ImagePtr = std::shared_ptr<platform::Image>;

// The bundle's image for a resource name (no extension); asks the bundle on every call and
// keeps nothing. Empty for an empty or unknown name.
ImagePtr image(const std::string& named);

// The picture at the image's own size, one pixel per point.
platform::CGImageRef cgImage(const platform::Image& image);
// An image whose size in points is the bitmap's size in pixels.
ImagePtr nsImage(const platform::CGImageRef& image);

// Members of the catalogue itself (regular unless their resource names a size; the switches 32 × 18,
// the splash background 480 × 300, the timeline position handle 12 × 16, the audio unit and Core
// Audio pictures 128 × 128). statusAvailable and statusNone are the main application's connection
// status; the system's status images of the same names are in macOS.
const ImagePtr& captureFrameActive();
const ImagePtr& audioSimilar();
const ImagePtr& audioSimilarActive();
const ImagePtr& captureFrame();
const ImagePtr& exportContent();
const ImagePtr& exportContentDown();
const ImagePtr& importVideo();
const ImagePtr& importVideoDown();
const ImagePtr& miscAudio();
const ImagePtr& miscAudioDown();
const ImagePtr& presetSettings();
const ImagePtr& presetSettingsDown();
const ImagePtr& statusAvailable();
const ImagePtr& statusNone();
const ImagePtr& statusPartiallyAvailable();
const ImagePtr& webViewZoom();
const ImagePtr& switchEnableOn();
const ImagePtr& switchEnableOnGreen();
const ImagePtr& switchEnableOff();
const ImagePtr& defaultLibrary();
const ImagePtr& libraryItemStatusActive();
const ImagePtr& libraryPlus();
const ImagePtr& replaceDark();
const ImagePtr& searchMenu();
const ImagePtr& searchMenuDown();
const ImagePtr& importContent();
const ImagePtr& importContentDown();
const ImagePtr& library();
const ImagePtr& libraryDown();
const ImagePtr& triggersKeyboard();
const ImagePtr& triggersKeyboardDown();
const ImagePtr& triggersMidi();
const ImagePtr& triggersMidiDown();
const ImagePtr& muvSplashBackground();
const ImagePtr& audioUnit();
const ImagePtr& audioUnit_32();
// The same image as FileType::muvAudio.
const ImagePtr& audioWaveform();
const ImagePtr& coreAudio();
const ImagePtr& finder32();
const ImagePtr& global();
const ImagePtr& globalActive();
const ImagePtr& grid32();
const ImagePtr& lock();
const ImagePtr& microphone_32();
const ImagePtr& pencil();
const ImagePtr& pencil_16();
const ImagePtr& replace_32();
const ImagePtr& timelinePositionViewHandle();
const ImagePtr& timeStretch();
const ImagePtr& trash_16();
const ImagePtr& video();

} // namespace MUVIcon
