// Encode and Decode through the real main dialog (offscreen) beside kestrin-cli on the same
// files, in one process: the dialog's batch on its worker thread against RunCli, best of a few
// runs each, outputs removed before every run so that both write new files and nothing asks.
//   dialog_bench [FILES] [MB_PER_FILE] [RUNS]     (defaults 4 files of 256 MB, 3 runs)
// Prints MB/s for both and the dialog's share of the command line's rate.

#include "cli/run_cli.h"
#include "dialogkit/file_chooser.h"
#include "ui/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Written to the password file for the command line and typed into both dialog fields, so both
// sides code with the same password.
constexpr char kPassword[] = "benchmark7";

// The chooser is not used: the files are typed into the list.
class NoChooser : public kestrin::FileChooser {
public:
    // Every choice answers as if cancelled, so nothing opens a file dialog.
    std::optional<std::vector<std::string>> ChooseFiles() override { return std::nullopt; }
    std::optional<std::string> ChooseSaveFile(const std::string&) override { return std::nullopt; }
    std::optional<std::string> ChooseOpenFile() override { return std::nullopt; }
};

// Fills 1 << 17 words (1,048,576 bytes) per write and trims the last one: 256,000,000 bytes take
// 244 full blocks and then 147,456 bytes. Seed i + 1 gives each file different content.
void WriteRandomFile(const fs::path& path, std::size_t bytes, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary);
    for (std::size_t done = 0; done < bytes;) {
        for (uint64_t& word : block)
            word = random();
        const std::size_t n = std::min(bytes - done, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
}

// Seconds from the click on `button` to the completion box, which is then closed.
double TimeDialogRun(kestrin::CFileCoderDlg& dialog, const char* button) {
    // Stays at the default until the first tick that finds the box; later ticks leave it as it is.
    Clock::time_point end{};
    QTimer watch;
    // Runs on each 1 ms tick while events are handled, looking for a visible modal message box.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        if (end == Clock::time_point{})
            end = Clock::now();
        // Warning or error boxes are still closed and timed, but their text goes to stderr.
        if (box->icon() != QMessageBox::Information)
            std::fprintf(stderr, "dialog_bench: %s\n", qPrintable(box->text()));
        // Pressing Ok lets the batch's completion end, so the click below can return.
        box->button(QMessageBox::Ok)->click();
    });
    watch.start(1);
    const Clock::time_point start = Clock::now();
    dialog.findChild<QPushButton*>(button)->click();
    watch.stop();
    return std::chrono::duration<double>(end - start).count();
}

double TimeCli(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    // An empty input and captured output streams: the run reads no answers and writes nothing to
    // the terminal.
    std::istringstream in;
    std::ostringstream out, err;
    const Clock::time_point start = Clock::now();
    const int status = kestrin::RunCli(static_cast<int>(argv.size()), argv.data(),
                                       kestrin::CliStreams{in, out, err, ""});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // A failed run still returns its time; only the error text is reported.
    if (status != 0)
        std::fprintf(stderr, "dialog_bench: kestrin-cli: %s\n", err.str().c_str());
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment; this must happen before
    // QApplication is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 4;
    // Decimal megabytes per file; the MB/s figures below use the same unit.
    const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 256;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

    std::string rootName = "kestrin-dialog-bench-";
    // The process id in the name keeps runs at the same time from sharing files.
    rootName += std::to_string(::getpid());
    const fs::path root = fs::temp_directory_path() / rootName;
    const fs::path plain = root / "plain", work = root / "work";
    fs::create_directories(plain);
    fs::create_directories(work);
    std::vector<std::string> sources, copies, outputs;
    for (int i = 0; i < files; ++i) {
        std::string name = "f";
        name += std::to_string(i);
        name += ".bin";
        WriteRandomFile(plain / name, megabytes * 1'000'000, static_cast<uint64_t>(i) + 1);
        sources.push_back((plain / name).string());
        // Coded copies appear in the current directory, work, under this prefix; decode reads them
        // and writes the plain outputs beside them under the bare names.
        copies.push_back((work / "crcopy_").string() + name);
        outputs.push_back((work / name).string());
    }
    std::ofstream(root / "password") << kPassword << '\n';
    fs::current_path(work);  // where the coded copies go

    // The dialog's file field takes its paths separated by ';'.
    auto join = [](const std::vector<std::string>& paths) {
        std::string list;
        for (const std::string& p : paths) {
            if (!list.empty())
                list += ';';
            list += p;
        }
        return list;
    };
    auto remove = [](const std::vector<std::string>& paths) {
        for (const std::string& p : paths)
            fs::remove(p);
    };
    std::vector<std::string> encodeArgs = {"kestrin-cli", "encode", "--password-file",
                                           (root / "password").string()};
    encodeArgs.insert(encodeArgs.end(), sources.begin(), sources.end());
    std::vector<std::string> decodeArgs = {"kestrin-cli", "decode", "--password-file",
                                           (root / "password").string()};
    decodeArgs.insert(decodeArgs.end(), copies.begin(), copies.end());

    kestrin::CFileCoderDlg dialog(std::make_unique<NoChooser>());
    dialog.show();
    // Runs the event loop for 100 ms before the password fields are filled and timing starts.
    QEventLoop settle;  // lets the chooser's posted click pass before the runs
    QTimer::singleShot(100, &settle, &QEventLoop::quit);
    settle.exec();
    for (const char* name : {"IDC_PASSWORD", "IDC_PASSWORD_AGAIN"})
        dialog.findChild<QLineEdit*>(name)->setText(kPassword);

    // 1e9 seconds as the start, so the first real run of each kind always becomes the best.
    double best[4] = {1e9, 1e9, 1e9, 1e9};  // dialog encode, cli encode, dialog decode, cli decode
    auto dialogEncode = [&] {
        // Both encoders write the same copies, so each first removes them; each decode then reads
        // whichever encoder's copies are left, made from the same files and password.
        remove(copies);
        dialog.findChild<QLineEdit*>("IDC_FILE_NAMES")
            ->setText(QString::fromStdString(join(sources)));
        best[0] = std::min(best[0], TimeDialogRun(dialog, "IDC_ENCODE"));
    };
    auto cliEncode = [&] {
        remove(copies);
        best[1] = std::min(best[1], TimeCli(encodeArgs));
    };
    auto dialogDecode = [&] {
        remove(outputs);
        dialog.findChild<QLineEdit*>("IDC_FILE_NAMES")
            ->setText(QString::fromStdString(join(copies)));
        best[2] = std::min(best[2], TimeDialogRun(dialog, "IDC_DECODE"));
    };
    auto cliDecode = [&] {
        remove(outputs);
        best[3] = std::min(best[3], TimeCli(decodeArgs));
    };
    // Each goes first every other run, so that neither always meets the other's write-back.
    for (int run = 0; run < runs; ++run) {
        // Even runs put the dialog first and odd runs the command line.
        if (run % 2 == 0) {
            dialogEncode();
            cliEncode();
            dialogDecode();
            cliDecode();
        } else {
            cliEncode();
            dialogEncode();
            cliDecode();
            dialogDecode();
        }
    }
    // The current directory is inside root, so it is left before root is removed.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);

    // Total megabytes coded per run: for example 4 × 256 = 1,024 MB, and a best time of 2.0 s
    // prints 512 MB/s.
    const double total = static_cast<double>(files) * static_cast<double>(megabytes);
    std::printf("%d files of %zu MB, best of %d runs\n", files, megabytes, runs);
    // The command line's time over the dialog's, as a percentage: dialog 2.5 s against the command
    // line's 2.0 s gives 80.0%, the dialog's rate as a share of the command line's.
    std::printf("encode: dialog %.0f MB/s, kestrin-cli %.0f MB/s, dialog/cli %.1f%%\n",
                total / best[0], total / best[1], 100.0 * best[1] / best[0]);
    std::printf("decode: dialog %.0f MB/s, kestrin-cli %.0f MB/s, dialog/cli %.1f%%\n",
                total / best[2], total / best[3], 100.0 * best[3] / best[2]);
    return 0;
}
