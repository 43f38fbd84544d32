/*
 * Drives the checksum window, CChecksumDlg, through Qt Test in a fixture that writes a few small
 * files into a temporary folder, which is also the current directory, so bare names and full paths
 * both resolve. Each test sets m_fileNames to a semicolon-separated list, shows the window, and
 * polls Filling() until the background hashing has landed before it reads the tree's rows through
 * RowsOf or MarksOf. Copy, save and verify results are checked against the command-line checker,
 * run in process through RunCli on the written lists. ScriptedChooser supplies the names Save and
 * Open get, and ModalAnswerer answers and records the message boxes and dialogs the window opens.
 * The last test reaches the window from the main dialog's Checksum button.
 */
#include "ui/checksum_dialog.h"

#include "cli/run_cli.h"

#include "gui_test_support.h"
#include "platform/threads.h"
#include "support/test_support.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace kestrin {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

// Reads each top-level row's first two columns, path and checksum, as displayed; the third, verify
// column is left out here and read by MarksOf instead.
Rows RowsOf(const QTreeWidget& list) {
    Rows rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        rows.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    return rows;
}

// Checksum texts of GOST R 34.11-94 with the test parameters, from rhash --gost94
// --gost-reverse (the same values the digest tests pin).
const std::string kEmpty =
    test::Grouped("8D0F49492C91F45A68FF5C05D2C2B4AB78027B9AAB5CE3FEFF5267C49CB985CE");
const std::string kAbc =
    test::Grouped("1DD5A4067C49703B75BC75C9290F5ECBB5EB85229E7277A2B2B14FC4484313F3");
const std::string kMessage32 =  // RFC 5831 7.3.1
    test::Grouped("FAFF37A615A816691CFF3EF8B68CA247E09525F39F8119832EB81975D366C4B1");

// m_dir is declared before m_cwd, so the folder exists before CurrentDirGuard switches into it,
// and the guard is destroyed first, restoring the directory before the folder goes. The subfolder
// lets tests list a path that is not a file and gives Save a target below the files.
class ChecksumWindow : public ::testing::Test {
protected:
    ChecksumWindow() : m_cwd(m_dir.Path()) {
        test::WriteFileBytes(m_dir / "abc.txt", test::BytesOf("abc"));
        test::WriteFileBytes(m_dir / "m32", test::BytesOf("This is message, length=32 bytes"));
        test::WriteFileBytes(m_dir / "empty", {});
        std::filesystem::create_directory(m_dir.Path() / "folder");
    }
    // Joins a name to the temporary folder through TempDir's operator/, giving a full path; tests
    // pass bare names where they want relative ones.
    std::string P(std::string_view name) const { return m_dir / name; }

    test::TempDir m_dir;
    test::CurrentDirGuard m_cwd;
};

TEST_F(ChecksumWindow, ListsReadablePathsInListOrder) {
    struct Case {
        std::string list;
        Rows rows;
    };
    // Full paths stay full; missing names, empty segments and the folder are dropped without a
    // row; a repeated name gets a row each time; names are not trimmed.
    const Case cases[] = {
        {P("abc.txt") + ";" + P("m32"), {{P("abc.txt"), kAbc}, {P("m32"), kMessage32}}},
        {"m32;missing;abc.txt", {{"m32", kMessage32}, {"abc.txt", kAbc}}},
        {"abc.txt;abc.txt", {{"abc.txt", kAbc}, {"abc.txt", kAbc}}},
        {"empty", {{"empty", kEmpty}}},
        {";", {}},
        {";abc.txt;;folder;empty;", {{"abc.txt", kAbc}, {"empty", kEmpty}}},
        {" abc.txt", {}},  // handed over verbatim: there is no " abc.txt"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        CChecksumDlg dialog;
        dialog.m_fileNames = c.list;
        dialog.show();
        ASSERT_NE(dialog.m_list, nullptr);
        // qWaitFor keeps processing events while it polls, which lets the background results reach
        // the list; it gives up after 5000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
        EXPECT_EQ(RowsOf(*dialog.m_list), c.rows);
        // FillList is called again on an already filled window, so the list must be cleared before
        // it is refilled.
        dialog.FillList();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
        EXPECT_EQ(RowsOf(*dialog.m_list), c.rows) << "a second fill does not double the rows";
    }
}

// The checksum column once hid the last group of digits behind its 450 pixels.
TEST_F(ChecksumWindow, HasTwoColumnsTheSecondWideEnoughForTheWholeChecksumTheFirstStretching) {
    CChecksumDlg dialog;
    dialog.m_fileNames = P("abc.txt");
    dialog.show();
    ASSERT_NE(dialog.m_list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
    EXPECT_EQ(dialog.windowTitle(), "Checksums");
    // A third column, for what a verify found, stays hidden until there is one.
    ASSERT_EQ(dialog.m_list->columnCount(), 3);
    EXPECT_TRUE(dialog.m_list->isColumnHidden(2));
    EXPECT_EQ(dialog.m_list->headerItem()->text(0), "File Name");
    EXPECT_EQ(dialog.m_list->headerItem()->text(1), "Checksum");
    EXPECT_GE(dialog.m_list->columnWidth(0), 200);
    EXPECT_GE(dialog.m_list->columnWidth(1), 450);
    // What the row shows, in the list's font, and the margins a view puts around a text.
    const int margins = 2 * (dialog.m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // The third text has the shape of a grouped checksum, eight groups of eight digits, all one
    // digit, as a further width probe beside the two real checksums.
    for (const std::string& text : {kAbc, kEmpty,
                                    std::string("DDDDDDDD DDDDDDDD DDDDDDDD "
                                                "DDDDDDDD DDDDDDDD DDDDDDDD "
                                                "DDDDDDDD DDDDDDDD")}) {
        EXPECT_GT(
            dialog.m_list->columnWidth(1),
            dialog.m_list->fontMetrics().horizontalAdvance(QString::fromStdString(text)) + margins)
            << text;
    }
    // The window opens wide enough to show both columns whole, or as wide as the screen.
    const int room = dialog.screen()->availableGeometry().width();
    // Either the viewport holds both columns in full, or the window has already grown as wide as
    // the screen's available area.
    EXPECT_TRUE(dialog.m_list->viewport()->width() >=
                    dialog.m_list->columnWidth(0) + dialog.m_list->columnWidth(1) ||
                dialog.frameGeometry().width() >= room)
        << dialog.m_list->viewport()->width() << " " << room;
    // With sorting off the rows stay in the order the list gave them.
    EXPECT_FALSE(dialog.m_list->isSortingEnabled());
}

// What kestrin-cli makes of a checksum list: its exit status and what it printed.
struct Check {
    int status;
    std::string out;
};
// Runs the command-line entry point in process as "checksum --check listPath", with empty input; a
// relative listPath resolves against the current directory. Output and error text are joined in
// that order, and the tests below expect status 0 when every line passes and 1 otherwise.
Check CheckWithCli(const std::string& listPath) {
    std::istringstream in;
    std::ostringstream out, err;
    const char* argv[] = {"kestrin-cli", "checksum", "--check", listPath.c_str()};
    // The argument count 4 matches the four entries of argv.
    const int status = RunCli(4, argv, CliStreams{in, out, err, ""});
    return {status, out.str() + err.str()};
}

// "checksum  path" lines, the checksum as 64 lower-case digits (rhash's, as above).
std::string Line(const std::string& grouped, const std::string& path) {
    // Drops the spaces of the grouped form and lower-cases the rest, then adds two spaces, the
    // path and a newline: "AB CD" with path "x" becomes "abcd  x\n".
    std::string line;
    for (const char c : grouped) {
        if (c != ' ')
            line += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return line + "  " + path + "\n";
}

// A file of `size` bytes that takes no room: hashing it lasts.
void MakeSparse(const std::string& path, uintmax_t size) {
    // Writes an empty file, then resize_file extends it to size bytes. Where the filesystem
    // supports sparse files the extension takes no disk space, yet hashing still reads every byte.
    test::WriteFileBytes(path, {});
    std::filesystem::resize_file(path, size);
}

TEST_F(ChecksumWindow, RowsAndLinesCanBeCopiedAndSavedForKestrinCliToCheck) {
    test::ScriptedChooser chooser;
    CChecksumDlg dialog(nullptr, &chooser);
    dialog.m_fileNames = P("abc.txt") + ";missing;" + P("m32") + ";" + P("empty");
    test::ModalAnswerer answerer;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
    ASSERT_EQ(dialog.m_list->topLevelItemCount(), 3);

    // Ctrl+C copies the selected rows, in list order.
    dialog.m_list->setFocus();
    // Row 2 is selected before row 0, so the copied text following list order rather than
    // selection order is what is checked.
    dialog.m_list->topLevelItem(2)->setSelected(true);
    dialog.m_list->topLevelItem(0)->setSelected(true);
    // Clearing first keeps an earlier clipboard content from passing the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(dialog.m_list, Qt::Key_C, Qt::ControlModifier);
    const std::string selected = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(selected, Line(kAbc, P("abc.txt")) + Line(kEmpty, P("empty")));

    // The context menu's Copy all copies every row.
    QApplication::clipboard()->clear();
    auto* copyAll = dialog.findChild<QAction*>("copyAllAction");
    ASSERT_NE(copyAll, nullptr);
    copyAll->trigger();
    const std::string all = QApplication::clipboard()->text().toStdString();
    EXPECT_EQ(all,
              Line(kAbc, P("abc.txt")) + Line(kMessage32, P("m32")) + Line(kEmpty, P("empty")));
    // The copied lines, written to a file, must pass the command-line check with their full paths.
    test::WriteFileBytes(P("copied.txt"), test::BytesOf(all));
    const Check copied = CheckWithCli(P("copied.txt"));
    EXPECT_EQ(copied.status, 0) << copied.out;
    EXPECT_EQ(copied.out, P("abc.txt") + ": OK\n" + P("m32") + ": OK\n" + P("empty") + ": OK\n");

    // Save… writes the same lines to the file the chooser names, with the paths relative to
    // its folder when the files are under it; the check works there after the folder moved.
    chooser.saveAnswers.push_back(P("saved.sums"));
    auto* save = qobject_cast<QPushButton*>(FindControl(dialog, IDC_SAVE));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    // suggestedNames records the default file name the window offered the chooser.
    EXPECT_EQ(chooser.suggestedNames, std::vector<std::string>{"checksums.txt"});
    // saved.sums lies in the folder that holds all three files, so each path is written relative
    // to it.
    EXPECT_EQ(
        test::ReadFileBytes(P("saved.sums")),
        test::BytesOf(Line(kAbc, "abc.txt") + Line(kMessage32, "m32") + Line(kEmpty, "empty")));
    EXPECT_EQ(CheckWithCli("saved.sums").status, 0);
    // up.sums lies in a subfolder, and the files are in its parent, not under it, so the text
    // matches Copy all byte for byte.
    chooser.saveAnswers.push_back(P("folder/up.sums"));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_EQ(test::ReadFileBytes(P("folder/up.sums")), test::BytesOf(all))
        << "files outside the list's folder keep their full paths";
    // A file that changed since fails the check, as it should.
    test::WriteFileBytes(P("m32"), test::BytesOf("changed"));
    // m32 now holds other bytes, so its saved line fails and the check's status is 1.
    EXPECT_EQ(CheckWithCli(P("saved.sums")).status, 1);

    // A save that cannot be written says so.
    chooser.saveAnswers.push_back(P("folder"));
    QTest::mouseClick(save, Qt::LeftButton);
    const auto boxes = answerer.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Checksums");
    EXPECT_EQ(boxes[0].text.toStdString(), "Error write file " + P("folder"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
}

TEST_F(ChecksumWindow, OpensAtOnceFillsAsFilesAreDoneAndCancelMarksThePathsNotReached) {
    // More large files than hashing threads, so that m32 and missing, listed after them, are
    // certainly not reached before Cancel.
    std::string list = "abc.txt";
    Rows stoppedRows{{"abc.txt", kAbc}};
    // The loop bound is inclusive, so there is one more big file than worker threads: with 4
    // threads, big0 to big4, each 4 000 000 000 bytes.
    for (std::size_t i = 0; i <= WorkerThreadCount(); ++i) {
        const std::string name = "big" + std::to_string(i);
        MakeSparse(P(name), 4'000'000'000);
        list += ";" + name;
        stoppedRows.emplace_back(name, "not checksummed (stopped)");
    }
    list += ";m32;missing";
    stoppedRows.emplace_back("m32", "not checksummed (stopped)");
    stoppedRows.emplace_back("missing", "not checksummed (stopped)");
    test::ScriptedChooser chooser;
    test::ModalAnswerer answerer;
    CChecksumDlg dialog(nullptr, &chooser);
    dialog.m_fileNames = list;
    dialog.show();
    // Filling() is checked right after show(), before any event processing, so the window must be
    // up while hashing goes on.
    EXPECT_TRUE(dialog.Filling()) << "the window is up before the files are hashed";
    auto* progress = qobject_cast<QProgressBar*>(FindControl(dialog, IDC_CHECKSUM_PROGRESS));
    auto* stop = qobject_cast<QPushButton*>(FindControl(dialog, IDC_STOP));
    auto* save = qobject_cast<QPushButton*>(FindControl(dialog, IDC_SAVE));
    auto* status = qobject_cast<QLabel*>(FindControl(dialog, IDC_CHECKSUM_STATUS));
    ASSERT_NE(progress, nullptr);
    ASSERT_NE(stop, nullptr);
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(save->isEnabled());
    // abc.txt is listed while the big files are still being hashed; the rest wait, in order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.m_list->topLevelItemCount() == 1; }, 5000));
    EXPECT_TRUE(dialog.Filling());
    EXPECT_EQ(RowsOf(*dialog.m_list), (Rows{{"abc.txt", kAbc}}));
    // The bar counts bytes across all files, in percent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->value() > 0; }, 5000));
    // The file count includes the missing entry: with 4 threads, 1 + 5 + 2 = 8 entries, so the
    // bar's text starts "1 of 8 files, ".
    const std::string files = " of " + std::to_string(stoppedRows.size()) + " files, ";
    EXPECT_TRUE(progress->format().startsWith(QString::fromStdString("1" + files)))
        << progress->format().toStdString();
    EXPECT_TRUE(progress->format().contains('%'));
    // The time left appears only once hashing has run for about a second, hence the longer wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->format().endsWith(" left"); }, 3000))
        << "after a second the time left shows: " << progress->format().toStdString();

    QTest::mouseClick(stop, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
    // Every unfinished entry, missing included, keeps a row marked "not checksummed (stopped)", in
    // list order; missing is not dropped here because it was never reached.
    EXPECT_EQ(RowsOf(*dialog.m_list), stoppedRows);
    EXPECT_TRUE(dialog.WasStopped());
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->text().toStdString(),
              "Stopped: 1 of " + std::to_string(stoppedRows.size()) + " files checksummed.");
    EXPECT_FALSE(progress->isVisible());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(save->isEnabled());

    // Save… asks first; No saves nothing, Yes saves the rows that have a checksum.
    answerer.Answer(QMessageBox::No);
    QTest::mouseClick(save, Qt::LeftButton);
    answerer.Answer(QMessageBox::Yes);
    chooser.saveAnswers.push_back(P("short.sums"));
    QTest::mouseClick(save, Qt::LeftButton);
    const std::vector<test::BoxRecord> boxes = answerer.TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    for (const test::BoxRecord& box : boxes) {
        EXPECT_EQ(box.caption, "Checksums");
        EXPECT_EQ(box.icon, QMessageBox::Question);
        // All rows but abc.txt lack a checksum, so the question counts stoppedRows.size() - 1
        // files.
        EXPECT_TRUE(box.text.startsWith(
            "The run was stopped: " + QString::number(stoppedRows.size() - 1) + " of the files"));
    }
    EXPECT_EQ(chooser.suggestedNames.size(), 1u) << "the chooser ran after Yes only";
    // Only the one row with a checksum is written, its path relative to the list's folder.
    EXPECT_EQ(test::ReadFileBytes(P("short.sums")), test::BytesOf(Line(kAbc, "abc.txt")));
}

// What the third column says of each row, in list order.
std::vector<std::string> MarksOf(const QTreeWidget& list) {
    // Reads the verify column of each top-level row in list order; an unverified row gives an
    // empty text.
    std::vector<std::string> marks;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        marks.push_back(list.topLevelItem(i)->text(2).toStdString());
    return marks;
}

// "ABCDEFGH 12345678 ..." to 64 lower-case digits, the bytes as they lie (rhash --gost94
// without --gost-reverse): the same digits reversed two by two.
std::string FirstByteFirst(const std::string& grouped) {
    std::string digits;
    for (const char c : grouped) {
        if (c != ' ')
            digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string reversed;
    for (std::size_t i = digits.size(); i >= 2; i -= 2)
        reversed += digits.substr(i - 2, 2);
    return reversed;
}

TEST_F(ChecksumWindow, VerifyMarksTheFilesOfASavedListAsKestrinCliChecksThem) {
    // A list in a folder of its own, its paths relative to it, in every form the check reads.
    std::string sums = Line(kAbc, "../abc.txt");  // matches
    sums += Line(kEmpty, "../m32");               // another file's checksum
    sums += "# a comment\n\n";                    // passed over
    sums += Line(kAbc, "../gone");                // no such file
    sums += "not a checksum line\n";              // counted, not checked
    // Line with an empty path, cut to 64 characters, leaves the bare digits, which the tagged form
    // then wraps.
    sums += "GOST94 (../empty) = " + Line(kEmpty, "").substr(0, 64) + "\n";  // tagged
    sums += kMessage32 + "  " + P("m32") + "\n";                             // groups, a full path
    test::WriteFileBytes(P("folder/check.sums"), test::BytesOf(sums));

    test::ScriptedChooser chooser;
    test::ModalAnswerer answerer;
    CChecksumDlg dialog(nullptr, &chooser);
    dialog.m_fileNames = P("abc.txt");
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
    auto* verify = qobject_cast<QPushButton*>(FindControl(dialog, IDC_VERIFY));
    ASSERT_NE(verify, nullptr);
    EXPECT_TRUE(verify->isEnabled());
    auto* verifyList = dialog.findChild<QAction*>("verifyListAction");
    ASSERT_NE(verifyList, nullptr);
    chooser.openAnswers.push_back(P("folder/check.sums"));
    verifyList->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));

    EXPECT_FALSE(dialog.m_list->isColumnHidden(2));
    // One mark per checksum line of check.sums, in file order; the comment, the blank line and the
    // line that is not a checksum line give no row.
    EXPECT_EQ(MarksOf(*dialog.m_list),
              (std::vector<std::string>{"OK", "FAILED", "missing", "OK", "OK"}));
    auto* status = qobject_cast<QLabel*>(FindControl(dialog, IDC_CHECKSUM_STATUS));
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    // 3 OK are abc.txt, the tagged empty and the grouped m32; the line that is not a checksum line
    // is counted here though it has no row.
    EXPECT_EQ(status->text(), "check.sums: 3 OK, 1 FAILED, 1 missing, 1 lines not checksum lines");

    // kestrin-cli in the list's folder says the same of each listed file, in the same order.
    std::vector<std::string> cliMarks;
    {
        // The guard lives only for this block, so the current directory returns to the temporary
        // folder before the window is used again.
        test::CurrentDirGuard inFolder(m_dir.Path() / "folder");
        const Check check = CheckWithCli("check.sums");
        // Status 1, since the list has a failed line and a missing file.
        EXPECT_EQ(check.status, 1);
        std::istringstream lines(check.out);
        // Maps each output line's ending to the window's mark words; lines with other endings are
        // not counted.
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(": OK"))
                cliMarks.push_back("OK");
            else if (line.ends_with(": FAILED open or read"))
                cliMarks.push_back("missing");
            else if (line.ends_with(": FAILED"))
                cliMarks.push_back("FAILED");
        }
    }
    EXPECT_EQ(MarksOf(*dialog.m_list), cliMarks);

    // A pasted checksum is compared with the selected row: the m32 row, whose file the list
    // gave another checksum.
    dialog.m_list->setCurrentItem(dialog.m_list->topLevelItem(1));
    auto* pasted = dialog.findChild<QAction*>("verifyPastedAction");
    ASSERT_NE(pasted, nullptr);
    struct Paste {
        std::string text;
        std::string verdict;
        std::string mark;
    };
    // A bare grouped checksum and a full "checksum  path" line both match; the byte-reversed
    // digits get a verdict of their own but still mark the row FAILED, as do a wrong checksum and
    // text that is not one.
    const Paste pastes[] = {
        {kMessage32, "The checksum matches: ", "OK"},
        {Line(kMessage32, "m32"), "The checksum matches: ", "OK"},
        {FirstByteFirst(kMessage32), "The checksum matches only in the other byte order", "FAILED"},
        {kEmpty, "The checksum does NOT match: ", "FAILED"},
        {"12345", "Not a checksum: 12345", "FAILED"},
    };
    for (const Paste& paste : pastes) {
        SCOPED_TRACE(paste.text);
        // The handler runs when the input dialog opens, types the pasted text and accepts, so
        // trigger() returns with only the verdict box left to take.
        answerer.OnDialog([&](QDialog* d) {
            auto* input = qobject_cast<QInputDialog*>(d);
            ASSERT_NE(input, nullptr);
            input->setTextValue(QString::fromStdString(paste.text));
            input->accept();
        });
        pasted->trigger();
        const auto boxes = answerer.TakeBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Verify");
        EXPECT_TRUE(boxes[0].text.startsWith(QString::fromStdString(paste.verdict)))
            << boxes[0].text.toStdString();
        EXPECT_EQ(dialog.m_list->topLevelItem(1)->text(2).toStdString(), paste.mark);
    }

    // Saving the verified rows writes their paths relative to the list's folder again, though
    // they were read as "../abc.txt" from a folder below it.
    chooser.saveAnswers.push_back(P("again.sums"));
    // again.sums lies in the temporary folder, where abc.txt is, so the row read as "../abc.txt"
    // is written as "abc.txt".
    QTest::mouseClick(qobject_cast<QPushButton*>(FindControl(dialog, IDC_SAVE)), Qt::LeftButton);
    const test::Bytes saved = test::ReadFileBytes(P("again.sums"));
    const std::string again(saved.begin(), saved.end());
    EXPECT_NE(again.find("  abc.txt\n"), std::string::npos) << again;
    EXPECT_EQ(again.find(".."), std::string::npos) << again;
    // Every dialog the window opened during the test was one the test answered.
    EXPECT_EQ(answerer.UnexpectedDialogs(), 0);
}

// Copy checksum keeps the grouped, upper-case form shown in the list and joins the selected rows
// with a newline, with none after the last, unlike Copy's lower-case "checksum  path" lines.
TEST_F(ChecksumWindow, CopyChecksumCopiesTheChecksumTextAlone) {
    CChecksumDlg dialog;
    dialog.m_fileNames = P("abc.txt") + ";" + P("m32");
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
    dialog.m_list->topLevelItem(0)->setSelected(true);
    dialog.m_list->topLevelItem(1)->setSelected(true);
    auto* copyChecksum = dialog.findChild<QAction*>("copyChecksumAction");
    ASSERT_NE(copyChecksum, nullptr);
    QApplication::clipboard()->clear();
    copyChecksum->trigger();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), kAbc + "\n" + kMessage32);
}

TEST_F(ChecksumWindow, ClosingWhileItFillsStopsTheHashing) {
    // A 20 000 000 000-byte file makes sure the hashing is still running when Escape is pressed.
    MakeSparse(P("big"), 20'000'000'000);
    CChecksumDlg dialog;
    dialog.m_fileNames = "big";
    dialog.show();
    ASSERT_TRUE(dialog.Filling());
    QTest::keyClick(dialog.m_list, Qt::Key_Escape);
    // Escape closes the window, and Filling() is already false when keyClick returns, so closing
    // stops the hashing before the window is gone.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.Filling());
}

TEST_F(ChecksumWindow, LongPathsAreShortenedInTheMiddleWithTheWholePathAsTooltip) {
    // The folder name of 120 characters and the file name of 60 make a path too long for the first
    // column.
    const std::string deep = P(std::string(120, 'd') + "/" + std::string(60, 'e') + ".txt");
    std::filesystem::create_directory(P(std::string(120, 'd')));
    test::WriteFileBytes(deep, test::BytesOf("abc"));
    CChecksumDlg dialog;
    dialog.m_fileNames = deep;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
    ASSERT_EQ(dialog.m_list->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.m_list->textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(dialog.m_list->topLevelItem(0)->text(0).toStdString(), deep);
    // The tooltip is rich text, so that it wraps, with a break allowed after each "/".
    QString tip = dialog.m_list->topLevelItem(0)->toolTip(0);
    EXPECT_TRUE(Qt::mightBeRichText(tip));
    // Removing the zero-width spaces, the break points after each "/", and the paragraph tags must
    // leave exactly the path.
    tip.remove(QChar(0x200B)).remove("<p>").remove("</p>");
    EXPECT_EQ(tip.toStdString(), deep);
    // The path is wider than the column, so the middle elision actually takes effect.
    EXPECT_GT(dialog.m_list->fontMetrics().horizontalAdvance(QString::fromStdString(deep)),
              dialog.m_list->columnWidth(0))
        << "the path does not fit, so the view shortens it";
}

TEST_F(ChecksumWindow, CanBeResizedAndItsControlsFollow) {
    CChecksumDlg dialog;
    dialog.show();
    const QSize start = dialog.size();
    // The window opens at its minimum height, so it cannot be made shorter, but it can be widened.
    EXPECT_EQ(dialog.minimumSize().height(), start.height());
    EXPECT_GT(dialog.maximumSize().width(), start.width());
    const QRect list = dialog.m_list->geometry();
    QWidget* ok = FindControl(dialog, IDOK);
    QWidget* save = FindControl(dialog, IDC_SAVE);
    const QRect okAt = ok->geometry(), saveAt = save->geometry();
    dialog.resize(start + QSize(200, 100));
    // The list takes the whole growth; OK moves right by half the added width, 100 of 200, staying
    // centred, and Save by all of it, staying at the right edge.
    EXPECT_EQ(dialog.m_list->geometry(), list.adjusted(0, 0, 200, 100));
    EXPECT_EQ(ok->geometry(), okAt.translated(100, 100)) << "centred under the list";
    EXPECT_EQ(save->geometry(), saveAt.translated(200, 100)) << "at the right edge";
}

TEST_F(ChecksumWindow, ChecksumButtonOpensItOverTheListWithoutTouchingTheFields) {
    auto chooser = std::make_unique<test::ScriptedChooser>();
    auto* script = chooser.get();
    CFileCoderDlg main(std::move(chooser));
    test::ModalAnswerer answerer(&main);
    main.show();
    // Waits for the one chooser call the main window makes once shown, before the test starts
    // clicking.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script->calls == 1; }, 2000));
    auto* files = main.findChild<QLineEdit*>("IDC_FILE_NAMES");
    auto* password = main.findChild<QLineEdit*>("IDC_PASSWORD");
    auto* checksum = main.findChild<QPushButton*>("IDC_CHECKSUM");

    // With no file names the button shows one warning box owned by the main window and opens no
    // checksum window.
    QTest::mouseClick(checksum, Qt::LeftButton);
    auto boxes = answerer.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Calculating Checksum");
    EXPECT_EQ(boxes[0].text, "No File Names");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].buttonCount, 1);
    EXPECT_TRUE(boxes[0].ownedByExpected);
    EXPECT_EQ(answerer.UnexpectedDialogs(), 0) << "no window without file names";

    files->setFocus();
    QTest::keyClicks(files, "abc.txt;missing;empty");
    password->setFocus();
    QTest::keyClicks(password, "xy");  // too short for a command; Checksum does not care
    Rows rows;
    // The checksum window opens modally, so this handler waits for its fill, reads its rows and
    // accepts it, and mouseClick returns only after that.
    answerer.OnDialog([&rows](QDialog* d) {
        auto* window = qobject_cast<CChecksumDlg*>(d);
        if (window != nullptr && window->m_list != nullptr) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Filling(); }, 5000));
            rows = RowsOf(*window->m_list);
        }
        d->accept();
    });
    QTest::mouseClick(checksum, Qt::LeftButton);
    EXPECT_EQ(rows, (Rows{{"abc.txt", kAbc}, {"empty", kEmpty}}));
    EXPECT_TRUE(answerer.TakeBoxes().empty()) << "a missing file is left out silently";
    // Checksum leaves both fields as typed and keeps the encode button enabled.
    EXPECT_EQ(files->text(), "abc.txt;missing;empty");
    EXPECT_EQ(password->text(), "xy");
    EXPECT_TRUE(main.m_encodeButton->isEnabled());
}

}  // namespace
}  // namespace kestrin
