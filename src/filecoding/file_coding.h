#pragma once

#include <string>
#include <string_view>

#include "filecoding/notifier.h"
#include "platform/progress.h"

namespace kestrin {

class CodingBatch;

// The text after the last "/" of `path`; all of `path` when it has none, empty when it ends
// in one. A "\" is an ordinary character of a name. The rest, before it, is the directory part.
[[nodiscard]] std::string_view NamePart(std::string_view path);

// True when `name` begins with "crcopy_" in any letter case.
[[nodiscard]] bool HasCopyPrefix(std::string_view name);

// The coded copy EncodeFile writes for `path`: "crcopy_" + its name part, in the current
// directory.
[[nodiscard]] std::string CodedCopyPath(std::string_view path);

// The file DecodeFile writes for `path`: in copy mode the path without the prefix of its name
// part; in in-place mode `path` itself.
[[nodiscard]] std::string DecodedPath(std::string_view path);

// Whether DecodeFile decodes `path` in place (its name part lacks the "crcopy_" prefix).
[[nodiscard]] bool DecodesInPlace(std::string_view path);

// What a caller allows and watches beyond the dialog's own behaviour. The defaults are the
// dialog's.
struct CodingOptions {
    // Replace an existing coded or decoded copy. When false such a path is refused
    // (FailureKind::OutputExists) and nothing on disk changes.
    bool replaceExisting = true;
    // Decode a file whose name part lacks the "crcopy_" prefix in place. When false such a
    // path is refused (FailureKind::NotInPlace).
    bool allowInPlace = true;
    // Told of the bytes written, asked between chunks whether to stop. May be null.
    Progress* progress = nullptr;
    // The batch the file belongs to. When given, a file the batch coded already is refused
    // (SameFile), and so is a file whose coding would replace an output the batch wrote
    // (BatchOutput), whatever replaceExisting says. May be null.
    CodingBatch* batch = nullptr;
};

enum class CodingResult {
    Done,     // coded (an empty file needs nothing)
    Failed,   // reported once through the notifier
    Stopped,  // the progress asked to stop before the commit; nothing reported or changed
};

// What is on disk after any call, whatever happens to the process: an output (coded copy,
// decoded copy, decoded file) is made without a name (O_TMPFILE, else a temporary
// ".kestrin-XXXXXX" beside it) and gets its name only when complete, so a name holds its old
// file or the whole new one and nothing of a failed or stopped run is left. Outputs are
// readable and writable by their owner only while they are written (new ones stay so); an output
// that replaces a file takes that file's mode bits and, where the process may, its owner and group
// just before it takes the name, and is on the disk before that. A file that its owner marked
// read-only, that this process may not write, or that belongs to another user in a sticky folder
// (neither this user's nor the folder owner's) is not replaced, in copy mode and in place alike. A
// source is read to its end, whatever length it had at the start (files in /proc); one that changed
// meanwhile (its length or modification time) gives no output but a Read failure with error
// kChangedWhileRead. The progress is asked a last time just before the commit; once the commit has
// begun, the file is finished and the result is Done. Lengths are 64-bit. Memory is at most 48
// chunk buffers, whatever the file's length (see ChunkPipeline).

// Encodes the file at `path` (opened exactly as given; a pipe, FIFO or character device is read
// as a stream until it ends) into CodedCopyPath(path).
// `password` (6..32 bytes of code page 1251) is lower-cased where it stands. An empty file
// makes no copy, but replaces an existing copy with an empty one. Every failure is reported
// once through notifier.failure(), with the files it concerns; callers word it.
CodingResult EncodeFile(const std::string& path, std::string& password, Notifier& notifier,
                        const CodingOptions& options = {});

// Decodes the file at `path`: a name part beginning with "crcopy_" in any letter case is
// decoded into DecodedPath(path) beside it (copy mode); any other file is decoded in place,
// into a new file that replaces it only when complete and on the disk, so the name holds the
// whole coded file or the whole decoded one (it needs room for the second copy; a hard link
// to the file keeps the coded one). Only a regular file is decoded in place (anything else:
// Open with error kNotRegularFile). A file decoded in place is locked for the run; a file that
// another run has locked is refused (InUse). A symbolic link is resolved and its target
// replaced, never the link; a link that cannot be resolved is refused. The path is used as given
// and the output keeps its letter case. `password` is lower-cased where it stands. Failures are
// reported once through `notifier`.
CodingResult DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                        const CodingOptions& options = {});

}  // namespace kestrin
