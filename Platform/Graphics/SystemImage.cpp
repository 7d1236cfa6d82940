/*
 * Maps a fixed set of Image name constants to inline SVG documents and turns the one asked for
 * into an Image. The table is built once, on first use, as a function-local static, and its
 * string_views point at string literals, so they stay valid for the whole program. systemImage
 * looks the name up, copies that SVG text into Data, decodes it with Image::withData and marks the
 * result a template when the name ends in "Template". Every call decodes again, so two calls never
 * share an Image.
 */
#include "Platform/Graphics/SystemImage.hpp"

#include "Platform/Graphics/Image.hpp"

#include <map>
#include <string_view>

namespace platform {

namespace {

    // Line drawings in the dark appearance's label colour; a template's colour only matters where
    // nothing tints it.
    const std::map<std::string_view, std::string_view>& drawings()
    {
        // Each entry is a whole SVG document, 16 by 16 with a 24-unit viewBox, split into raw
        // literals that concatenate into one string. The keys are Image's name constants, and
        // their spelling decides both the lookup and the template flag. A key given twice keeps
        // only its first entry, because the map's list constructor does not overwrite.
        static const std::map<std::string_view, std::string_view> table {
            { Image::stopProgressFreestandingTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="9" fill="#D4D4DB"/>)"
                R"(<path d="M8.5 8.5 L15.5 15.5 M15.5 8.5 L8.5 15.5" stroke="#161616" stroke-width="2.2")"
                R"( stroke-linecap="round"/></svg>)" },
            { Image::touchBarDownloadTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<g fill="none" stroke="#D4D4DB" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"><path d="M12 4 V15 M7.5 10.5 L12 15 L16.5 10.5 M5 19 H19"/></g></svg>)" },
            { Image::folderName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<path d="M3 6 H9 L11 8 H21 V19 H3 Z" fill="#5DA9E9" stroke="#3D89C9" stroke-width="1"/><path d="M3 10 H21" stroke="#8CC4F2" stroke-width="1"/></svg>)" },
            { Image::listViewTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<g fill="none" stroke="#D4D4DB" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"><path d="M8 7 H20 M8 12 H20 M8 17 H20 M4 7 H4.5 M4 12 H4.5 M4 17 H4.5"/></g></svg>)" },
            { Image::touchBarPauseTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<path d="M7 5 H10 V19 H7 Z M14 5 H17 V19 H14 Z" fill="#D4D4DB"/></svg>)" },
            { Image::touchBarPlayTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<path d="M7 4.5 L19 12 L7 19.5 Z" fill="#D4D4DB"/></svg>)" },
            { Image::smartBadgeTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<g fill="none" stroke="#D4D4DB" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"><circle cx="12" cy="12" r="8"/><path d="M12 8 L13.2 10.8 L16 12 L13.2 13.2 L12 16 L10.8 13.2 L8 12 L10.8 10.8 Z"/></g></svg>)" },
            { Image::statusAvailableName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="7" fill="#34C759" stroke="#248A3D" stroke-width="1"/></svg>)" },
            { Image::statusNoneName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="7" fill="none" stroke="#8E8E93" stroke-width="1.5"/></svg>)" },
            { Image::statusPartiallyAvailableName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="7" fill="#FFCC00" stroke="#C79A00" stroke-width="1"/></svg>)" },
            { Image::statusUnavailableName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="7" fill="#FF3B30" stroke="#C4271E" stroke-width="1"/></svg>)" },
            { Image::trashEmptyName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<g fill="none" stroke="#D4D4DB" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"><path d="M4 7 H20 M9 7 V4.5 H15 V7 M6 7 L7 20 H17 L18 7"/></g></svg>)" },
            { Image::trashFullName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<g fill="none" stroke="#D4D4DB" stroke-width="1.5" stroke-linecap="round" stroke-linejoin="round"><path d="M4 7 H20 M9 7 V4.5 H15 V7 M6 7 L7 20 H17 L18 7"/><path d="M8.5 11 L15.5 16 M15.5 11 L8.5 16 M12 10 V17"/></g></svg>)" },
            { Image::userGuestName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="10" fill="#8E8E93"/><circle cx="12" cy="9.5" r="3.5" fill="#E5E5EA"/><path d="M5.5 18.5 C7 14.5 17 14.5 18.5 18.5" fill="#E5E5EA"/></svg>)" },
        };
        // Handing back a reference to the static avoids copying the map on each lookup.
        return table;
    }

} // namespace

std::shared_ptr<Image> systemImage(const std::string& name)
{
    // The std::string converts to a string_view for the lookup, so the name is not copied.
    const auto it = drawings().find(name);
    // An unknown name returns before anything is decoded.
    if (it == drawings().end())
        return nullptr;
    // The bytes are the SVG text alone, with no terminating null.
    const Data data(it->second.begin(), it->second.end());
    auto image = Image::withData(data);
    // A failed decode gives nullptr, which is returned as it is; only a decoded image can be
    // marked. The suffix test is case-sensitive and looks at the whole name.
    if (image && name.ends_with("Template"))
        image->setTemplate(true);
    return image;
}

} // namespace platform
