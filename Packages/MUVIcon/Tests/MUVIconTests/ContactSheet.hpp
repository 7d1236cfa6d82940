#pragma once

#include "Platform/Graphics/Image.hpp"
#include "Platform/Qt/Graphics/Bitmap.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// Draws labelled images in a grid on the panel's dark ground and writes the sheet as a PNG, so a
// person can look at a whole set of artwork at once.
struct ContactSheetItem {
    std::string label;
    std::shared_ptr<platform::Image> image;
};

// The sheet's geometry, in points at the top left (y down), drawn at `contactSheetScale` pixels per point.
constexpr int contactSheetColumns = 8;
constexpr double contactSheetScale = 2;
// The well in which item `index` is drawn.
platform::Rect contactSheetWell(std::size_t index);

// The sheet as written; nothing when the file could not be written.
std::optional<platform::qt::Bitmap> writeContactSheet(
    const std::vector<ContactSheetItem>& items, const std::filesystem::path& file);
