#include "Platform/AppKit/FileViewer.hpp"

#include "Platform/Graphics/Image.hpp"
#include "Platform/Graphics/ImageRep.hpp"
#include "Platform/Qt/AppKit/DesktopFileViewer.hpp"

namespace platform {

namespace {

    std::function<void(const FileViewer::Request&)>& testHandler()
    {
        static std::function<void(const FileViewer::Request&)> handler;
        return handler;
    }

    std::vector<std::string> texts(const std::vector<Url>& urls)
    {
        std::vector<std::string> result;
        for (auto& url : urls)
            result.push_back(url.absoluteString());
        return result;
    }

    std::shared_ptr<Image> imageFrom(std::optional<qt::Bitmap> bitmap)
    {
        if (!bitmap || bitmap->isNull())
            return nullptr;
        auto image = Image::withSize({ 32, 32 });
        image->addRepresentation(BitmapImageRep::fromBitmap(std::move(*bitmap), Size { 32, 32 }));
        return image;
    }

} // namespace

void FileViewer::openFolders(const std::vector<Url>& folders)
{
    if (folders.empty())
        return;
    if (testHandler()) {
        testHandler()({ Request::Kind::openFolders, folders });
        return;
    }
    qt::showFoldersInFileManager(texts(folders));
}

void FileViewer::activateFileViewerSelecting(const std::vector<Url>& items)
{
    if (items.empty())
        return;
    if (testHandler()) {
        testHandler()({ Request::Kind::selectItems, items });
        return;
    }
    qt::showItemsInFileManager(texts(items));
}

std::shared_ptr<Image> FileViewer::iconForContentType(const UTType& type)
{
    return imageFrom(qt::iconForMimeType(type.identifier(), 64));
}

std::shared_ptr<Image> FileViewer::iconForFile(const std::string& path)
{
    return imageFrom(qt::iconForFile(path, 64));
}

void FileViewer::setHandlerForTesting(std::function<void(const Request&)> handler)
{
    testHandler() = std::move(handler);
}

} // namespace platform
