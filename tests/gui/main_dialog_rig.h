/*
 * Builds the main dialog for each GUI test around a scripted chooser and a modal answerer, and
 * gives the tests helpers to reach its fields and buttons by resource id and to compare the
 * message boxes it raised. A Rig creates its temporary directory, makes it current, creates the
 * dialog and hands it the chooser, then attaches the answerer with the dialog as the expected
 * owner. It ends by waiting for the chooser run the dialog starts on its own. Its destructor fails
 * the test if a box was left unread, a dialog came unasked or a queued answer was never used.
 */
#pragma once

// The main dialog as the GUI tests drive it, and how they check its message boxes.

#include "gui_test_support.h"
#include "support/test_support.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin::test {

// A main dialog on screen with a scripted chooser, working in a fresh current directory, past
// the chooser run that it starts by itself.
class Rig {
public:
    // m_cwd is built from m_dir, which works only because m_dir is declared before m_cwd; swapping
    // the two fields would hand the guard a directory not yet constructed.
    Rig() : m_cwd(m_dir.Path()) {
        auto chooser = std::make_unique<ScriptedChooser>();
        m_chooser = chooser.get();
        // The dialog takes ownership of the chooser; m_chooser is a borrowed pointer that stays
        // valid while dialog lives.
        dialog = std::make_unique<CFileCoderDlg>(std::move(chooser));
        // The dialog is passed as the expected owner, so each recorded box notes whether the main
        // dialog is its parent.
        answerer = std::make_unique<ModalAnswerer>(dialog.get());
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        // Nothing is queued yet, so the start-up run is a cancel; startedChooser stays false if
        // the call count does not reach 1 within two seconds.
        startedChooser = QTest::qWaitFor([this] { return m_chooser->calls == 1; }, 2000);
    }

    // Every box a test caused must have been read by it, and no window came unasked.
    ~Rig() {
        EXPECT_TRUE(answerer->TakeBoxes().empty()) << "a message box the test did not check";
        EXPECT_EQ(answerer->UnexpectedDialogs(), 0);
        EXPECT_EQ(answerer->PendingAnswers(), 0u) << "a question the test expected never came";
    }

    QLineEdit* Edit(int id) const {
        // Widgets are found by the object name Name gives the id, among the dialog's own children
        // only.
        return dialog->findChild<QLineEdit*>(Name(id), Qt::FindDirectChildrenOnly);
    }
    QPushButton* Button(int id) const {
        return dialog->findChild<QPushButton*>(Name(id), Qt::FindDirectChildrenOnly);
    }
    // Replaces a field's text by typing, as a user who selected it all would.
    void Type(int id, const QString& text) const {
        QLineEdit* edit = Edit(id);
        edit->setFocus();
        edit->selectAll();
        // An empty text can't be typed, so Backspace deletes the selection instead; either way the
        // field gets key events as it would from a user.
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            TypeText(edit, text);
    }
    void Click(int id) const { QTest::mouseClick(Button(id), Qt::LeftButton); }
    // Fields are typed in the order a user would tab through them.
    void Fill(const QString& files, const QString& password, const QString& again) const {
        Type(IDC_FILE_NAMES, files);
        Type(IDC_PASSWORD, password);
        Type(IDC_PASSWORD_AGAIN, again);
    }
    // Both commands must be on; CommandsDisabled is not its negation, since a mixed state fails
    // both checks.
    bool CommandsEnabled() const {
        return Button(IDC_ENCODE)->isEnabled() && Button(IDC_DECODE)->isEnabled();
    }
    bool CommandsDisabled() const {
        return !Button(IDC_ENCODE)->isEnabled() && !Button(IDC_DECODE)->isEnabled();
    }
    std::string Path(std::string_view name) const { return m_dir / name; }
    const std::filesystem::path& Dir() const { return m_dir.Path(); }
    // Queues one answer and clicks Browse, so the chooser takes it; each call adds one to the
    // chooser's call count.
    void Choose(std::vector<std::string> paths) const {
        m_chooser->answers.push_back(std::move(paths));
        Click(IDC_BROWSE);
    }
    ScriptedChooser& Chooser() const { return *m_chooser; }

    std::unique_ptr<CFileCoderDlg> dialog;
    std::unique_ptr<ModalAnswerer> answerer;
    bool startedChooser = false;

private:
    // Maps the resource ids the tests use to the object names of the dialog's widgets; any other
    // id gives an empty name.
    static QString Name(int id) {
        switch (id) {
            case IDC_FILE_NAMES:
                return "IDC_FILE_NAMES";
            case IDC_BROWSE:
                return "IDC_BROWSE";
            case IDC_PASSWORD:
                return "IDC_PASSWORD";
            case IDC_PASSWORD_AGAIN:
                return "IDC_PASSWORD_AGAIN";
            case IDC_ENCODE:
                return "IDC_ENCODE";
            case IDC_DECODE:
                return "IDC_DECODE";
            case IDC_CHECKSUM:
                return "IDC_CHECKSUM";
            case IDOK:
                return "IDOK";
        }
        return {};
    }

    TempDir m_dir;
    CurrentDirGuard m_cwd;
    ScriptedChooser* m_chooser = nullptr;
};

// Only caption, text and icon are read from an expected box by ExpectBoxes; the fields after
// ownedByExpected keep their defaults.
inline BoxRecord Warning(const char* caption, const char* text) {
    return {caption, text, QMessageBox::Warning, 1, true};
}
inline BoxRecord Information(const char* caption, const char* text) {
    return {caption, text, QMessageBox::Information, 1, true};
}

// ASSERT_EQ returns from this function only, so a size mismatch skips the per-box checks but not
// the caller's later checks. Button count and owner are checked on actual alone, so every box
// compared must be a single-button box owned by the main dialog.
inline void ExpectBoxes(const std::vector<BoxRecord>& actual,
                        const std::vector<BoxRecord>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].caption.toStdString(), expected[i].caption.toStdString());
        EXPECT_EQ(actual[i].text.toStdString(), expected[i].text.toStdString());
        EXPECT_EQ(actual[i].icon, expected[i].icon);
        EXPECT_EQ(actual[i].buttonCount, 1) << "one OK button";
        EXPECT_TRUE(actual[i].ownedByExpected) << "owned by the main dialog";
    }
}

}  // namespace kestrin::test
