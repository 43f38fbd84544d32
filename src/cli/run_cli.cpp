/*
 * Parses the words after argv[0] and either writes help, version or a usage error, or hands the
 * arguments to a runner chosen by command and --check. Except after a usage error, standard output
 * is then flushed and checked, so a failed write there makes the status 1 whatever the runner
 * returned.
 */
#include "cli/run_cli.h"

#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/runners.h"
#include "cli/translation.h"

namespace kestrin {

namespace {

int Run(const Arguments& args, const CliStreams& io) {
    if (args.command != RunCommand::Checksum)
        return RunCoding(args, io);
    if (args.check)
        return RunCheck(args, io);
    return RunChecksum(args, io);
}

}  // namespace

int RunCli(int argc, const char* const* argv, const CliStreams& io) {
    std::vector<std::string_view> words;
    for (int i = 1; i < argc; ++i)
        words.emplace_back(argv[i]);
    const Parsed parsed = ParseArguments(words);

    int status = 0;
    switch (parsed.outcome) {
        case ParseOutcome::Help:
            WriteHelp(io.out);
            break;
        case ParseOutcome::Version:
            WriteVersion(io.out);
            break;
        case ParseOutcome::UsageError:
            // Returns at once, skipping the flush and the output check below.
            return WriteUsageError(io.err, parsed.problem);
        case ParseOutcome::Run:
            status = Run(parsed.arguments, io);
            break;
    }
    io.out.flush();
    if (!io.out) {
        io.err << kProgram << ": " << Tr("cannot write to standard output") << '\n';
        return 1;
    }
    return status;
}

}  // namespace kestrin
