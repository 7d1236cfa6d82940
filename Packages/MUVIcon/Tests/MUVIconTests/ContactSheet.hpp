#pragma once

#include "Platform/Graphics/Image.hpp"

#include <filesystem>
#include <string>
#include <vector>

// Draws labelled images in a grid on the panel's dark ground and writes the sheet as a PNG, so a
// person can look at a whole set of artwork at once.
struct ContactSheetItem {
    std::string label;
    std::shared_ptr<platform::Image> image;
};

// Returns whether the file was written.
bool writeContactSheet(const std::vector<ContactSheetItem>& items, const std::filesystem::path& file);
