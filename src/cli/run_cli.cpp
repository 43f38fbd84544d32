#include "cli/run_cli.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "checksum/file_digest.h"
#include "cli/checksum_lines.h"
#include "cli/password_input.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"
#include "codepage/code_page.h"
#include "platform/signals.h"
#include "version.h"
#include "cli/console_notifier.h"

namespace kestrin {

namespace {

constexpr std::string_view kProgram = "kestrin-cli";

constexpr std::string_view kUsage =
    "Usage: kestrin-cli encode [--password-file FILE] [--force] PATH...\n"
    "       kestrin-cli decode [--password-file FILE] [--force] [--in-place] PATH...\n"
    "       kestrin-cli checksum [--groups] PATH...\n"
    "       kestrin-cli checksum --check LIST\n"
    "       kestrin-cli --help | --version\n";

constexpr std::string_view kHelp =
    "\n"
    "Encodes files under a password with GOST 28147-89 in cipher-feedback mode, decodes\n"
    "them, and prints their GOST R 34.11-94 checksums.\n"
    "\n"
    "  encode    writes the coded copy \"crcopy_\" + name of each PATH into the current\n"
    "            directory; the file itself is left unchanged\n"
    "  decode    decodes a coded copy \"crcopy_NAME\" into NAME beside it; with --in-place, any\n"
    "            other file is decoded where it stands\n"
    "  checksum  prints one line per file: 64 hex digits, two blanks, the path\n"
    "\n"
    "  --password-file FILE  take the password from the first line of FILE (\"-\": standard\n"
    "                        input); without it the password is asked on the terminal\n"
    "  --force               replace an existing coded or decoded copy\n"
    "  --in-place            decode a file whose name lacks \"crcopy_\" in place\n"
    "  --groups              print the checksum as eight groups of eight digits\n"
    "  --check LIST          check the files listed in LIST (\"-\": standard input)\n"
    "\n"
    "Passwords have 6 to 32 characters of code page 1251; letter case does not matter.\n"
    "Exit status: 0 when every path succeeded, 1 when any failed, 2 for a usage error.\n";

// The caption of the checksum runner's messages ("Checksum: Error open file PATH").
constexpr std::string_view kChecksumRunCaption = "Checksum";

enum class RunCommand { Encode, Decode, Checksum };

struct Arguments {
    RunCommand command = RunCommand::Encode;
    std::vector<std::string> paths;
    std::optional<std::string> passwordFile;
    std::optional<std::string> checkList;
    bool force = false;
    bool inPlace = false;
    bool groups = false;
};

enum class Outcome { Run, Help, Version, UsageError };

struct Parsed {
    Outcome outcome = Outcome::Run;
    std::string problem;
    Arguments arguments;
};

struct OptionRule {
    std::string_view name;
    bool takesValue;
    bool encode, decode, checksum;  // the commands that accept it
};

// clang-format off
constexpr OptionRule kOptions[] = {
    {"--password-file", true,  true,  true,  false},
    {"--force",         false, true,  true,  false},
    {"--in-place",      false, false, true,  false},
    {"--groups",        false, false, false, true},
    {"--check",         true,  false, false, true},
};
// clang-format on

std::string_view CommandName(RunCommand command) {
    switch (command) {
        case RunCommand::Encode:
            return "encode";
        case RunCommand::Decode:
            return "decode";
        case RunCommand::Checksum:
            return "checksum";
    }
    return "";
}

bool Applies(const OptionRule& rule, RunCommand command) {
    switch (command) {
        case RunCommand::Encode:
            return rule.encode;
        case RunCommand::Decode:
            return rule.decode;
        case RunCommand::Checksum:
            return rule.checksum;
    }
    return false;
}

Parsed UsageProblem(std::string problem) {
    Parsed parsed;
    parsed.outcome = Outcome::UsageError;
    parsed.problem = std::move(problem);
    return parsed;
}

Parsed Parse(const std::vector<std::string_view>& words) {
    Parsed parsed;
    if (words.empty())
        return UsageProblem("no command given");
    const std::string_view first = words[0];
    if (first == "--help" || first == "-h")
        return Parsed{Outcome::Help, {}, {}};
    if (first == "--version")
        return Parsed{Outcome::Version, {}, {}};
    Arguments& args = parsed.arguments;
    if (first == "encode")
        args.command = RunCommand::Encode;
    else if (first == "decode")
        args.command = RunCommand::Decode;
    else if (first == "checksum")
        args.command = RunCommand::Checksum;
    else
        return UsageProblem("unknown command '" + std::string(first) + "'");

    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            args.paths.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word == "--help" || word == "-h")
            return Parsed{Outcome::Help, {}, {}};
        if (word == "--version")
            return Parsed{Outcome::Version, {}, {}};
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const OptionRule* rule = nullptr;
        for (const OptionRule& candidate : kOptions) {
            if (candidate.name == name)
                rule = &candidate;
        }
        if (rule == nullptr)
            return UsageProblem("unknown option '" + std::string(word) + "'");
        if (!Applies(*rule, args.command)) {
            return UsageProblem("option '" + std::string(name) + "' does not apply to " +
                                std::string(CommandName(args.command)));
        }
        std::string value;
        if (rule->takesValue) {
            if (equals != std::string_view::npos)
                value = word.substr(equals + 1);
            else if (i + 1 < words.size())
                value = words[++i];
            else
                return UsageProblem("option '" + std::string(name) + "' needs a value");
        } else if (equals != std::string_view::npos) {
            return UsageProblem("option '" + std::string(name) + "' takes no value");
        }
        if (name == "--password-file")
            args.passwordFile = value;
        else if (name == "--check")
            args.checkList = value;
        else if (name == "--force")
            args.force = true;
        else if (name == "--in-place")
            args.inPlace = true;
        else if (name == "--groups")
            args.groups = true;
    }

    if (args.checkList) {
        if (!args.paths.empty() || args.groups)
            return UsageProblem("--check takes a LIST and no PATH or --groups");
    } else if (args.paths.empty()) {
        return UsageProblem("no PATH given");
    }
    return parsed;
}

int UsageError(const CliStreams& io, std::string_view problem) {
    io.err << kProgram << ": " << problem << '\n'
           << kUsage << "Try 'kestrin-cli --help' for more.\n";
    return 2;
}

// The 1251 form of a typed password into `password`; false, with the reason in *problem,
// when the text holds a character that 1251 lacks or is not UTF-8.
bool ToCp1251(const std::string& typed, std::string& password, std::string_view* problem) {
    char32_t unmapped = 0;
    std::optional<std::string> converted = Utf8ToCp1251(typed, &unmapped);
    if (!converted) {
        *problem = unmapped == U'\uFFFD' ? kNotUtf8PasswordText : kUnmappedPasswordText;
        return false;
    }
    Wipe(password);
    password.reserve(kMaxPasswordLine);
    password.assign(*converted);
    Wipe(*converted);
    return true;
}

// Takes the password from the file or the terminal and checks it as the dialog does; on
// success `password` holds its 1251 bytes.
bool TakePassword(const Arguments& args, const File& terminal, const CliStreams& io,
                  Notifier& notifier, std::string& password) {
    const bool encode = args.command == RunCommand::Encode;
    const Command command = encode ? Command::Encode : Command::Decode;
    const std::string_view caption = TextsOf(command).emptyCaption;
    std::string typed;
    const WipeOnExit wipeTyped(typed);
    std::string retyped;
    const WipeOnExit wipeRetyped(retyped);

    PasswordLine line;
    PasswordLine again;
    const bool askTwice = encode && !args.passwordFile;
    if (args.passwordFile) {
        const bool fromInput = *args.passwordFile == "-";
        line = fromInput ? ReadPasswordLine(io.in, typed)
                         : ReadPasswordFile(*args.passwordFile, typed);
        if (!line.read) {
            if (fromInput) {
                notifier.warning(kProgram, "cannot read the password from standard input");
            } else {
                notifier.warning(kProgram, "cannot read the password file " + *args.passwordFile +
                                               ": " + std::strerror(line.error));
            }
            return false;
        }
    } else {
        line = AskOnTerminal(terminal, "Password: ", typed);
        if (line.read && askTwice)
            again = AskOnTerminal(terminal, "Retype password: ", retyped);
        if (!line.read || (askTwice && !again.read)) {
            notifier.warning(kProgram, "cannot read the password from the terminal");
            return false;
        }
    }

    std::string_view problem;
    if (!line.tooLong && !ToCp1251(typed, password, &problem)) {
        notifier.warning(caption, problem);
        return false;
    }
    if (line.tooLong) {
        notifier.warning(TextsOf(command).lengthCaption, TextsOf(command).lengthText);
        return false;
    }
    std::string second;
    const WipeOnExit wipeSecond(second);
    std::optional<std::string_view> retypedBytes = password;
    if (askTwice) {
        const bool converted = !again.tooLong && ToCp1251(retyped, second, &problem);
        retypedBytes = converted ? std::optional<std::string_view>(second) : std::nullopt;
    }
    if (const auto refusal = CheckPasswords(command, password, retypedBytes)) {
        notifier.warning(refusal->caption, refusal->text);
        return false;
    }
    return true;
}

int RunCoding(const Arguments& args, const CliStreams& io) {
    File terminal;
    if (!args.passwordFile) {
        terminal = OpenTerminal(io.terminal);
        if (!terminal.IsOpen())
            return UsageError(io, "no terminal to ask the password on; give --password-file FILE");
    }
    ConsoleNotifier notifier(io.err);
    std::string password;
    const WipeOnExit wipePassword(password);
    if (!TakePassword(args, terminal, io, notifier, password))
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
        const CodingResult outcome = args.command == RunCommand::Encode
                                         ? EncodeFile(path, password, notifier, options)
                                         : DecodeFile(path, password, notifier, options);
        allDone = allDone && outcome == CodingResult::Done;
    }
    if (StopOnSignals::Signal() != 0)
        return 128 + StopOnSignals::Signal();
    return allDone && !notifier.AnyFailure() ? 0 : 1;
}

// What a checksum run says of a file it could not hash: the dialog's text for the step that
// failed, then the system's reason.
std::string HashFailureText(const std::string& path, const HashFailure& why) {
    std::string text{why.opened ? kReadFailedText : kOpenFailedText};
    text += path;
    if (why.error != 0) {
        text += ": ";
        text += std::strerror(why.error);
    }
    return text;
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
            notifier.warning(kChecksumRunCaption, HashFailureText(path, checksums[i].why));
            continue;
        }
        io.out << ChecksumLine(checksums[i].digest, path, form) << '\n';
    }
    return notifier.AnyFailure() ? 1 : 0;
}

std::string Counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Checks every file of a checksum listing the way the sha256sum family's --check does.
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
            notifier.warning(kChecksumRunCaption, HashFailureText(listed->path, why));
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

}  // namespace

int RunCli(int argc, const char* const* argv, const CliStreams& io) {
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    const Parsed parsed = Parse(words);

    int status = 0;
    switch (parsed.outcome) {
        case Outcome::Help:
            io.out << kUsage << kHelp;
            break;
        case Outcome::Version:
            io.out << kProgram << ' ' << kVersion << '\n';
            break;
        case Outcome::UsageError:
            return UsageError(io, parsed.problem);
        case Outcome::Run: {
            const Arguments& args = parsed.arguments;
            if (args.command != RunCommand::Checksum)
                status = RunCoding(args, io);
            else if (args.checkList)
                status = RunCheck(*args.checkList, io);
            else
                status = RunChecksum(args, io);
            break;
        }
    }
    io.out.flush();
    if (!io.out) {
        io.err << kProgram << ": cannot write to standard output\n";
        return 1;
    }
    return status;
}

}  // namespace kestrin
