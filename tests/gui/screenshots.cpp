// Saves pictures of the real windows, drawn by Qt from their templates, into the folder given
// as the first argument: main-dialog.png, progress.png, question.png, checksums.png,
// checksums-stopped.png, checksums-verified.png, about-box.png, warning.png; in the user's
// language when Kestrin has a translation for it, named with the language (main-dialog-ru.png
// under ru_RU.UTF-8).

#include "checksum/checksum_lines.h"
#include "dialogkit/translation.h"
#include "gui_test_support.h"
#include "platform/threads.h"
#include "support/test_support.h"
#include "ui/about_box.h"
#include "ui/checksum_dialog.h"
#include "ui/dialog_notifier.h"
#include "ui/main_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/resource.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

namespace {

// The language of the pictures' names: none for the design's English.
QString g_language;

bool Save(QWidget& window, const QDir& folder, const char* name) {
    QString file = name;
    if (!g_language.isEmpty())
        file.replace(".png", "-" + g_language + ".png");
    const bool saved = window.grab().save(folder.filePath(file));
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(folder.filePath(file)));
    return saved;
}

// Runs `show`, which brings up a modal message box, pictures the box while it is up and
// closes it with `answer`. False when no box came or the picture was not saved.
bool SaveBox(const QDir& folder, const char* name, QMessageBox::StandardButton answer,
             const std::function<void()>& show) {
    bool shown = false, saved = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        shown = true;
        saved = Save(*box, folder, name);
        box->button(answer)->click();
    });
    watch.start(20);
    show();
    return shown && saved;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("kestrin");
    if (kestrin::InstallTranslations(app))
        g_language = QLocale(QString::fromLocal8Bit(qgetenv("LANG"))).name().section('_', 0, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: ui_screenshots <folder>\n");
        return 2;
    }
    // Taken before the current directory moves to the sample files.
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    kestrin::test::TempDir dir;
    kestrin::test::CurrentDirGuard cwd(dir.Path());
    for (const char* name : {"report.txt", "photo.jpg", "crcopy_report.txt"})
        kestrin::test::WriteFileBytes(dir / name, kestrin::test::BytesOf(name));
    const std::string list = (dir / "report.txt") + ";" + (dir / "photo.jpg");

    auto chooser = std::make_unique<kestrin::test::ScriptedChooser>();
    chooser->answers.push_back(std::vector<std::string>{dir / "report.txt", dir / "photo.jpg"});
    kestrin::CFileCoderDlg main(std::move(chooser));
    main.show();
    bool ok = QTest::qWaitFor([&] { return main.m_fileNames == list; }, 2000);
    for (const char* name : {"IDC_PASSWORD", "IDC_PASSWORD_AGAIN"})
        main.findChild<QLineEdit*>(name)->setText("password");
    ok &= Save(main, folder, "main-dialog.png");

    // The question of an Encode whose copy exists: pictured while it is up, then cancelled.
    ok &= SaveBox(folder, "question.png", QMessageBox::Cancel,
                  [&] { main.findChild<QPushButton*>("IDC_ENCODE")->click(); });

    // The progress window as a long batch shows it, two seconds into the second of four files.
    kestrin::CProgressDlg progress(kestrin::Command::Encode, &main);
    progress.show();
    kestrin::CodingRun::State state;
    state.file = 1;
    state.files = 4;
    state.bytesDone = 1'640'000'000;
    state.bytesTotal = 4'000'000'000;
    progress.Update(state, dir / "photo.jpg", 2.0);
    ok &= Save(progress, folder, "progress.png");
    progress.hide();

    kestrin::CAboutBox about(&main);
    about.show();
    ok &= Save(about, folder, "about-box.png");
    about.hide();

    kestrin::CChecksumDlg checksums(&main);
    checksums.m_fileNames = list + ";missing.txt;" + (dir / "crcopy_report.txt");
    checksums.show();
    ok &= QTest::qWaitFor([&] { return !checksums.Filling(); }, 5000);
    ok &= Save(checksums, folder, "checksums.png");
    checksums.hide();

    // Cancel while large files are hashed: more of them than hashing threads, so that the
    // last files are not reached.
    std::string large = list;
    for (std::size_t i = 0; i <= kestrin::WorkerThreadCount(); ++i) {
        const std::string name = dir / ("video-" + std::to_string(i + 1) + ".mkv");
        kestrin::test::WriteFileBytes(name, {});
        std::filesystem::resize_file(name, 20'000'000'000);
        large += ";" + name;
    }
    large += ";" + (dir / "crcopy_report.txt");
    kestrin::CChecksumDlg stopped(&main);
    stopped.m_fileNames = large;
    stopped.show();
    QTest::qWait(700);
    stopped.findChild<QPushButton*>("IDC_STOP")->click();
    ok &= QTest::qWaitFor([&] { return !stopped.Filling(); }, 5000);
    ok &= Save(stopped, folder, "checksums-stopped.png");
    stopped.hide();

    // Verify against a saved list after one file changed and one went.
    const std::string sums = dir / "checksums.txt";
    std::string lines;
    for (const char* name : {"report.txt", "photo.jpg", "notes.txt"}) {
        kestrin::test::WriteFileBytes(dir / name, kestrin::test::BytesOf(name));
        kestrin::Digest digest;
        (void)kestrin::HashFile(dir / name, digest);
        lines += kestrin::ChecksumLine(digest, name, kestrin::ChecksumForm::Compact) + "\n";
    }
    kestrin::test::WriteFileBytes(sums, kestrin::test::BytesOf(lines));
    kestrin::test::WriteFileBytes(dir / "photo.jpg", kestrin::test::BytesOf("changed"));
    std::filesystem::remove(dir / "notes.txt");
    kestrin::CChecksumDlg verified(&main);
    verified.m_fileNames = list;
    verified.show();
    ok &= QTest::qWaitFor([&] { return !verified.Filling(); }, 5000);
    verified.VerifyList(sums);
    ok &= QTest::qWaitFor([&] { return !verified.Filling(); }, 5000);
    ok &= Save(verified, folder, "checksums-verified.png");
    verified.hide();

    // A failure's box as a single-file operation shows it: the text, then the system's reason.
    const std::string documents = dir / "Documents";
    ok &= SaveBox(folder, "warning.png", QMessageBox::Ok, [&] {
        kestrin::DialogNotifier(&main).failure({.kind = kestrin::FailureKind::Open,
                                                .operation = kestrin::CodingOperation::Encode,
                                                .path = documents,
                                                .output = "crcopy_Documents",
                                                .file = documents,
                                                .error = EISDIR});
    });
    return ok ? 0 : 1;
}
