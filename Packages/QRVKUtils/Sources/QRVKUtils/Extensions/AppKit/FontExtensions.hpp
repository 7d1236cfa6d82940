#pragma once

#include "Platform/Graphics/Font.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// The interface's shared fonts, each made once on first read, and text measuring in a font.
namespace QRVKUtils {

const std::shared_ptr<platform::Font>& miniSystemFont();
const std::shared_ptr<platform::Font>& miniBoldSystemFont();
const std::shared_ptr<platform::Font>& smallSystemFont();
const std::shared_ptr<platform::Font>& smallBoldSystemFont();
const std::shared_ptr<platform::Font>& regularSystemFont();
const std::shared_ptr<platform::Font>& regularBoldSystemFont();
const std::shared_ptr<platform::Font>& largeSystemFont();
const std::shared_ptr<platform::Font>& largeBoldSystemFont();
// The system font at 14 points.
const std::shared_ptr<platform::Font>& headerSystemFont();
// "Monaco" at the regular and small control sizes; nullptr when it is not installed.
const std::shared_ptr<platform::Font>& regularMonoSpacedFont();
const std::shared_ptr<platform::Font>& smallMonoSpacedFont();

// Height of the font's bounding rectangle, truncated to whole points.
double fontHeight(const platform::Font& font);
// The size the text takes in the font alone, unrounded.
platform::Size sizeFor(const platform::Font& font, const std::string& text);
// That width truncated to whole points.
double widthFor(const platform::Font& font, const std::string& text);
// Font files beyond this are not fonts anyone means to load, and are not read.
inline constexpr std::uintmax_t maximumFontFileSize = 64u * 1024 * 1024;
// A font of `size` from a font file, not installed for the system; nullptr with the error entry
// "Couldn't create font" when the file is missing, unreadable, larger than `maximumFontFileSize` or
// not a font.
std::shared_ptr<platform::Font> createFont(const std::filesystem::path& url, double size);

} // namespace QRVKUtils
