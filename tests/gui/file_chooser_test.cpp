/*
 * Tests QtFileChooser against a real QFileDialog, answered through test::ModalAnswerer the way a
 * user would answer it. The handler moves the dialog into a folder, types names into its file-name
 * field, and then accepts or rejects. The fixture gives each test a starting folder, a folder with
 * a space in its name holding awkwardly named files, and an owner widget. The checks cover full
 * result paths, the current directory after accept and after cancel, the filter, the size of the
 * result, and whether anything is left under HOME.
 */
#include "dialogkit/qt_file_chooser.h"

#include "gui_test_support.h"
#include "support/test_support.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// Answers the chooser as a user does: goes to `folder` and types `names` into its file-name
// field. (QFileDialog::selectFile leaves that field alone while it has the focus, which it has
// whenever the application already has an active window.)
void TypeNames(QFileDialog* chooser, const std::filesystem::path& folder, const QString& names) {
    // The folder is set first so that the typed names are resolved against it when the dialog
    // accepts.
    chooser->setDirectory(QString::fromStdString(folder.string()));
    auto* field = chooser->findChild<QLineEdit*>("fileNameEdit");
    // An ASSERT here returns only from TypeNames, not from the calling test.
    ASSERT_NE(field, nullptr);
    field->setText(names);
}

class QtChooser : public ::testing::Test {
protected:
    // m_cwd is built from m_start.Path(), which relies on m_start being declared before it; the
    // cancel test expects the current directory still to equal that path.
    QtChooser() : m_cwd(m_start.Path()) {
        // The space in the folder name exercises paths that need quoting.
        m_folder = m_files.Path() / "picked here";
        std::filesystem::create_directory(m_folder);
        // "no-dot" checks that the filter shows names without an extension, and "c;d.bin" checks
        // that a semicolon does not split a name.
        for (const char* name : {"a.txt", "no-dot", "c;d.bin"})
            test::WriteFileBytes((m_folder / name).string(), test::BytesOf(name));
    }

    test::TempDir m_start;
    test::TempDir m_files;
    test::CurrentDirGuard m_cwd;
    std::filesystem::path m_folder;
    QWidget m_owner;
};

TEST_F(QtChooser, AConfirmedChoiceGivesFullPathsAndMakesTheirFolderCurrent) {
    test::ModalAnswerer answerer;
    QStringList filters;
    bool modalOverOwner = false;
    answerer.OnDialog([&](QDialog* d) {
        auto* chooser = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(chooser, nullptr);
        filters = chooser->nameFilters();
        modalOverOwner = chooser->parentWidget() == &m_owner && chooser->isModal();
        EXPECT_EQ(chooser->fileMode(), QFileDialog::ExistingFiles);
        // Several files are typed as double-quoted names separated by spaces, which is how
        // QFileDialog reads a multiple selection.
        TypeNames(chooser, m_folder, R"("a.txt" "no-dot" "c;d.bin")");
        // accept is called as a slot by name, so the dialog takes its normal accept path, which
        // reads the typed names.
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QtFileChooser chooser(&m_owner);
    const auto chosen = chooser.ChooseFiles();
    ASSERT_TRUE(chosen.has_value());
    std::vector<std::string> expected;
    for (const char* name : {"a.txt", "no-dot", "c;d.bin"})
        expected.push_back((m_folder / name).string());
    // Both lists are sorted because the chooser's order is not what is being tested.
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> sorted = *chosen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    // Accepting must make the chosen files' folder current.
    EXPECT_EQ(std::filesystem::current_path(), m_folder);
    EXPECT_EQ(filters, QStringList{"All Files (*)"}) << "names without a dot are shown";
    EXPECT_TRUE(modalOverOwner);
}

// The system chooser this replaces held 260 characters of result; this one has no such limit.
TEST_F(QtChooser, TakesManyFilesWithLongNames) {
    // 40 quoted names of over 30 characters each make a result of well over a thousand characters.
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        const std::string name = "a rather long file name, number " + std::to_string(i) + ".dat";
        test::WriteFileBytes((m_folder / name).string(), test::BytesOf(name));
        names << QString("\"%1\"").arg(QString::fromStdString(name));
    }
    test::ModalAnswerer answerer;
    answerer.OnDialog([&](QDialog* d) {
        auto* chooser = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(chooser, nullptr);
        TypeNames(chooser, m_folder, names.join(' '));
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QtFileChooser chooser(&m_owner);
    const auto chosen = chooser.ChooseFiles();
    ASSERT_TRUE(chosen.has_value());
    // Every typed name must come back, each as a path to an existing regular file.
    EXPECT_EQ(chosen->size(), 40u);
    for (const std::string& path : *chosen)
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
}

TEST_F(QtChooser, ACancelGivesNothingAndKeepsTheCurrentDirectory) {
    test::ModalAnswerer answerer;
    answerer.OnDialog([&](QDialog* d) {
        // The dialog is moved into m_folder before it is rejected, so a cancel that still changed
        // the current directory would be caught.
        qobject_cast<QFileDialog*>(d)->setDirectory(QString::fromStdString(m_folder.string()));
        d->reject();
    });
    QtFileChooser chooser(&m_owner);
    EXPECT_FALSE(chooser.ChooseFiles().has_value());
    // Zero pending handlers shows that the dialog really was shown and answered.
    EXPECT_EQ(answerer.PendingHandlers(), 0u);
    EXPECT_EQ(std::filesystem::current_path(), m_start.Path());
}

// Every file under `dir`, by path.
std::vector<std::string> FilesUnder(const std::filesystem::path& dir) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The program keeps nothing between runs: a choice in either dialog leaves no history, no
// settings, nothing at all under the home folder (the run's own, see gui_test_main.cpp).
TEST_F(QtChooser, AChoiceLeavesNothingUnderTheHomeFolder) {
    // HOME is the run's own folder set by gui_test_main.cpp; the /root check stops the scan if
    // that setup did not happen.
    const std::filesystem::path home = std::getenv("HOME");
    ASSERT_NE(home, std::filesystem::path("/root"));
    const std::vector<std::string> before = FilesUnder(home);
    {
        test::ModalAnswerer answerer;
        answerer.OnDialog([&](QDialog* d) {
            TypeNames(qobject_cast<QFileDialog*>(d), m_folder, R"("a.txt")");
            QMetaObject::invokeMethod(d, "accept");
        });
        QtFileChooser chooser(&m_owner);
        ASSERT_TRUE(chooser.ChooseFiles().has_value());
        // A second handler is queued for the save dialog that ChooseSaveFile opens.
        answerer.OnDialog([&](QDialog* d) {
            TypeNames(qobject_cast<QFileDialog*>(d), m_folder, "saved.txt");
            QMetaObject::invokeMethod(d, "accept");
        });
        ASSERT_TRUE(chooser.ChooseSaveFile("saved.txt").has_value());
    }
    // Runs posted events first, so work that a closed dialog defers has happened before the
    // comparison.
    QCoreApplication::processEvents();
    EXPECT_EQ(FilesUnder(home), before);
}

}  // namespace
}  // namespace kestrin
