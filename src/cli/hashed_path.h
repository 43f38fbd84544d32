#pragma once

#include <istream>
#include <string>

#include "checksum/file_digest.h"
#include "cli/console_notifier.h"

namespace kestrin {

// HashFile for `path`, or for the rest of `in` when it is "-"; a stop request ends it with
// why.stopped.
[[nodiscard]] FileChecksum HashPath(const std::string& path, std::istream& in, Progress& progress);

// Reports a path that a checksum run could not hash: the step that failed ("cannot open",
// "cannot read"), then the system's reason; "-" is named as standard input.
void ReportHashFailure(ConsoleNotifier& notifier, const std::string& path, const HashFailure& why);

}  // namespace kestrin
