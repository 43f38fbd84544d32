/*
 * Turns the words after the program's name into a Parsed result. The first word picks encode,
 * decode or checksum, or may itself be --help, -h or --version. Each later word is then a path, a
 * long option found in kOptions by exact name or unique prefix, or a cluster of short letters.
 * Every option found first passes through Meet, which can answer Help or Version at once or refuse
 * an option the command does not accept; Take then records it in the Arguments. Only when all
 * words are read does Inconsistency judge the options together, after which --check without lists
 * reads standard input.
 */
#include "cli/arguments.h"

#include <utility>

#include "cli/translation.h"
#include "version.h"

namespace kestrin {

namespace {

// Passed through Tr and written by WriteHelp ahead of kHelp.
constexpr std::string_view kUsage =
    "Usage: kestrin-cli encode [--password-file FILE] [OPTION]... PATH...\n"
    "  or:  kestrin-cli decode [--password-file FILE] [OPTION]... PATH...\n"
    "  or:  kestrin-cli checksum [OPTION]... PATH...\n"
    "  or:  kestrin-cli checksum --check [OPTION]... [LIST]...\n"
    "  or:  kestrin-cli --help | --version\n";

constexpr std::string_view kHelp =
    "Encode files under a password with GOST 28147-89 in cipher-feedback mode,\n"
    "decode them, or print their GOST R 34.11-94 checksums.\n"
    "\n"
    "Commands:\n"
    "  encode    write the coded copy \"crcopy_\" + name of each PATH into the current\n"
    "            directory; the file itself is left unchanged\n"
    "  decode    decode a coded copy \"crcopy_NAME\" into NAME beside it; with\n"
    "            --in-place, any other file is decoded where it stands\n"
    "  checksum  print one line per file: 64 hex digits, two blanks, the path\n"
    "            (\"-\": standard input)\n"
    "\n"
    "Options of encode and decode:\n"
    "      --password-file=FILE  take the password from the first line of FILE\n"
    "                        (\"-\": standard input); without it the password is\n"
    "                        asked on the terminal\n"
    "      --force           replace an existing coded or decoded copy\n"
    "      --in-place        decode a file whose name lacks \"crcopy_\" in place\n"
    "\n"
    "Options of checksum:\n"
    "      --bytes           write (and with --check, read) the digest's bytes\n"
    "                        first to last, as rhash --gost94 does\n"
    "      --groups          print the checksum as the dialog shows it: eight\n"
    "                        groups of eight digits\n"
    "      --tag             print BSD-style lines: GOST94 (PATH) = HEX\n"
    "  -z, --zero            end each line with NUL, not newline, and do not\n"
    "                        escape names\n"
    "  -c, --check           check the files listed in each LIST (none or \"-\":\n"
    "                        standard input), in any form that checksum prints\n"
    "\n"
    "The next four options are useful only with --check:\n"
    "      --ignore-missing  do not fail or report status for missing files\n"
    "      --status          print nothing on standard output; the exit status tells\n"
    "      --strict          exit non-zero for improperly formatted checksum lines\n"
    "  -w, --warn            warn about improperly formatted checksum lines\n"
    "\n"
    "Options of every command:\n"
    "      --progress        show the progress line even when standard error is\n"
    "                        not a terminal\n"
    "  -q, --quiet           print nothing but errors: no progress line, and with\n"
    "                        --check no OK for each successfully verified file\n"
    "  -h, --help            display this help and exit\n"
    "      --version         output version information and exit\n"
    "\n"
    "Long options may be shortened to any prefix that names one alone (--pass).\n"
    "\n"
    "Passwords have 6 to 32 characters of code page 1251; letter case does not\n"
    "matter.\n"
    "\n"
    "On a terminal, runs longer than a second show one progress line on standard\n"
    "error (file, percent, MB/s, time left), cleared when done.\n"
    "\n"
    "Byte order: the default hex form writes the digest's last byte first (its\n"
    "words from the last to the first), as the Kestrin dialog shows the checksum\n"
    "and as RFC 5831 prints its results. rhash --gost94 and others write the\n"
    "bytes first to last, the default form reversed two digits at a time; --bytes\n"
    "writes that order, to compare with them.\n"
    "\n"
    "Errors read \"kestrin-cli: PATH: what failed: reason\".\n"
    "\n"
    "Exit status:\n"
    " 0      if every path succeeded,\n"
    " 1      if any failed,\n"
    " 2      if the command line was wrong,\n"
    " 128+N  if signal N stopped the run.\n"
    "\n"
    "Report problems as the README's \"Reporting problems\" says.\n"
    "Full documentation: man kestrin-cli and /usr/share/doc/kestrin-cli/README.md\n";

// Translated by Tr when WriteVersion writes it, unlike the program name and version written before
// it.
constexpr std::string_view kVersionTail = kVersionNotice;

// One value per row of kOptions; Meet and Take switch on it.
enum class OptionId {
    PasswordFile,
    Force,
    InPlace,
    Groups,
    Tag,
    Bytes,
    Zero,
    Check,
    IgnoreMissing,
    Status,
    Strict,
    Warn,
    Quiet,
    Progress,
    Help,
    Version,
};

struct OptionRule {
    std::string_view name;  // the long name, with its "--"
    char letter;            // the short name, or 0
    OptionId id;
    // Set only for --password-file in kOptions, whose value follows '=' or is the next word;
    // --check still accepts '=LIST' although this is false for it.
    bool takesValue;
    // Read by Applies, so Meet refuses an option whose flag is false for the command given.
    bool encode, decode, checksum;  // the commands that accept it
};

// clang-format off
constexpr OptionRule kOptions[] = {
    {"--password-file",  0,   OptionId::PasswordFile,  true,  true,  true,  false},
    {"--force",          0,   OptionId::Force,         false, true,  true,  false},
    {"--in-place",       0,   OptionId::InPlace,       false, false, true,  false},
    {"--groups",         0,   OptionId::Groups,        false, false, false, true},
    {"--tag",            0,   OptionId::Tag,           false, false, false, true},
    {"--bytes",          0,   OptionId::Bytes,         false, false, false, true},
    {"--zero",           'z', OptionId::Zero,          false, false, false, true},
    {"--check",          'c', OptionId::Check,         false, false, false, true},
    {"--ignore-missing", 0,   OptionId::IgnoreMissing, false, false, false, true},
    {"--status",         0,   OptionId::Status,        false, false, false, true},
    {"--strict",         0,   OptionId::Strict,        false, false, false, true},
    {"--warn",           'w', OptionId::Warn,          false, false, false, true},
    {"--quiet",          'q', OptionId::Quiet,         false, true,  true,  true},
    {"--progress",       0,   OptionId::Progress,      false, true,  true,  true},
    {"--help",           'h', OptionId::Help,          false, true,  true,  true},
    {"--version",        0,   OptionId::Version,       false, true,  true,  true},
};
// clang-format on

std::string_view CommandName(RunCommand command) {
    // The command's name as messages show it, e.g. "option '--force' does not apply to checksum".
    switch (command) {
        case RunCommand::Encode:
            return "encode";
        case RunCommand::Decode:
            return "decode";
        case RunCommand::Checksum:
            return "checksum";
    }
    // Reached only for a value outside the three commands.
    return "";
}

// Whether `command` accepts `rule`, read from the row's three flags.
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

// A result with only its outcome set: problem is empty and the arguments keep their defaults.
Parsed Answer(ParseOutcome outcome) {
    Parsed parsed;
    parsed.outcome = outcome;
    return parsed;
}

Parsed UsageProblem(std::string problem) {
    Parsed parsed = Answer(ParseOutcome::UsageError);
    parsed.problem = std::move(problem);
    return parsed;
}

// Wraps the text in single quotes with no escaping: --frce becomes '--frce'.
std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '\'';
    quoted += text;
    quoted += '\'';
    return quoted;
}

// The option that `name` ("--" and a whole name or a prefix) names, as getopt_long finds it:
// an exact name first, else the one name it begins. Nothing, with the problem, otherwise.
const OptionRule* FindLong(std::string_view name, std::string_view word, std::string* problem) {
    const OptionRule* found = nullptr;
    std::size_t matches = 0;
    std::string candidates;
    // An exact name returns at once; otherwise every name that starts with `name` is counted, so
    // "--pro" finds only --progress, while "--p" finds both --password-file and --progress and is
    // ambiguous.
    for (const OptionRule& rule : kOptions) {
        if (rule.name == name)
            return &rule;
        // The size test keeps a bare "--" (as the name part of "--=x") from matching every option;
        // it ends up reported as unknown.
        if (name.size() > 2 && rule.name.starts_with(name)) {
            found = &rule;
            ++matches;
            candidates += ' ';
            candidates += Quoted(rule.name);
        }
    }
    // An unknown option is quoted as the whole word, value included; an ambiguous one by its name
    // only, followed by each candidate in quotes.
    if (matches == 1)
        return found;
    *problem = matches == 0 ? Fill(Tr("unknown option %s"), {Quoted(word)})
                            : Fill(Tr("option %s is ambiguous; possibilities:%s"),
                                   {Quoted(name), candidates});
    return nullptr;
}

// The first row whose letter is `letter`, or null; each letter in the table belongs to one row.
const OptionRule* FindShort(char letter) {
    for (const OptionRule& rule : kOptions) {
        if (rule.letter == letter)
            return &rule;
    }
    return nullptr;
}

// What a command line that names `rule` answers before its value is read: Help, Version, a
// usage error for an option of another command, or Run.
Parsed Meet(const OptionRule& rule, RunCommand command) {
    // Help and Version are tested before Applies, so they answer for any command wherever they
    // stand, provided no earlier word has already returned a problem.
    if (rule.id == OptionId::Help)
        return Answer(ParseOutcome::Help);
    if (rule.id == OptionId::Version)
        return Answer(ParseOutcome::Version);
    // For example "decode" is the only command with --in-place, so "encode --in-place" is refused
    // here.
    if (!Applies(rule, command)) {
        return UsageProblem(
            Fill(Tr("option %s does not apply to %s"), {Quoted(rule.name), CommandName(command)}));
    }
    return Answer(ParseOutcome::Run);
}

// Takes one option of the command, with its value, into `args`.
void Take(const OptionRule& rule, std::string value, Arguments& args) {
    // Help and Version never reach here, since Meet returns for them before Take is called; they
    // are listed so the switch covers every id.
    switch (rule.id) {
        case OptionId::PasswordFile:
            args.passwordFile = std::move(value);
            break;
        case OptionId::Check:
            args.check = true;
            // The older "--check=LIST" names a list where it stands.
            if (!value.empty())
                args.paths.push_back(std::move(value));
            break;
        case OptionId::Force:
            args.force = true;
            break;
        case OptionId::InPlace:
            args.inPlace = true;
            break;
        case OptionId::Groups:
            args.groups = true;
            break;
        case OptionId::Tag:
            args.tag = true;
            break;
        case OptionId::Bytes:
            args.bytes = true;
            break;
        case OptionId::Zero:
            args.zero = true;
            break;
        case OptionId::IgnoreMissing:
            args.ignoreMissing = true;
            break;
        case OptionId::Strict:
            args.strict = true;
            break;
        case OptionId::Warn:
            args.report = CheckReport::Warn;
            break;
        case OptionId::Quiet:
            args.report = CheckReport::Quiet;
            args.progress = ProgressMode::Off;
            break;
        case OptionId::Status:
            args.report = CheckReport::Status;
            args.progress = ProgressMode::Off;
            break;
        case OptionId::Progress:
            args.progress = ProgressMode::On;
            break;
        case OptionId::Help:
        case OptionId::Version:
            break;
    }
}

// The problem, if any, of a whole command line whose every word was read.
std::optional<std::string> Inconsistency(const Arguments& args) {
    // With --check only the print-form options are refused; --bytes stays allowed, as it sets the
    // byte order in which list lines are read.
    if (args.check) {
        if (args.groups)
            return Tr("the --groups option is meaningless when verifying checksums");
        if (args.tag)
            return Tr("the --tag option is meaningless when verifying checksums");
        if (args.zero)
            return Tr("the --zero option is not supported when verifying checksums");
        return std::nullopt;
    }
    // --quiet is not among these because it also serves encode, decode and plain checksum.
    const std::pair<bool, std::string_view> checkOnly[] = {
        {args.report == CheckReport::Status, "--status"},
        {args.report == CheckReport::Warn, "--warn"},
        {args.strict, "--strict"},
        {args.ignoreMissing, "--ignore-missing"},
    };
    // Problems are tested in a fixed order and only the first is reported: "--status --groups
    // --tag" without --check names --status.
    for (const auto& [given, name] : checkOnly) {
        if (given)
            return Fill(Tr("the %s option is meaningful only when verifying checksums"), {name});
    }
    if (args.groups && args.tag)
        return Tr("--groups and --tag do not go together");
    if (args.groups && args.bytes)
        return Tr("--groups and --bytes do not go together");
    // Without --check an empty path list is an error; with it, ParseArguments supplies "-"
    // afterwards.
    if (args.paths.empty())
        return Tr("no PATH given");
    return std::nullopt;
}

}  // namespace

Parsed ParseArguments(std::span<const std::string_view> words) {
    // words holds only what follows the program's name, so empty means nothing at all was given.
    if (words.empty())
        return UsageProblem(Tr("no command given"));
    Parsed parsed;
    Arguments& args = parsed.arguments;
    const std::string_view first = words[0];
    if (first == "encode") {
        args.command = RunCommand::Encode;
    } else if (first == "decode") {
        args.command = RunCommand::Decode;
    } else if (first == "checksum") {
        args.command = RunCommand::Checksum;
    } else {
        // Only --help and --version may stand in the command's place.
        std::string unused;
        // The problem text is dropped, so an unknown or ambiguous long word here is reported as an
        // unknown command; "-h" is found by its letter, while a cluster such as "-hq" is not
        // looked up at all.
        const OptionRule* rule = first.starts_with("--") ? FindLong(first, first, &unused)
                                 : first.size() == 2 && first[0] == '-' ? FindShort(first[1])
                                                                        : nullptr;
        if (rule != nullptr && rule->id == OptionId::Help)
            return Answer(ParseOutcome::Help);
        if (rule != nullptr && rule->id == OptionId::Version)
            return Answer(ParseOutcome::Version);
        return UsageProblem(Fill(Tr("unknown command %s"), {Quoted(first)}));
    }

    bool optionsEnded = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string_view word = words[i];
        // Any word not starting with '-', as well as "-" and the empty word (size below 2), is a
        // path, and so is every word after "--".
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            args.paths.emplace_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        if (word.starts_with("--")) {
            // Without '=', find gives npos and substr keeps the whole word as the name.
            const std::size_t equals = word.find('=');
            const std::string_view name = word.substr(0, equals);
            std::string problem;
            // The whole word goes along so that an unknown option's message shows what was typed,
            // value and all.
            const OptionRule* rule = FindLong(name, word, &problem);
            if (rule == nullptr)
                return UsageProblem(problem);
            // Meet runs before any value is read, so "checksum --password-file x" fails on the
            // option without consuming x.
            if (Parsed met = Meet(*rule, args.command); met.outcome != ParseOutcome::Run)
                return met;
            std::string value;
            if (rule->takesValue) {
                // The value is the rest of the word after '='; otherwise it is the next word,
                // taken verbatim even if it begins with '-', and ++i keeps it from being read
                // again, so "--password-file -" names standard input.
                if (equals != std::string_view::npos)
                    value = word.substr(equals + 1);
                else if (i + 1 < words.size())
                    value = words[++i];
                else
                    return UsageProblem(Fill(Tr("option %s needs a value"), {Quoted(rule->name)}));
            } else if (equals != std::string_view::npos && rule->id == OptionId::Check) {
                // --check is a switch but keeps the older '=LIST' form; an empty LIST after '=' is
                // refused, so Take never gets an empty list from it.
                value = word.substr(equals + 1);
                if (value.empty())
                    return UsageProblem(
                        Fill(Tr("option %s needs a LIST after ="), {Quoted(rule->name)}));
            } else if (equals != std::string_view::npos) {
                // Any other switch given '=' is refused, even when nothing follows the '='.
                return UsageProblem(Fill(Tr("option %s takes no value"), {Quoted(rule->name)}));
            }
            Take(*rule, std::move(value), args);
            continue;
        }
        // A cluster of short options; one that takes a value ends it.
        for (std::size_t j = 1; j < word.size(); ++j) {
            // Each letter from index 1 is looked up alone: "-qz" takes --quiet and then --zero,
            // and an unknown letter stops the parse naming only that letter, e.g. '-x'.
            const OptionRule* rule = FindShort(word[j]);
            if (rule == nullptr)
                return UsageProblem(
                    Fill(Tr("unknown option %s"), {Quoted(std::string{'-', word[j]})}));
            if (Parsed met = Meet(*rule, args.command); met.outcome != ParseOutcome::Run)
                return met;
            std::string value;
            if (rule->takesValue) {
                if (j + 1 < word.size())
                    value = word.substr(j + 1);
                else if (i + 1 < words.size())
                    value = words[++i];
                else
                    return UsageProblem(Fill(Tr("option %s needs a value"), {Quoted(rule->name)}));
                // Ends the cluster: the letters after this one were its value, not options.
                j = word.size();
            }
            Take(*rule, std::move(value), args);
        }
    }
    // Runs only after every word is read, so a --help anywhere on the line has already answered
    // even when the options conflict.
    if (auto problem = Inconsistency(args))
        return UsageProblem(std::move(*problem));
    // Comes after Inconsistency, which lets an empty path list through only with --check.
    if (args.check && args.paths.empty())
        args.paths.emplace_back("-");
    return parsed;
}

void WriteHelp(std::ostream& out) {
    // Usage text first, then the description, each translated on its own.
    out << Tr(kUsage) << Tr(kHelp);
}

void WriteVersion(std::ostream& out) {
    // The program name and version are written as they are; only the notice that follows is
    // translated.
    out << kProgram << " (Kestrin) " << kVersion << '\n' << Tr(kVersionTail);
}

int WriteUsageError(std::ostream& err, std::string_view problem) {
    err << kProgram << ": " << problem << '\n'
        << Fill(Tr("Try '%s --help' for more information.\n"), {kProgram});
    // 2 is the usage-error status that the help text lists.
    return 2;
}

}  // namespace kestrin
