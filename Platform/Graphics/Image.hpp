#pragma once

#include "Platform/Foundation/Value.hpp"
#include "Platform/Graphics/CGImage.hpp"
#include "Platform/Graphics/GraphicsContext.hpp"
#include "Platform/Graphics/ImageRep.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// An image: a size in points and one or more representations, of which the best one for the
// pixels asked is drawn. A reference object; named images are shared by everyone who asks.
class Image : public std::enable_shared_from_this<Image> {
public:
    // The system's name of the application icon.
    static constexpr const char* applicationIconName = "NSApplicationIcon";
    // The system's name of the round stop button drawn without a bezel.
    static constexpr const char* stopProgressFreestandingTemplateName = "NSStopProgressFreestandingTemplate";
    // More of the system's named images.
    static constexpr const char* touchBarDownloadTemplateName = "NSTouchBarDownloadTemplate";
    static constexpr const char* folderName = "NSFolder";
    static constexpr const char* listViewTemplateName = "NSListViewTemplate";
    static constexpr const char* touchBarPauseTemplateName = "NSTouchBarPauseTemplate";
    static constexpr const char* touchBarPlayTemplateName = "NSTouchBarPlayTemplate";
    static constexpr const char* smartBadgeTemplateName = "NSSmartBadgeTemplate";
    static constexpr const char* statusAvailableName = "NSStatusAvailable";
    static constexpr const char* statusNoneName = "NSStatusNone";
    static constexpr const char* statusPartiallyAvailableName = "NSStatusPartiallyAvailable";
    static constexpr const char* statusUnavailableName = "NSStatusUnavailable";
    static constexpr const char* trashEmptyName = "NSTrashEmpty";
    static constexpr const char* trashFullName = "NSTrashFull";
    static constexpr const char* userGuestName = "NSUserGuest";

    // An empty image of a size, with no representation.
    static std::shared_ptr<Image> withSize(Size size);
    // An image drawn by `handler` whenever a new pixel size is needed (drawn lazily).
    static std::shared_ptr<Image> withSize(Size size, bool flipped, DrawingHandlerImageRep::Handler handler);
    // From a file: SVG by its content, other formats through the codecs. nullptr when unreadable.
    static std::shared_ptr<Image> contentsOfFile(const std::filesystem::path& path);
    static std::shared_ptr<Image> withData(const Data& data);
    // A bitmap image; a zero size means one point per pixel.
    static std::shared_ptr<Image> withCGImage(const CGImageRef& image, Size size = {});

    // The image registered under `name`, else a file of that name (as is, or with ".svg", ".png",
    // ".tiff", ".jpg") in the main bundle's resources or the named-image folders, else a system image. Found images are
    // registered, so later lookups give the same object. nullptr when there is none.
    static std::shared_ptr<Image> named(const std::string& name);
    // Folders searched by `named` after the main bundle's resources, in order.
    static void setNamedImageSearchPaths(std::vector<std::filesystem::path> paths);
    // Registers the image under a name (replacing the old holder of the name); an empty name removes
    // the image's registration. Returns false when the name is taken by another image.
    bool setName(const std::string& name);
    const std::string& name() const { return m_name; }

    Image() = default;
    explicit Image(Size size)
        : m_size(size)
        , m_sizeSet(true)
    {
    }

    Size size() const;
    // Fixes the size in points, whatever the representations say.
    void setSize(Size size)
    {
        m_size = size;
        m_sizeSet = true;
    }

    const std::vector<std::shared_ptr<ImageRep>>& representations() const { return m_representations; }
    void addRepresentation(std::shared_ptr<ImageRep> rep);
    void removeRepresentation(const std::shared_ptr<ImageRep>& rep);

    // The representation that draws `rect` (points) best at `scale` pixels per point: a
    // resolution-independent one, else the smallest bitmap at least that big, else the largest.
    std::shared_ptr<ImageRep> bestRepresentationForRect(const Rect& rect, double scale = 1) const;

    // The picture at a pixel size, from the best representation; nothing without one.
    std::optional<qt::Bitmap> bitmapForPixelSize(int width, int height) const;

    // Draws into the current context the picture upright, whole, source-over, fully opaque.
    void drawInRect(const Rect& rect) const;
    // Draws the part `fromRect` (points, y-up; empty = whole) into `rect` with an operation and a
    // fraction (alpha). Without `respectFlipped` the picture's top meets the maximum-y edge.
    // Returns whether anything was drawn.
    bool drawInRect(const Rect& rect, const Rect& fromRect, CompositingOperation operation, double fraction,
        bool respectFlipped = false) const;

    // Draws into the image: a new bitmap at the default backing scale holding the current picture
    // becomes current; unlockFocus makes it the image's only representation.
    void lockFocus();
    void unlockFocus();

    // Encoded data of the picture at the image's pixel size.
    std::optional<Data> TIFFRepresentation() const;
    // A bitmap of the picture for `proposedRect` (points; absent = the image's size) at one pixel per point.
    CGImageRef CGImageForProposedRect(const std::optional<Rect>& proposedRect = std::nullopt) const;

    // Template images are shapes that controls tint.
    bool isTemplate() const { return m_template; }
    void setTemplate(bool on) { m_template = on; }

    // A new image with the same size, template flag and copies of the representations; not named.
    std::shared_ptr<Image> copy() const;

private:
    Size m_size;
    bool m_sizeSet = false;
    std::vector<std::shared_ptr<ImageRep>> m_representations;
    bool m_template = false;
    std::string m_name;
    std::unique_ptr<qt::Bitmap> m_focusBitmap;
    std::unique_ptr<GraphicsContext> m_focusContext;
    std::unique_ptr<GraphicsContext::CurrentScope> m_focusScope;
    double m_focusScale = 1;
};

} // namespace platform
