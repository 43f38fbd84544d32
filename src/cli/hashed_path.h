#pragma once

#include <istream>
#include <string>

#include "checksum/file_digest.h"
#include "cli/cli_streams.h"
#include "cli/console_notifier.h"

namespace kestrin {

// HashFile for `path`, or for the rest of standard input when it is "-": read through its
// descriptor where there is one, so that a wait on it ends at a stop. A stop request ends it
// with why.stopped.
[[nodiscard]] FileChecksum HashPath(const std::string& path, const CliStreams& io,
                                    Progress& progress);

// Reports a path that a checksum run could not hash: the step that failed ("cannot open",
// "cannot read"), then the system's reason; "-" is named as standard input.
void ReportHashFailure(ConsoleNotifier& notifier, const std::string& path, const HashFailure& why);

}  // namespace kestrin
