#pragma once

#include <string>

#include "platform/notifier.h"

namespace kestrin {

// What a caller allows beyond the dialog's own behaviour. The dialog uses the defaults.
struct CodingOptions {
    // Replace an existing coded or decoded copy. When false such a path is skipped with a
    // warning and nothing on disk changes.
    bool replaceExisting = true;
    // Decode a file whose name part lacks the "crcopy_" prefix in place. When false such a
    // path is refused with a warning.
    bool allowInPlace = true;
};

// Encodes the regular file at `path` (opened exactly as given) into "crcopy_" + its name part
// in the current directory. `password` (6..32 bytes of code page 1251) is lower-cased where
// it stands. Every failure is reported once through `notifier` (caption "File encoding").
// Returns true when the copy was written, or when the file is empty (no copy is made).
bool EncodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options = {});

// Decodes the file at `path`: a name part beginning with "crcopy_" in any letter case is
// decoded into the same folder under the name without the prefix (copy mode); any other file
// is decoded in place. `password` is lower-cased where it stands. Failures are reported once
// through `notifier`. Returns true when the file was decoded.
bool DecodeFile(const std::string& path, std::string& password, Notifier& notifier,
                const CodingOptions& options = {});

}  // namespace kestrin
