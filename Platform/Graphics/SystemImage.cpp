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
        static const std::map<std::string_view, std::string_view> table {
            { Image::stopProgressFreestandingTemplateName,
                R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 24 24">)"
                R"(<circle cx="12" cy="12" r="9" fill="#D4D4DB"/>)"
                R"(<path d="M8.5 8.5 L15.5 15.5 M15.5 8.5 L8.5 15.5" stroke="#161616" stroke-width="2.2")"
                R"( stroke-linecap="round"/></svg>)" },
        };
        return table;
    }

} // namespace

std::shared_ptr<Image> systemImage(const std::string& name)
{
    const auto it = drawings().find(name);
    if (it == drawings().end())
        return nullptr;
    const Data data(it->second.begin(), it->second.end());
    auto image = Image::withData(data);
    if (image && name.ends_with("Template"))
        image->setTemplate(true);
    return image;
}

} // namespace platform
