/*
 * Runs a modal file dialog limited to folders and gives the first chosen path, or nothing when it
 * is cancelled or no application object can be had.
 */
#include "Platform/Qt/AppKit/DirectoryDialog.hpp"

#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QFileDialog>
#include <QStringList>

namespace platform::qt {

std::optional<std::string> runDirectoryDialog(const std::string& title, const std::optional<std::string>& startFolder)
{
    if (!ensureApplication())
        return std::nullopt;
    QFileDialog dialog(nullptr, QString::fromStdString(title));
    if (startFolder)
        dialog.setDirectory(QString::fromStdString(*startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Checking for an empty selection here keeps front() below from being called on an empty list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

} // namespace platform::qt
