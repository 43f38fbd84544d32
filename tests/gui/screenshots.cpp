// Saves pictures of the real windows, drawn by Qt from their templates, into the folder given
// as the first argument: main-dialog.png, progress.png, question.png, checksums.png,
// about-box.png, warning.png; in the user's language when Kestrin has a translation for it,
// named with the language (main-dialog-ru.png under ru_RU.UTF-8).

#include "dialogkit/qt_notifier.h"
#include "dialogkit/translation.h"
#include "filecoding/commands.h"
#include "gui_test_support.h"
#include "support/test_support.h"
#include "ui/about_box.h"
#include "ui/checksum_dialog.h"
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

#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
    bool asked = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        asked = true;
        ok &= Save(*box, folder, "question.png");
        box->button(QMessageBox::Cancel)->click();
    });
    watch.start(20);
    main.findChild<QPushButton*>("IDC_ENCODE")->click();
    watch.stop();
    ok &= asked;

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

    QMessageBox warning(
        QMessageBox::Warning, kestrin::Translated(kestrin::kPasswordsNotEqualCaption),
        kestrin::Translated(kestrin::kPasswordsNotEqualText), QMessageBox::Ok, &main);
    warning.show();
    ok &= Save(warning, folder, "warning.png");
    return ok ? 0 : 1;
}
