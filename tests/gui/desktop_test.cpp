// Files from the desktop: a drop of files onto the dialog, files named on the command line,
// and --help and --version, which work without a display.

#include "gui_test_support.h"
#include "main_dialog_rig.h"
#include "support/test_support.h"
#include "ui/command_line.h"
#include "ui/main_dialog.h"
#include "version.h"

#include <QApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using test::ExpectBoxes;
using test::Rig;
using test::Warning;

QUrl FileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

// Drags `urls` over `target` and drops them there, as a file manager does.
void Drop(QWidget* target, const QList<QUrl>& urls) {
    // The mime data lives on the stack and both events point at it. This holds because sendEvent
    // delivers each event synchronously, before the function returns.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The drop is only sent if the enter event was accepted, as in a real drag. Being an ASSERT in
    // a void helper, a failure here returns from Drop alone; the calling test goes on.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
}

// Target 0 stands for the dialog itself rather than one of its edits. The drop must behave the
// same wherever it lands, including on the password field, which must not take the URLs as typed
// text.
TEST(Desktop, DroppedFilesReplaceTheListAsAChoiceDoes) {
    for (const int target : {IDC_FILE_NAMES, IDC_PASSWORD, 0}) {
        SCOPED_TRACE(target);
        Rig rig;
        std::filesystem::create_directory(rig.Dir() / "from");
        const std::string a = rig.Path("from/a report.txt"), b = rig.Path("b.bin");
        test::WriteFileBytes(a, test::BytesOf("a"));
        test::WriteFileBytes(b, test::BytesOf("b"));
        // Filling in a name that does not exist and pressing Encode fails with two boxes and
        // disables the commands. The drop can then be seen to re-enable them, as a new choice
        // would.
        rig.Fill("old.txt", "typed12", "typed12");
        rig.Click(IDC_ENCODE);  // old.txt fails; the commands are then unavailable
        EXPECT_EQ(rig.answerer->TakeBoxes().size(), 2u);
        ASSERT_TRUE(rig.CommandsDisabled());

        // The cast gives both branches of the conditional one pointer type.
        Drop(target == 0 ? static_cast<QWidget*>(rig.dialog.get()) : rig.Edit(target),
             {FileUrl(a), FileUrl(b)});
        // Names are joined with ";" in drop order. The current folder becomes "from", the folder
        // of the first dropped file, even though b lies in the rig's own folder.
        EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text().toStdString(), a + ";" + b);
        EXPECT_EQ(rig.dialog->m_fileNames, a + ";" + b);
        EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), "typed12") << "not a text drop into a field";
        EXPECT_TRUE(rig.CommandsEnabled());
        EXPECT_EQ(std::filesystem::current_path(), rig.Dir() / "from") << "where copies go";
        // Focus moves to the password, the next thing a user has to fill in.
        EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_PASSWORD));
    }
}

// One non-local URL refuses the whole drop: the list keeps "kept.txt" even though a.txt is a local
// file.
TEST(Desktop, ADropOfSomethingElseThanLocalFilesIsRefused) {
    Rig rig;
    const std::string a = rig.Path("a.txt");
    test::WriteFileBytes(a, test::BytesOf("a"));
    rig.Fill("kept.txt", "", "");
    // Drop still expects both events to be accepted. The refusal shows as a warning box, not as a
    // rejected event.
    Drop(rig.Edit(IDC_FILE_NAMES), {FileUrl(a), QUrl("https://example.org/x.txt")});
    ExpectBoxes(rig.answerer->TakeBoxes(),
                {Warning("Files coding",
                         "Only local files can be dropped here, not https://example.org/x.txt")});
    EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text(), "kept.txt");
}

// When files are named at start the dialog does not open its chooser, so the script must record
// zero calls.
TEST(Desktop, FilesGivenAtStartFillTheListAndTheChooserStaysShut) {
    test::TempDir dir;
    test::CurrentDirGuard cwd(dir.Path());
    std::filesystem::create_directory(dir.Path() / "sub");
    test::WriteFileBytes(dir / "sub/one.txt", test::BytesOf("1"));
    test::WriteFileBytes(dir / "two.txt", test::BytesOf("2"));

    // The first element stands for the program name, as argv[0] does.
    const CommandLine line = ParseCommandLine(
        QStringList{"kestrin", "sub/one.txt", QString::fromStdString(dir / "two.txt")});
    ASSERT_EQ(line.action, CommandLine::Action::Run);
    auto chooser = std::make_unique<test::ScriptedChooser>();
    auto* script = chooser.get();
    CFileCoderDlg dialog(std::move(chooser));
    test::ModalAnswerer answerer(&dialog);
    dialog.SetStartFiles(line.files);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // The wait gives any deferred opening of the chooser time to happen before the call count is
    // read.
    QTest::qWait(200);
    EXPECT_EQ(script->calls, 0);
    // The relative "sub/one.txt" is resolved against the current folder, so the list holds only
    // absolute paths. The current folder then moves to sub, the folder of the first file.
    const std::string list = (dir / "sub/one.txt") + ";" + (dir / "two.txt");
    EXPECT_EQ(dialog.m_fileNames, list);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("IDC_FILE_NAMES")->text().toStdString(), list);
    EXPECT_EQ(std::filesystem::current_path(), dir.Path() / "sub");
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QLineEdit*>("IDC_PASSWORD"));
    EXPECT_TRUE(answerer.TakeBoxes().empty());
    // UnexpectedDialogs counts modal dialogs that appeared without a box record being expected.
    EXPECT_EQ(answerer.UnexpectedDialogs(), 0);
}

// The File list cannot carry a name with ";": wherever such a name comes from, it is refused
// with a message that names it, the other names are taken, and no file it would have been cut
// into is coded in its place. A choice whose every name is refused changes nothing.
TEST(Desktop, ANameWithASemicolonIsRefusedWhereverItComesFrom) {
    // Each source of names is tried twice: with the semicolon name next to a good one, and with it
    // alone.
    enum class Way { Chooser, Drop, CommandLine };
    for (const Way way : {Way::Chooser, Way::Drop, Way::CommandLine}) {
        for (const bool alone : {false, true}) {
            SCOPED_TRACE(static_cast<int>(way));
            SCOPED_TRACE(alone);
            test::TempDir dir;
            test::CurrentDirGuard cwd(dir.Path());
            std::filesystem::create_directory(dir.Path() / "pick");
            const std::string semi = dir / "pick/notes;report.txt", good = dir / "pick/good.txt";
            test::WriteFileBytes(semi, test::BytesOf("notes"));
            test::WriteFileBytes(good, test::BytesOf("good"));
            // What the name would be cut into, as a full path and beside either current folder.
            for (const char* decoy : {"pick/notes", "pick/report.txt", "notes", "report.txt"})
                test::WriteFileBytes(dir / decoy, test::BytesOf(decoy));
            const std::vector<std::string> given =
                alone ? std::vector<std::string>{semi} : std::vector<std::string>{semi, good};

            auto chooser = std::make_unique<test::ScriptedChooser>();
            auto* script = chooser.get();
            CFileCoderDlg dialog(std::move(chooser));
            test::ModalAnswerer answerer(&dialog);
            // Start files are set before show, because with them the dialog skips the chooser it
            // would otherwise open at startup.
            if (way == Way::CommandLine)
                dialog.SetStartFiles(given);
            dialog.show();
            QApplication::setActiveWindow(&dialog);
            // Without start files the dialog opens the chooser once on show, and the empty script
            // answers it. Waiting for that call keeps the startup chooser apart from the test's
            // own choice.
            if (way != Way::CommandLine) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return script->calls == 1; }, 2000));
            }
            if (way == Way::Chooser) {
                // This answer is queued for the OnBrowse call that follows.
                script->answers.push_back(given);
                dialog.OnBrowse();
            } else if (way == Way::Drop) {
                QList<QUrl> urls;
                for (const std::string& path : given)
                    urls.push_back(FileUrl(path));
                Drop(&dialog, urls);
            }
            // The warning box may come after an event-loop turn, so boxes are gathered for up to
            // two seconds. qWaitFor's result is dropped because the count is asserted next.
            std::vector<test::BoxRecord> boxes;
            (void)QTest::qWaitFor(
                [&] {
                    for (test::BoxRecord& box : answerer.TakeBoxes())
                        boxes.push_back(std::move(box));
                    return !boxes.empty();
                },
                2000);
            // There is exactly one box even when two names were given, since only the semicolon
            // name is refused.
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].caption, "Files coding");
            EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
            // The text must carry the full path and the ";" in quotes. The informative text must
            // point to renaming the file or to the command-line tool.
            EXPECT_TRUE(boxes[0].text.contains(QString::fromStdString(semi)));
            EXPECT_TRUE(boxes[0].text.contains("\";\""));
            EXPECT_TRUE(boxes[0].informative.contains("Rename the file"));
            EXPECT_TRUE(boxes[0].informative.contains("kestrin-cli"));
            // With two names given, only good remains, with no separator left behind.
            EXPECT_EQ(dialog.m_fileNames, alone ? "" : good);

            // Encode codes the other name alone; with none, the list is empty.
            auto* password = dialog.findChild<QLineEdit*>("IDC_PASSWORD");
            auto* again = dialog.findChild<QLineEdit*>("IDC_PASSWORD_AGAIN");
            password->setText("secret12");
            again->setText("secret12");
            // Encode runs on the matching passwords. With an empty list the single box reads "No
            // File Names" instead of the success text.
            dialog.OnEncode();
            boxes = answerer.TakeBoxes();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, alone ? "No File Names" : "File(s) encoded");
            std::vector<std::string> copies;
            // The scan is recursive, so a copy of any decoy, in pick or in the top folder, would
            // show up among the copies.
            for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
                if (entry.path().filename().string().starts_with("crcopy_"))
                    copies.push_back(entry.path().filename().string());
            }
            EXPECT_EQ(copies, alone ? std::vector<std::string>{}
                                    : std::vector<std::string>{"crcopy_good.txt"});
            EXPECT_EQ(answerer.UnexpectedDialogs(), 0);
        }
    }
}

// Each case gives the arguments, the expected action and files, and a prefix of the printed text.
// An empty prefix compares substr(0, 0), so it checks nothing.
TEST(Desktop, TheCommandLineTakesFilesHelpAndVersion) {
    SetApplicationInfo();
    const std::string version = "kestrin (Kestrin) " + std::string(kVersion) + "\n" +
                                "Copyright (C) 2026 The Kestrin developers.\n" +
                                "License MIT: <https://opensource.org/licenses/MIT>.\n";
    struct Case {
        std::vector<QString> arguments;
        CommandLine::Action action;
        std::vector<std::string> files;
        std::string textStart;
    };
    // "b c;d" stays one file: the parser does not split on ";". "--" ends the options, so "-x" is
    // a file. "-h" after a file gives help and drops the file.
    const Case cases[] = {
        {{"kestrin"}, CommandLine::Action::Run, {}, ""},
        {{"kestrin", "a.txt", "b c;d"}, CommandLine::Action::Run, {"a.txt", "b c;d"}, ""},
        {{"kestrin", "--", "-x"}, CommandLine::Action::Run, {"-x"}, ""},
        {{"/usr/bin/kestrin", "--help"},
         CommandLine::Action::Help,
         {},
         "Usage: kestrin [options] [FILE...]\n"},
        {{"kestrin", "a.txt", "-h"}, CommandLine::Action::Help, {}, "Usage: kestrin"},
        {{"kestrin", "--version"}, CommandLine::Action::Version, {}, version},
        {{"kestrin", "-platform", "xcb", "-v"}, CommandLine::Action::Version, {}, version},
        // The toolkit's own options are its to take, in either form, with their values.
        {{"kestrin", "-platform", "offscreen", "--style=fusion", "-reverse", "a", "-style", "b"},
         CommandLine::Action::Run,
         {"a"},
         ""},
        {{"kestrin", "--bogus"},
         CommandLine::Action::Error,
         {},
         "kestrin: Unknown option 'bogus'.\nTry 'kestrin --help' for more information.\n"},
    };
    for (const Case& c : cases) {
        QStringList arguments;
        for (const QString& a : c.arguments)
            arguments << a;
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CommandLine line = ParseCommandLine(arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.files, c.files);
        // substr clamps to the text's length, so a text shorter than the prefix fails the
        // comparison.
        EXPECT_EQ(line.text.substr(0, c.textStart.size()), c.textStart);
    }
    // These values are set by SetApplicationInfo, called at the top of this test.
    EXPECT_EQ(QGuiApplication::desktopFileName(), "org.morvantis.Kestrin");
    EXPECT_EQ(QCoreApplication::organizationName(), "Morvantis");
    EXPECT_EQ(QCoreApplication::applicationName(), "kestrin");
    EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), kVersion);
    // No display name: X11 would add it to every window's title.
    CFileCoderDlg dialog(std::make_unique<test::ScriptedChooser>());
    EXPECT_EQ(dialog.windowTitle().toStdString(),
              R"(Files coding. "Morvantis". Version )" + std::string(kVersion) + ".");
}

// What the built program prints and its status, run with no display at all.
struct Printed {
    // The status is -1 when popen fails or the child did not exit normally.
    int status;
    std::string out;
};
Printed RunWithoutDisplay(const std::string& arguments) {
    // env -u clears every display variable, so the program has no window system to reach. The
    // binary path is single-quoted, while arguments are appended raw so callers can add shell
    // redirections.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(KESTRIN_PATH) + "' " + arguments;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {-1, ""};
    std::string out;
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status; WEXITSTATUS gives the exit code only when WIFEXITED is true.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(Desktop, HelpAndVersionNeedNoDisplay) {
    // stderr is discarded, so only what goes to stdout is compared.
    const Printed help = RunWithoutDisplay("--help 2>/dev/null");
    EXPECT_EQ(help.status, 0);
    // 35 is the length of the expected usage line, including its newline.
    EXPECT_EQ(help.out.substr(0, 35), "Usage: kestrin [options] [FILE...]\n");
    EXPECT_NE(help.out.find("--version"), std::string::npos);
    const Printed version = RunWithoutDisplay("--version 2>/dev/null");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.substr(0, version.out.find('\n')),
              "kestrin (Kestrin) " + std::string(kVersion));
    EXPECT_NE(version.out.find("\nCopyright (C) 2026 The Kestrin developers.\n"),
              std::string::npos);
    // A usage error too: status 2, before the window system is asked for.
    for (const char* arguments : {"--bogus", "-platform offscreen --bogus"}) {
        SCOPED_TRACE(arguments);
        // 2>&1 brings the error text into the captured output. A toolkit option placed before the
        // bad one must not change the status or the text.
        const Printed wrong = RunWithoutDisplay(std::string(arguments) + " 2>&1");
        EXPECT_EQ(wrong.status, 2);
        EXPECT_EQ(wrong.out,
                  "kestrin: Unknown option 'bogus'.\nTry 'kestrin --help' for more information.\n");
    }
}

}  // namespace
}  // namespace kestrin
