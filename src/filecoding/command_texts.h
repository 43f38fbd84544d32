#pragma once

#include <cstddef>
#include <string_view>

namespace kestrin {

// The password rule of the Encode and Decode commands, in bytes of code page 1251.
inline constexpr std::size_t kMinPasswordLength = 6;
inline constexpr std::size_t kMaxPasswordLength = 32;

// The wording of the Encode and Decode commands as users know it, slips included; the dialog
// and the command line say the same.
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

inline constexpr std::string_view kNoFileNamesText = "No File Names";
inline constexpr std::string_view kPasswordsNotEqualCaption = "Files encoding";
inline constexpr std::string_view kPasswordsNotEqualText = "Passwords not equal";

}  // namespace kestrin
