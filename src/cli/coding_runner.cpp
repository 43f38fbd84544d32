#include "cli/runners.h"

#include "cli/console_notifier.h"
#include "cli/password.h"
#include "cli/password_input.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "cli/translation.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"
#include "platform/process.h"

#include <string>

namespace kestrin {

int RunCoding(const Arguments& args, const CliStreams& io) {
    File terminal;
    if (!args.passwordFile) {
        terminal = OpenTerminal(io.terminal);
        if (!terminal.IsOpen()) {
            return WriteUsageError(
                io.err, Tr("no terminal to ask the password on; give --password-file FILE"));
        }
    }
    const bool encode = args.command == RunCommand::Encode;
    ConsoleNotifier notifier(io.err);
    // No core, no reading of this process's memory by others, while the password is here.
    const SecretHeld secret;
    std::string password;
    const WipeOnExit wipePassword(password);
    if (!TakePassword(encode ? Command::Encode : Command::Decode, args.passwordFile, terminal,
                      io.in, notifier, password, io.inDescriptor))
        return 1;
    terminal.Close();

    const StopOnSignals stop;
    ProgressLine progress(io.err, io.errDescriptor, args.progress, args.paths, false, &stop);
    notifier.SetProgressLine(&progress);
    CodingBatch batch;
    CodingOptions options;
    options.replaceExisting = args.force;
    options.allowInPlace = args.inPlace;
    options.progress = &progress;
    options.batch = &batch;
    bool allDone = true;
    // A stop counts when it kept a file from being coded: the file in work, left as it was, or
    // the next one. One that came while the last file was being committed changes nothing.
    bool stopped = false;
    for (std::size_t i = 0; i < args.paths.size() && !stopped; ++i) {
        stopped = stop.StopRequested();
        if (stopped)
            break;
        const std::string& path = args.paths[i];
        progress.Track(i);
        const CodingResult result = encode ? EncodeFile(path, password, notifier, options)
                                           : DecodeFile(path, password, notifier, options);
        allDone = allDone && result == CodingResult::Done;
        stopped = result == CodingResult::Stopped;
    }
    progress.Finish();
    if (stopped)
        return 128 + StopOnSignals::Signal();
    return allDone && !notifier.AnyFailure() ? 0 : 1;
}

}  // namespace kestrin
