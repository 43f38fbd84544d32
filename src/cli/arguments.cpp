#include "cli/arguments.h"

#include <utility>

#include "version.h"

namespace kestrin {

namespace {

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

bool IsHelp(std::string_view word) {
    return word == "--help" || word == "-h";
}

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

}  // namespace

Parsed ParseArguments(std::span<const std::string_view> words) {
    if (words.empty())
        return UsageProblem("no command given");
    const std::string_view first = words[0];
    if (IsHelp(first))
        return Answer(ParseOutcome::Help);
    if (first == "--version")
        return Answer(ParseOutcome::Version);
    Parsed parsed;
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
        if (IsHelp(word))
            return Answer(ParseOutcome::Help);
        if (word == "--version")
            return Answer(ParseOutcome::Version);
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

void WriteHelp(std::ostream& out) {
    out << kUsage << kHelp;
}

void WriteVersion(std::ostream& out) {
    out << kProgram << ' ' << kVersion << '\n';
}

int WriteUsageError(std::ostream& err, std::string_view problem) {
    err << kProgram << ": " << problem << '\n' << kUsage << "Try 'kestrin-cli --help' for more.\n";
    return 2;
}

}  // namespace kestrin
