#include "platform/qt/qt_file_chooser.h"

#include "gui_test_support.h"
#include "support/test_support.h"

#include <QFileDialog>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrin {
namespace {

class QtChooser : public ::testing::Test {
protected:
    QtChooser() : m_cwd(m_start.Path()) {
        m_folder = m_files.Path() / "picked here";
        std::filesystem::create_directory(m_folder);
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
        chooser->setDirectory(QString::fromStdString(m_folder.string()));
        chooser->selectFile(R"("a.txt" "no-dot" "c;d.bin")");
        QMetaObject::invokeMethod(chooser, "accept");
    });
    QtFileChooser chooser(&m_owner);
    const auto chosen = chooser.ChooseFiles();
    ASSERT_TRUE(chosen.has_value());
    std::vector<std::string> expected;
    for (const char* name : {"a.txt", "no-dot", "c;d.bin"})
        expected.push_back((m_folder / name).string());
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> sorted = *chosen;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(std::filesystem::current_path(), m_folder);
    EXPECT_EQ(filters, QStringList{"All Files (*)"}) << "names without a dot are shown";
    EXPECT_TRUE(modalOverOwner);
}

TEST_F(QtChooser, ACancelGivesNothingAndKeepsTheCurrentDirectory) {
    test::ModalAnswerer answerer;
    answerer.OnDialog([&](QDialog* d) {
        qobject_cast<QFileDialog*>(d)->setDirectory(QString::fromStdString(m_folder.string()));
        d->reject();
    });
    QtFileChooser chooser(&m_owner);
    EXPECT_FALSE(chooser.ChooseFiles().has_value());
    EXPECT_EQ(answerer.PendingHandlers(), 0u);
    EXPECT_EQ(std::filesystem::current_path(), m_start.Path());
}

}  // namespace
}  // namespace kestrin
