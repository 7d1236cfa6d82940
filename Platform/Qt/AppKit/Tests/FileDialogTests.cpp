// The open and save dialogs as a person meets them: where they open, whose dialog they are, and
// whether their list shows its columns whole.
#include "Platform/Qt/AppKit/FileDialog.hpp"
#include "Platform/Qt/AppKit/QtApplication.hpp"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

using namespace platform::qt;

namespace {

// A home of its own, with a documents folder holding a few files, for as long as the test runs; the
// program itself runs in another folder.
class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureApplication());
        std::string pattern = (std::filesystem::temp_directory_path() / "muv-dialog-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(pattern.data()));
        home = pattern;
        std::filesystem::create_directories(home / "Documents" / "Takes");
        std::filesystem::create_directories(home / "config");
        std::ofstream(home / "Documents" / "A rather long session name.muvproj") << std::string(17 * 1024, 'x');
        std::ofstream(home / "Documents" / "notes.txt") << "notes";
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
        previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(home / "config");
    }
    void TearDown() override
    {
        std::filesystem::current_path(previousFolder);
        unsetenv("HOME");
        unsetenv("XDG_CONFIG_HOME");
        for (const auto& [name, value] : saved)
            setenv(name.c_str(), value.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }

    // Runs the dialog and acts on it from inside its wait once `ready` holds for it (or, failing
    // that, after 10 s), as a person's input would.
    std::optional<std::vector<std::string>> run(const FileDialogRequest& request,
        const std::function<bool(QFileDialog&)>& ready, const std::function<void(QFileDialog&)>& act)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog && (ready(*dialog) || clock.elapsed() > 10'000)) {
                poll.stop();
                act(*dialog);
            }
        });
        poll.start();
        return runFileDialog(request);
    }

    std::filesystem::path home;
    std::filesystem::path previousFolder;
    std::vector<std::pair<std::string, std::string>> saved;
};

std::string folderOf(const QFileDialog& dialog)
{
    return QDir(dialog.directory()).canonicalPath().toStdString();
}

// Every column but the name's as wide as what it shows, once the folder's files are listed.
bool columnsShowWhole(const QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list || !list->model() || list->model()->rowCount(list->rootIndex()) < 3)
        return false;
    auto* header = list->header();
    for (int column = 1; column < header->count(); ++column)
        if (!header->isSectionHidden(column)
            && header->sectionSize(column) < static_cast<QAbstractItemView*>(list)->sizeHintForColumn(column))
            return false;
    return true;
}

} // namespace

// A dialog that names no folder opens in the person's documents, not where the program was started;
// once one was answered, the next opens where that one ended.
TEST_F(FileDialogTest, OpensInTheDocumentsFolderAndThenWhereTheLastOneWasAnswered)
{
    const auto documents = std::filesystem::canonical(home / "Documents").string();
    std::string opened;
    FileDialogRequest save;
    save.save = true;
    save.proposedName = "Bounce.wav";
    const auto chosen = run(
        save, [](QFileDialog&) { return true; },
        [&](QFileDialog& dialog) {
            opened = folderOf(dialog);
            dialog.selectFile(QString::fromStdString((home / "Documents" / "Takes" / "Bounce.wav").string()));
            static_cast<QDialog&>(dialog).accept();
        });
    EXPECT_EQ(opened, documents);
    ASSERT_TRUE(chosen);

    FileDialogRequest open;
    run(
        open, [](QFileDialog&) { return true; },
        [&](QFileDialog& dialog) {
            opened = folderOf(dialog);
            dialog.reject();
        });
    EXPECT_EQ(opened, std::filesystem::canonical(home / "Documents" / "Takes").string());
}

// The light look keeps the desktop's own dialog (and its portal); only the dark look needs the
// toolkit's own, which then shows its list's columns whole.
TEST_F(FileDialogTest, OnlyTheDarkLookTakesTheToolkitsDialogWhoseColumnsShowWhole)
{
    for (bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        FileDialogRequest request;
        request.directory = (home / "Documents").string();
        request.dark = dark;
        bool toolkits = !dark;
        bool whole = false;
        run(request, columnsShowWhole, [&](QFileDialog& dialog) {
            toolkits = dialog.testOption(QFileDialog::DontUseNativeDialog);
            whole = columnsShowWhole(dialog);
            dialog.reject();
        });
        EXPECT_EQ(toolkits, dark);
        EXPECT_TRUE(whole) << "a column of the list is cut short";
    }
}
