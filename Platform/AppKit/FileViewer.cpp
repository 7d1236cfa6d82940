/*
 * Carries the file viewer's requests to the desktop's file manager through the qt helpers, and
 * turns the desktop's icons into images. FileViewer's static methods drop empty lists and hand the
 * rest to whichever FileViewerBackend is current. The backend from makeDefault turns each URL into
 * its absolute string before passing the list on. Icons are asked for at 64 and wrapped as one
 * 32-point representation.
 */
#include "Platform/AppKit/FileViewer.hpp"

#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/AppKit/DesktopFileViewer.hpp"

namespace platform {

namespace {

    // Keeps input order, so the file manager gets the strings in the order the URLs came; an empty
    // list gives an empty list.
    std::vector<std::string> texts(const std::vector<Url>& urls)
    {
        std::vector<std::string> result;
        for (auto& url : urls)
            result.push_back(url.absoluteString());
        return result;
    }

    class DesktopFileViewerBackend final : public FileViewerBackend {
    public:
        void openFolders(const std::vector<Url>& folders) override { qt::showFoldersInFileManager(texts(folders)); }
        void activateFileViewerSelecting(const std::vector<Url>& items) override
        {
            qt::showItemsInFileManager(texts(items));
        }
    };

    // An empty optional or a null bitmap gives nullptr, which callers read as "the theme has no
    // icon". Otherwise the bitmap is moved into a single representation declared 32 by 32 points,
    // whatever its pixel size.
    std::shared_ptr<Image> imageFrom(std::optional<qt::Bitmap> bitmap)
    {
        if (!bitmap || bitmap->isNull())
            return nullptr;
        auto image = Image::withSize({ 32, 32 });
        image->addRepresentation(BitmapImageRep::fromBitmap(std::move(*bitmap), Size { 32, 32 }));
        return image;
    }

} // namespace

// An empty list returns before the backend is looked up, which keeps the backend's rule that it is
// called with at least one URL.
void FileViewer::openFolders(const std::vector<Url>& folders)
{
    if (!folders.empty())
        FileViewerBackend::current()->openFolders(folders);
}

void FileViewer::activateFileViewerSelecting(const std::vector<Url>& items)
{
    if (!items.empty())
        FileViewerBackend::current()->activateFileViewerSelecting(items);
}

std::shared_ptr<Image> FileViewer::iconForContentType(const UTType& type)
{
    return imageFrom(qt::iconForMimeType(type.identifier(), 64));
}

std::shared_ptr<Image> FileViewer::iconForFile(const std::string& path)
{
    return imageFrom(qt::iconForFile(path, 64));
}

std::shared_ptr<FileViewerBackend> FileViewerBackend::makeDefault()
{
    return std::make_shared<DesktopFileViewerBackend>();
}

} // namespace platform
