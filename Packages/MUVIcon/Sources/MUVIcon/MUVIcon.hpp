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

// Connection status of the main application.
const ImagePtr& statusAvailable();
const ImagePtr& statusNone();

// The two-state switch, 28 × 16: off, and on in the product's yellow or in green.
const ImagePtr& switchEnableOff();
const ImagePtr& switchEnableOn();
const ImagePtr& switchEnableOnGreen();

} // namespace MUVIcon
