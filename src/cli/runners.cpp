#include "cli/runners.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

#include "checksum/file_digest.h"
#include "checksum/checksum_lines.h"
#include "cli/console_notifier.h"
#include "cli/password.h"
#include "cli/password_input.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"

namespace kestrin {

namespace {

// The caption of the checksum runners' messages ("Checksum: Error open file PATH").
constexpr std::string_view kChecksumRunCaption = "Checksum";

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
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

    CodingOptions options;
    options.replaceExisting = args.force;
    options.allowInPlace = args.inPlace;
    bool allDone = true;
    for (const std::string& path : args.paths) {
        const bool done = encode ? EncodeFile(path, password, notifier, options)
                                 : DecodeFile(path, password, notifier, options);
        allDone = allDone && done;
    }
    return allDone && !notifier.AnyFailure() ? 0 : 1;
}

int RunChecksum(const Arguments& args, const CliStreams& io) {
    ConsoleNotifier notifier(io.err);
    const ChecksumForm form = args.groups ? ChecksumForm::Groups : ChecksumForm::Compact;
    const std::vector<FileChecksum> checksums = HashFiles(args.paths);
    for (std::size_t i = 0; i < args.paths.size(); ++i) {
        const std::string& path = args.paths[i];
        if (checksums[i].result != 0) {
            io.out.flush();
            notifier.warning(kChecksumRunCaption, std::string(kOpenFailedText) + path);
            continue;
        }
        io.out << ChecksumLine(checksums[i].digest, path, form) << '\n';
    }
    return notifier.AnyFailure() ? 1 : 0;
}

int RunCheck(const std::string& list, const CliStreams& io) {
    std::ifstream file;
    std::istream* input = &io.in;
    if (list != "-") {
        file.open(list, std::ios::binary);
        if (!file) {
            io.err << kProgram << ": " << list << ": " << std::strerror(errno) << '\n';
            return 1;
        }
        input = &file;
    }
    ConsoleNotifier notifier(io.err);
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
        if (HashFile(listed->path, digest) != 0) {
            io.out.flush();
            notifier.warning(kChecksumRunCaption, std::string(kOpenFailedText) + listed->path);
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
        io.err << kProgram << ": " << list << ": read error\n";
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
