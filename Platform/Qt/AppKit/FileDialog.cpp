#include "Platform/Qt/AppKit/FileDialog.hpp"

#include "Platform/Qt/AppKit/Detail/DarkPalette.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QFileDialog>
#include <QStringList>

namespace platform::qt {

std::optional<std::vector<std::string>> runFileDialog(const FileDialogRequest& request)
{
    if (!ensureApplication())
        return std::nullopt;
    QFileDialog dialog(nullptr, QString::fromStdString(request.title), QString::fromStdString(request.directory));
    // The toolkit's own dialog, not the desktop's: it takes the program's look.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (request.dark)
        dialog.setPalette(darkPalette());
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
    return paths;
}

} // namespace platform::qt
