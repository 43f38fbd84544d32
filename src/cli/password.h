#pragma once

#include <istream>
#include <optional>
#include <string>

#include "filecoding/commands.h"
#include "filecoding/notifier.h"
#include "platform/files.h"

namespace kestrin {

// Why a password source gave no password.
enum class NoPassword {
    Unopened,     // the password file could not be opened
    Unreadable,   // reading failed
    Empty,        // the source ended before its first byte
    LineTooLong,  // the first line runs past kMaxPasswordLine bytes
};

// Where TakePassword reports: the dialog's password rules as the Notifier's warnings, and a
// source that gave no password as the command line's own failure, which it words itself.
class PasswordNotifier : public Notifier {
public:
    // `source` is the file's name, "standard input", or empty for the terminal; `error` the
    // system's errno, 0 when it gave none.
    virtual void NoPasswordFrom(NoPassword why, std::string_view source, int error) = 0;
};

// Takes the password for `command`: the first line of the file `*passwordFile` (when it is
// "-", of the descriptor `inDescriptor`, unbuffered, or without one of `in`), or, without a
// file, a line asked on `terminal` with echo off, asked twice for Encode. The text is read as
// UTF-8 and must pass CheckPasswords in code page 1251. On success `password` holds its 1251
// bytes, letter case as typed, and the result is true. Otherwise one report goes to `notifier`
// and the result is false:
//   - a source that gives no password: NoPasswordFrom;
//   - text that is not UTF-8 or holds a character 1251 lacks: the command's emptyCaption;
//   - a refusal of CheckPasswords, as it words it; a line too long to keep is too long.
// The lines as typed are wiped before returning; `password` is the caller's to wipe, after a
// failure too.
[[nodiscard]] bool TakePassword(Command command, const std::optional<std::string>& passwordFile,
                                const File& terminal, std::istream& in, PasswordNotifier& notifier,
                                std::string& password, int inDescriptor = -1);

}  // namespace kestrin
