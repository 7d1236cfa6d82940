#include "Platform/Qt/AppKit/FileDialog.hpp"

#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QShowEvent>
#include <QStandardPaths>
#include <QStringList>
#include <QTreeView>

namespace platform::qt {

namespace {

    // The folder where the last dialog was answered, for the next one that names none. Main thread only.
    QString& lastFolder()
    {
        static QString folder;
        return folder;
    }

    // Where a dialog that names no folder opens: never the folder the program happened to start in.
    QString startingFolder(const FileDialogRequest& request)
    {
        if (!request.directory.empty())
            return QString::fromStdString(request.directory);
        if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir())
            return lastFolder();
        const auto documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!documents.isEmpty() && QFileInfo(documents).isDir())
            return documents;
        return QDir::homePath();
    }

    // The toolkit's own dialog shows its whole list: its size, type and date columns as wide as what
    // they show, the name taking the rest. The desktop's dialog lays itself out.
    class FileDialog : public QFileDialog {
    public:
        using QFileDialog::QFileDialog;

    protected:
        void showEvent(QShowEvent* event) override
        {
            QFileDialog::showEvent(event);
            auto* list = findChild<QTreeView*>(QStringLiteral("treeView"));
            if (!list || m_laidOut)
                return;
            m_laidOut = true;
            resize(size().expandedTo(QSize(800, 500)));
            auto* header = list->header();
            header->setStretchLastSection(false);
            header->setSectionResizeMode(0, QHeaderView::Stretch);
            // Sized to what they show at each listing, but left to the person's hand in between.
            auto fitColumns = [list, header] {
                for (int column = 1; column < header->count(); ++column)
                    list->resizeColumnToContents(column);
            };
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::Interactive);
            if (auto* model = findChild<QFileSystemModel*>())
                connect(model, &QFileSystemModel::directoryLoaded, this, fitColumns);
            fitColumns();
        }

    private:
        bool m_laidOut = false;
    };

} // namespace

std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request)
{
    if (!ensureApplication())
        return std::nullopt;
    FileDialog dialog(nullptr, QString::fromStdString(request.title), startingFolder(request));
    // The desktop's own dialog draws in the desktop's colours; a program in the dark look shows the
    // toolkit's own, which takes the program's.
    if (request.dark) {
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        dialog.setPalette(darkPalette());
    }
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (request.save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (request.chooseDirectories && !request.chooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else
        dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.proposedName.empty())
        dialog.selectFile(QString::fromStdString(request.proposedName));
    if (!request.extensions.empty()) {
        QStringList patterns;
        for (const auto& extension : request.extensions)
            patterns << QStringLiteral("*.") + QString::fromStdString(extension);
        dialog.setNameFilter(patterns.join(' '));
        if (request.save)
            dialog.setDefaultSuffix(QString::fromStdString(request.extensions.front()));
    }
    if (request.showsHidden)
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    if (!request.acceptLabel.empty())
        dialog.setLabelText(QFileDialog::Accept, QString::fromStdString(request.acceptLabel));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& file : dialog.selectedFiles())
        paths.push_back(file.toStdString());
    if (!paths.empty())
        lastFolder() = QFileInfo(QString::fromStdString(paths.front())).absolutePath();
    return paths;
}

} // namespace platform::qt
