// What the main dialog refuses and what it reports: passwords it cannot code as typed, the
// password fields' show toggle, the system's reason under a failure, and what a batch did.

#include "cli/run_cli.h"

#include "gui_test_support.h"
#include "main_dialog_rig.h"
#include "support/test_support.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using test::BoxRecord;
using test::ExpectBoxes;
using test::Information;
using test::Rig;
using test::Warning;

// The dialog's tooltip and warning must equal this text exactly, while the CLI's error output only
// has to contain it.
constexpr char kUnmapped[] = "Password has a character that code page 1251 lacks";

// Whether every character of UTF-8 `text` is ASCII or Cyrillic, as in the cases below.
bool FitsIn1251(const char* text) {
    // Only code points below 0x80, or from 0x410 to 0x44F, count as fitting. For example,
    // "grüße123" fails at ü (0xFC), while "grusse123" passes.
    for (const QChar c : QString::fromUtf8(text)) {
        if (c.unicode() >= 0x80 && !(c.unicode() >= 0x410 && c.unicode() <= 0x44F))
            return false;
    }
    return true;
}

// What kestrin-cli writes on its error stream for `arguments`.
std::string CliErrors(const std::vector<std::string>& arguments) {
    std::istringstream in;
    std::ostringstream out, err;
    // argv[0] is the program name. The rest point into the strings of `arguments`, which outlive
    // the call. RunCli's result is dropped because only the error text is compared.
    std::vector<const char*> argv{"kestrin-cli"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    (void)RunCli(static_cast<int>(argv.size()), argv.data(), CliStreams{in, out, err, ""});
    return err.str();
}

TEST(Passwords, ACharacterThat1251LacksIsKeptFlaggedAndRefusedBeforeTheLengthRule) {
    struct Case {
        const char* name;
        int command;
        bool withList;
        const char* password;
        const char* again;
        const char* caption;
        const char* text;
        bool emptied;
    };
    // The "grü" case is too short, yet it gets the 1251 warning, so that check comes first. The
    // empty-list case gets "No File Names" instead and leaves both fields filled. In the last case
    // only the retyped password lacks a 1251 character, and the mismatch is reported.
    const Case cases[] = {
        {"encode", IDC_ENCODE, true, "grüße123", "grüße123", "Files encoding", kUnmapped, true},
        {"decode", IDC_DECODE, true, "grüße123", "", "Files Decoding", kUnmapped, true},
        {"before the length rule", IDC_ENCODE, true, "grü", "grü", "Files encoding", kUnmapped,
         true},
        {"after the empty list", IDC_ENCODE, false, "grüße123", "grüße123", "Files encoding",
         "No File Names", false},
        {"the retyped one is not equal", IDC_ENCODE, true, "grusse123", "grüße123",
         "Files encoding", "Passwords not equal", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        const std::string plain = rig.Path("plain.txt");
        test::WriteFileBytes(plain, test::BytesOf("plain text"));
        rig.Type(IDC_FILE_NAMES, c.withList ? QString::fromStdString(plain) : QString());
        // Every character stays in the field, and the one 1251 lacks is flagged at once.
        rig.Type(IDC_PASSWORD, QString::fromUtf8(c.password).left(2));
        EXPECT_FALSE(QToolTip::isVisible());
        test::TypeText(rig.Edit(IDC_PASSWORD), QString::fromUtf8(c.password).mid(2));
        EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), QString::fromUtf8(c.password));
        if (!FitsIn1251(c.password)) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), kUnmapped);
        }
        rig.Type(IDC_PASSWORD_AGAIN, QString::fromUtf8(c.again));
        EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text(), QString::fromUtf8(c.again));

        rig.Click(c.command);
        ExpectBoxes(rig.answerer->TakeBoxes(), {Warning(c.caption, c.text)});
        EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text().isEmpty(), c.emptied);
        // The retyped field is also empty when nothing was typed into it, as in the decode case,
        // where `again` is "".
        EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text().isEmpty(), c.emptied || !*c.again);
        if (c.emptied) {
            EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_PASSWORD));
        }
        // A refusal leaves the plain file as it was, writes no coded copy and keeps the commands
        // enabled.
        EXPECT_EQ(test::ReadFileBytes(plain), test::BytesOf("plain text"));
        EXPECT_FALSE(std::filesystem::exists(rig.Path("crcopy_plain.txt")));
        EXPECT_TRUE(rig.CommandsEnabled());
    }

    // kestrin-cli refuses the same password in the same words.
    test::TempDir dir;
    // The password file ends in a newline, and the CLI still refuses the password with the same
    // words.
    test::WriteFileBytes(dir / "password", test::BytesOf("grüße123\n"));
    test::WriteFileBytes(dir / "plain.txt", test::BytesOf("plain text"));
    const std::string errors =
        CliErrors({"decode", "--password-file", dir / "password", dir / "plain.txt"});
    EXPECT_NE(errors.find(kUnmapped), std::string::npos) << errors;
}

TEST(Passwords, TheShowToggleShowsThePasswordButNeverLetsItBeCopied) {
    for (const int id : {IDC_PASSWORD, IDC_PASSWORD_AGAIN}) {
        SCOPED_TRACE(id);
        Rig rig;
        QLineEdit* edit = rig.Edit(id);
        auto* toggle = edit->findChild<QAction*>("showPasswordAction");
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isChecked()) << "hidden at first";
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        rig.Type(id, "secret12");
        toggle->trigger();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(edit->text(), "secret12");

        // The clipboard is seeded with "before" so that any copy or cut would show up as a change.
        QApplication::clipboard()->setText("before");
        edit->setFocus();
        edit->selectAll();
        // Copy and cut are tried while the password is shown in Normal mode; neither the clipboard
        // nor the field's text may change.
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
        QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), "before");
        EXPECT_EQ(edit->text(), "secret12");
        EXPECT_FALSE(edit->dragEnabled());
        // Its context menu offers no Copy or Cut either.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                    edit->mapToGlobal(QPoint(2, 2)));
        // The menu is created as a child of the edit, which is how findChild finds it.
        QApplication::sendEvent(edit, &menuEvent);
        QMenu* menu = edit->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        int copyOrCut = 0;
        for (QAction* action : menu->actions()) {
            const QString text = action->text();
            // Copy and Cut are found by their text ending in the platform's native shortcut text.
            // Exactly two must match, and both must be disabled.
            if (text.endsWith(
                    QKeySequence(QKeySequence::Copy).toString(QKeySequence::NativeText)) ||
                text.endsWith(QKeySequence(QKeySequence::Cut).toString(QKeySequence::NativeText))) {
                ++copyOrCut;
                EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
            }
        }
        EXPECT_EQ(copyOrCut, 2);
        menu->close();

        // A second trigger returns the field to Password mode.
        toggle->trigger();
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    }
}

// The system's reason for `error`, as the C library words it.
QString Reason(int error) {
    // strerror's text is converted from the local 8-bit encoding, so it can be compared with the
    // dialog's informative text.
    return QString::fromLocal8Bit(std::strerror(error));
}

TEST(Reasons, AWarningCarriesTheSystemsReasonAsKestrinCliPrintsIt) {
    struct Case {
        const char* name;
        std::string file;  // made in the rig's folder
        int error;
    };
    // The 250-byte name can be created, but its copy's name is over the 255-byte limit common file
    // systems set for a name, which gives ENAMETOOLONG.
    const std::string longName(250, 'a');  // its coded copy's name is 257 bytes long
    const Case cases[] = {
        {"a folder", "folder", EISDIR},
        {"a missing file", "missing", ENOENT},
        {"a copy's name too long", longName, ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // Every case creates the folder, the long-named file and the password file, so only c.file
        // decides which error comes up. "missing" is never created.
        std::filesystem::create_directory(rig.Path("folder"));
        test::WriteFileBytes(rig.Path(longName), test::BytesOf("x"));
        test::WriteFileBytes(rig.Path("password"), test::BytesOf("secret12\n"));
        rig.Fill(QString::fromStdString(rig.Path(c.file)), "secret12", "secret12");
        rig.Click(IDC_ENCODE);
        const std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
        // One warning for the failed file, then the completion box.
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, "File encoding");
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        EXPECT_TRUE(boxes[0].text.startsWith("Error "));
        EXPECT_EQ(boxes[0].informative, Reason(c.error));
        // Wide enough for its caption, and no wider than the screen however long the path.
        const QFontMetrics metrics(QApplication::font());
        // The box must be more than 100 pixels wider than its caption's text, yet stay within the
        // screen's available width.
        EXPECT_GT(boxes[0].width, metrics.horizontalAdvance(boxes[0].caption) + 100);
        EXPECT_LE(boxes[0].width, rig.dialog->screen()->availableGeometry().width());
        EXPECT_TRUE(boxes[0].textFits) << "a long path wraps rather than being cut off";
        EXPECT_EQ(boxes[1].text, "File(s) encoded");
        EXPECT_EQ(boxes[1].informative, "Encoded: 0. Failed: 1. Skipped (No): 0.");

        const test::CurrentDirGuard sameFolder(rig.Dir());
        const std::string errors =
            CliErrors({"encode", "--password-file", rig.Path("password"), rig.Path(c.file)});
        // The CLI's error output must contain the very reason the dialog's warning showed.
        EXPECT_NE(errors.find(boxes[0].informative.toStdString()), std::string::npos) << errors;
    }
}

TEST(BatchCounts, TheCompletionBoxCountsCodedFailedAndSkippedAndNamesTheFolder) {
    Rig rig;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "crcopy_b.txt"})
        test::WriteFileBytes(rig.Path(name), test::BytesOf(name));
    rig.answerer->Answer(QMessageBox::No);  // leave b.txt's existing copy alone
    // a.txt and c.txt get coded, b.txt is skipped because its copy exists and the answer is No,
    // and missing fails: 2 encoded, 1 failed, 1 skipped.
    rig.Fill("a.txt;b.txt;missing;c.txt", "secret12", "secret12");
    rig.Click(IDC_ENCODE);
    const std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
    // The replace question comes before any coding, then the error for missing, then the
    // completion box.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes[1].text, "Error open file missing");
    EXPECT_EQ(boxes[2].caption, "Files coding");
    EXPECT_EQ(boxes[2].text, "File(s) encoded");
    // The completion text names the rig's folder, written with native separators.
    EXPECT_EQ(
        boxes[2].informative.toStdString(),
        "Encoded: 2. Failed: 1. Skipped (No): 1.\nCopies are in " +
            QDir::toNativeSeparators(QString::fromStdString(rig.Dir().string())).toStdString());
    // The old copy still holds its own name as its bytes, so answering No kept it unchanged.
    EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_b.txt")), test::BytesOf("crcopy_b.txt"));
    EXPECT_TRUE(std::filesystem::exists(rig.Path("crcopy_c.txt")));
    // After a batch that ran, the commands end up disabled, unlike after the refusals above.
    EXPECT_TRUE(rig.CommandsDisabled());
}

}  // namespace
}  // namespace kestrin
