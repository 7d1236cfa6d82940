#pragma once

#include "Platform/Graphics/CGImage.hpp"

// Catalogue members as bitmaps for layer-drawn widgets, each rendered once at its image's own size
// on its first read and kept; empty when the member is empty. Members may be read from any thread.
namespace MUVIcon::CGIcon {

const platform::CGImageRef& muvSounds();
const platform::CGImageRef& application();
const platform::CGImageRef& element();
const platform::CGImageRef& export_();
const platform::CGImageRef& frameio();
const platform::CGImageRef& soundpacks();
const platform::CGImageRef& stockMedia();
const platform::CGImageRef& syncMarker();
const platform::CGImageRef& video();

} // namespace MUVIcon::CGIcon
