#pragma once

// The texts and captions of the Encode and Decode commands, as users of the dialog know them
// (slips included), and the password rule the commands apply. The dialog and kestrin-cli both
// take them from here; each words the single-file operations' failures itself.

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrin {

enum class Command { Encode, Decode };

// The password rule of the Encode and Decode commands, in bytes of code page 1251.
inline constexpr std::size_t kMinPasswordLength = 6;
inline constexpr std::size_t kMaxPasswordLength = 32;

// The texts of one batch command.
struct CommandTexts {
    std::string_view emptyCaption;
    std::string_view lengthCaption;
    std::string_view lengthText;
    std::string_view doneCaption;
    std::string_view doneText;
};

inline constexpr CommandTexts kEncodeTexts = {
    .emptyCaption = "Files encoding",
    .lengthCaption = "Files encoding",
    .lengthText = "Password length must be between 6 and 32 ",
    .doneCaption = "Files coding",
    .doneText = "File(s) encoded",
};
inline constexpr CommandTexts kDecodeTexts = {
    .emptyCaption = "Files Decoding",
    .lengthCaption = "Files Decodeing",
    .lengthText = "Password length nust be between 6 and 32",
    .doneCaption = "Files Decoding",
    .doneText = "File(s) decoded",
};

[[nodiscard]] constexpr const CommandTexts& TextsOf(Command command) {
    return command == Command::Encode ? kEncodeTexts : kDecodeTexts;
}

inline constexpr std::string_view kNoFileNamesText = "No File Names";
inline constexpr std::string_view kPasswordsNotEqualCaption = "Files encoding";
inline constexpr std::string_view kPasswordsNotEqualText = "Passwords not equal";

// Password texts for typed text that is no 1251 password: a character 1251 lacks (the dialog's
// fields and the command line), or bytes that are not UTF-8 (the command line).
inline constexpr std::string_view kUnmappedPasswordText =
    "Password has a character that code page 1251 lacks";
inline constexpr std::string_view kNotUtf8PasswordText = "Password is not valid UTF-8 text";

// A command's refusal before any file is touched.
struct Refusal {
    std::string_view caption;
    std::string_view text;
};

// The password rule of `command`: 6 to 32 bytes of code page 1251, and for Encode the retyped
// password equal to it byte for byte (letter case included); a retyped password that could not
// be read as 1251 text (nothing) never is. Decode ignores `retyped`. Nothing when the rule holds.
[[nodiscard]] std::optional<Refusal> CheckPasswords(Command command, std::string_view password,
                                                    std::optional<std::string_view> retyped);

}  // namespace kestrin
