#include <string>

#include "cli/console_notifier.h"
#include "cli/password.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "cli/runners.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"

namespace kestrin {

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

    ProgressLine progress(io.err, io.errDescriptor, args.progress, args.paths, false);
    notifier.SetProgressLine(&progress);
    CodingBatch batch;
    CodingOptions options;
    options.replaceExisting = args.force;
    options.allowInPlace = args.inPlace;
    options.progress = &progress;
    options.batch = &batch;
    bool allDone = true;
    for (std::size_t i = 0; i < args.paths.size(); ++i) {
        if (progress.StopRequested())
            break;
        const std::string& path = args.paths[i];
        progress.Track(i);
        notifier.SetSubject(path);
        const CodingResult result = encode ? EncodeFile(path, password, notifier, options)
                                           : DecodeFile(path, password, notifier, options);
        allDone = allDone && result == CodingResult::Done;
    }
    progress.Finish();
    if (StopOnSignals::Signal() != 0)
        return 128 + StopOnSignals::Signal();
    return allDone && !notifier.AnyFailure() ? 0 : 1;
}

}  // namespace kestrin
