/*
 * Asks the desktop to open folders or show files selected, and fetches themed icons for files.
 * File-manager requests first go over the session bus to the freedesktop `FileManager1` service,
 * but only when that service is registered or can be activated. Otherwise each folder is opened
 * through the desktop's URL handler; for items, their distinct parent folders are opened instead.
 * Icons come from the MIME database: a file's type is found from its content, looked up in the
 * icon theme, with a fallback to the type's generic icon, and converted to a premultiplied ARGB
 * bitmap.
 */
#include "Platform/Qt/AppKit/DesktopFileViewer.hpp"

#include "Platform/Qt/Graphics/Detail/BitmapImpl.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeDatabase>
#include <QStringList>
#include <QUrl>

namespace platform::qt {

namespace {

    const QString service = QStringLiteral("org.freedesktop.FileManager1");

    QStringList toList(const std::vector<std::string>& urls)
    {
        QStringList list;
        for (auto& url : urls)
            list << QString::fromStdString(url);
        return list;
    }

    // Returns false, with nothing sent, when there is no bus or no file manager, so the caller can
    // fall back.
    bool callFileManager(const QString& method, const QStringList& urls)
    {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected() || !bus.interface())
            return false;
        // Ask only a file manager that is there or can be started by the bus.
        auto registered = bus.interface()->isServiceRegistered(service);
        auto activatable = bus.interface()->activatableServiceNames();
        if (!(registered.isValid() && registered.value())
            && !(activatable.isValid() && activatable.value().contains(service)))
            return false;
        auto message
            = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service, method);
        // `FileManager1` methods take the URI list and a startup id, sent here as an empty string.
        message << urls << QString();
        // `send` only reports whether the message was queued; no reply is awaited.
        return bus.send(message);
    }

    bool openWithDesktop(const QUrl& url)
    {
        // Without an application object nothing is opened and the call reports failure.
        return QGuiApplication::instance() && QDesktopServices::openUrl(url);
    }

    // Returns nothing for a null icon or a pixmap that does not render; otherwise a bitmap of the
    // rendered size.
    std::optional<Bitmap> toBitmap(const QIcon& icon, int pixelSize)
    {
        if (icon.isNull())
            return std::nullopt;
        QImage image = icon.pixmap(pixelSize, pixelSize).toImage();
        if (image.isNull())
            return std::nullopt;
        Bitmap bitmap(image.width(), image.height());
        bitmap.impl().image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        return bitmap;
    }

} // namespace

bool showFoldersInFileManager(const std::vector<std::string>& fileURLs)
{
    // An empty list is reported as failure rather than as nothing to do.
    if (fileURLs.empty())
        return false;
    if (callFileManager(QStringLiteral("ShowFolders"), toList(fileURLs)))
        return true;
    bool all = true;
    for (auto& url : fileURLs)
        all = openWithDesktop(QUrl(QString::fromStdString(url))) && all;
    return all;
}

bool showItemsInFileManager(const std::vector<std::string>& fileURLs)
{
    if (fileURLs.empty())
        return false;
    if (callFileManager(QStringLiteral("ShowItems"), toList(fileURLs)))
        return true;
    // Without the interface the items cannot be selected: their folders are opened instead.
    QStringList folders;
    for (auto& url : fileURLs) {
        QString folder = QFileInfo(QUrl(QString::fromStdString(url)).toLocalFile()).absolutePath();
        // Removes duplicates, so three files in one folder open that folder once.
        if (!folders.contains(folder))
            folders << folder;
    }
    bool all = true;
    for (auto& folder : folders)
        all = openWithDesktop(QUrl::fromLocalFile(folder)) && all;
    return all;
}

std::optional<Bitmap> iconForFile(const std::string& path, int pixelSize)
{
    QMimeDatabase database;
    // A path whose type cannot be told still yields a type name, so the lookup below decides the
    // result.
    auto type = database.mimeTypeForFile(QString::fromStdString(path));
    return iconForMimeType(type.name().toStdString(), pixelSize);
}

std::optional<Bitmap> iconForMimeType(const std::string& mimeType, int pixelSize)
{
    QMimeDatabase database;
    auto type = database.mimeTypeForName(QString::fromStdString(mimeType));
    if (!type.isValid())
        return std::nullopt;
    QIcon icon = QIcon::fromTheme(type.iconName());
    // Falls back to the generic icon, so a theme lacking the specific one still gives an icon.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName());
    return toBitmap(icon, pixelSize);
}

} // namespace platform::qt
