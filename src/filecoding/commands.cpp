/*
 * Checks a command's password rule and returns the first refusal: a length refusal, worded for
 * each command, comes before any mismatch of passwords.
 */
#include "filecoding/commands.h"

namespace kestrin {

std::optional<Refusal> CheckPasswords(Command command, std::string_view password,
                                      std::optional<std::string_view> retyped) {
    const CommandTexts& texts = TextsOf(command);
    if (password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return Refusal{texts.lengthCaption, texts.lengthText};
    // Only Encode compares; a retyped password that could not be read (nothing) is refused like an
    // unequal one.
    if (command == Command::Encode && (!retyped || password != *retyped))
        return Refusal{kPasswordsNotEqualCaption, kPasswordsNotEqualText};
    return std::nullopt;
}

}  // namespace kestrin
