#include "cli/runners.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "checksum/checksum_lines.h"
#include "checksum/file_digest.h"
#include "cli/console_notifier.h"
#include "cli/password.h"
#include "cli/password_input.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"
#include "platform/signals.h"

namespace kestrin {

namespace {

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Reports a file that a checksum run could not hash: the step that failed, then the system's
// reason.
void ReportHashFailure(ConsoleNotifier& notifier, const std::string& path, const HashFailure& why) {
    notifier.Error(path, why.opened ? "cannot read" : "cannot open", why.error);
}

}  // namespace

int RunCoding(const Arguments& args, const CliStreams& io) {
    File terminal;
    if (!args.passwordFile) {
        terminal = OpenTerminal(io.terminal);
        if (!terminal.IsOpen()) {
            return WriteUsageError(io.err,
                                   "no terminal to ask the password on; give --password-file FILE");
        }
    }
    const bool encode = args.command == RunCommand::Encode;
    ConsoleNotifier notifier(io.err);
    std::string password;
    const WipeOnExit wipePassword(password);
    if (!TakePassword(encode ? Command::Encode : Command::Decode, args.passwordFile, terminal,
                      io.in, notifier, password))
        return 1;
    terminal.Close();

    StopOnSignals stop;
    CodingBatch batch;
    CodingOptions options;
    options.replaceExisting = args.force;
    options.allowInPlace = args.inPlace;
    options.progress = &stop;
    options.batch = &batch;
    bool allDone = true;
    for (const std::string& path : args.paths) {
        if (stop.StopRequested())
            break;
        notifier.SetSubject(path);
        const CodingResult result = encode ? EncodeFile(path, password, notifier, options)
                                           : DecodeFile(path, password, notifier, options);
        allDone = allDone && result == CodingResult::Done;
    }
    if (StopOnSignals::Signal() != 0)
        return 128 + StopOnSignals::Signal();
    return allDone && !notifier.AnyFailure() ? 0 : 1;
}

int RunChecksum(const Arguments& args, const CliStreams& io) {
    ConsoleNotifier notifier(io.err);
    const ChecksumForm form = args.groups ? ChecksumForm::Groups : ChecksumForm::Compact;
    StopOnSignals stop;
    const std::vector<FileChecksum> checksums = HashFiles(args.paths, &stop);
    if (StopOnSignals::Signal() != 0)
        return 128 + StopOnSignals::Signal();
    for (std::size_t i = 0; i < args.paths.size(); ++i) {
        const std::string& path = args.paths[i];
        if (checksums[i].result != 0) {
            io.out.flush();
            ReportHashFailure(notifier, path, checksums[i].why);
            continue;
        }
        io.out << ChecksumLine(checksums[i].digest, path, form) << '\n';
    }
    return notifier.AnyFailure() ? 1 : 0;
}

int RunCheck(const std::string& list, const CliStreams& io) {
    ConsoleNotifier notifier(io.err);
    std::ifstream file;
    std::istream* input = &io.in;
    if (list != "-") {
        file.open(list, std::ios::binary);
        if (!file) {
            notifier.Error(list, "cannot open", errno);
            return 1;
        }
        input = &file;
    }
    StopOnSignals stop;
    std::size_t formatted = 0;
    std::size_t improper = 0;
    std::size_t unreadable = 0;
    std::size_t mismatched = 0;
    std::string line;
    while (std::getline(*input, line)) {
        if (line.empty() || line[0] == '#' || line == "\r")
            continue;
        const std::optional<ListedChecksum> listed = ParseChecksumLine(line);
        if (!listed) {
            ++improper;
            continue;
        }
        ++formatted;
        Digest digest;
        HashFailure why;
        if (HashFile(listed->path, digest, &why, &stop) != 0) {
            if (why.stopped)
                return 128 + StopOnSignals::Signal();
            io.out.flush();
            ReportHashFailure(notifier, listed->path, why);
            io.out << listed->display << ": FAILED open or read\n";
            ++unreadable;
        } else if (digest == listed->digest) {
            io.out << listed->display << ": OK\n";
        } else {
            io.out << listed->display << ": FAILED\n";
            ++mismatched;
        }
    }
    io.out.flush();
    if (input->bad()) {
        notifier.Error(list, "cannot read");
        return 1;
    }
    if (formatted == 0) {
        io.err << kProgram << ": " << list << ": no properly formatted checksum lines found\n";
        return 1;
    }
    if (improper > 0) {
        io.err << kProgram << ": WARNING: " << Counted(improper, "line is", "lines are")
               << " improperly formatted\n";
    }
    if (unreadable > 0) {
        io.err << kProgram << ": WARNING: " << Counted(unreadable, "listed file", "listed files")
               << " could not be read\n";
    }
    if (mismatched > 0) {
        io.err << kProgram
               << ": WARNING: " << Counted(mismatched, "computed checksum", "computed checksums")
               << " did NOT match\n";
    }
    return unreadable > 0 || mismatched > 0 ? 1 : 0;
}

}  // namespace kestrin
