#include "Platform/Qt/AppKit/FileDialog.hpp"

#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QFileDialog>
#include <QStringList>

namespace platform::qt {

std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request)
{
    if (!ensureApplication())
        return std::nullopt;
    QFileDialog dialog(nullptr, QString::fromStdString(request.title));
    if (request.startFolder)
        dialog.setDirectory(QString::fromStdString(*request.startFolder));
    if (request.chooseDirectories && !request.chooseFiles) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dialog.setFileMode(request.multipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    std::vector<std::string> paths;
    for (const auto& path : dialog.selectedFiles())
        paths.push_back(path.toStdString());
    return paths;
}

} // namespace platform::qt
