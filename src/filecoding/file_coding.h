#pragma once

#include <string>
#include <string_view>

#include "platform/notifier.h"

namespace kestrin {

// The text after the last "\" or "/" of `path`, whichever comes later; all of `path` when it
// has neither, empty when it ends in one. The rest, before it, is the directory part.
[[nodiscard]] std::string_view NamePart(std::string_view path);

// True when `name` begins with "crcopy_" in any letter case.
[[nodiscard]] bool HasCopyPrefix(std::string_view name);

// What a caller allows beyond the dialog's own behaviour. The dialog uses the defaults.
struct CodingOptions {
    // Replace an existing coded or decoded copy. When false such a path is refused
    // (FailureKind::OutputExists) and nothing on disk changes.
    bool replaceExisting = true;
    // Decode a file whose name part lacks the "crcopy_" prefix in place. When false such a
    // path is refused (FailureKind::NotInPlace).
    bool allowInPlace = true;
};

// Output files (a coded copy, a decoded copy) are written under a temporary name in their
// folder, mode 0600, and renamed over the final name only when complete: after any failure
// the temporary is removed and a file that stood at the final name is left as it was.
// Lengths are 64-bit. Reading, coding and writing overlap (see ChunkPipeline); memory is at
// most 48 chunk buffers, whatever the file's length.

// Encodes the regular file at `path` (opened exactly as given) into "crcopy_" + its name part
// in the current directory. `password` (6..32 bytes of code page 1251) is lower-cased where
// it stands. Every failure is reported once through notifier.failure(), worded as in
// commands.h (caption "File encoding").
// Returns true when the copy was written, or when the file is empty (no copy is made).
bool EncodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options = {});

// Decodes the file at `path`: a name part beginning with "crcopy_" in any letter case is
// decoded into the same folder under the name without the prefix (copy mode); any other file
// is decoded in place, chunk by chunk: a failure there leaves the chunks before it decoded
// and the rest coded. The path is used as given and the output keeps its letter case.
// `password` is lower-cased where it stands. Failures are reported once through `notifier`.
// Returns true when the file was decoded.
bool DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options = {});

}  // namespace kestrin
