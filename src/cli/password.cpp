#include "cli/password.h"

#include <cstring>
#include <string_view>

#include "cli/arguments.h"
#include "cli/password_input.h"
#include "codepage/code_page.h"

namespace kestrin {

namespace {

// The 1251 form of a typed password into `password`; false, with the reason in *problem,
// when the text holds a character that 1251 lacks or is not UTF-8.
bool ToCp1251(const std::string& typed, std::string& password, std::string_view* problem) {
    char32_t unmapped = 0;
    std::optional<std::string> converted = Utf8ToCp1251(typed, &unmapped);
    if (!converted) {
        *problem = unmapped == U'\uFFFD' ? kNotUtf8PasswordText : kUnmappedPasswordText;
        return false;
    }
    Wipe(password);
    password.reserve(kMaxPasswordLine);
    password.assign(*converted);
    Wipe(*converted);
    return true;
}

}  // namespace

bool TakePassword(Command command, const std::optional<std::string>& passwordFile,
                  const File& terminal, std::istream& in, Notifier& notifier,
                  std::string& password) {
    const CommandTexts& texts = TextsOf(command);
    std::string typed;
    const WipeOnExit wipeTyped(typed);
    std::string retyped;
    const WipeOnExit wipeRetyped(retyped);

    PasswordLine line;
    PasswordLine again;
    const bool askTwice = command == Command::Encode && !passwordFile;
    if (passwordFile) {
        const bool fromInput = *passwordFile == "-";
        line = fromInput ? ReadPasswordLine(in, typed) : ReadPasswordFile(*passwordFile, typed);
        if (!line.read) {
            if (fromInput) {
                notifier.warning(kProgram, "cannot read the password from standard input");
            } else {
                notifier.warning(kProgram, "cannot read the password file " + *passwordFile + ": " +
                                               std::strerror(line.error));
            }
            return false;
        }
    } else {
        line = AskOnTerminal(terminal, "Password: ", typed);
        if (line.read && askTwice)
            again = AskOnTerminal(terminal, "Retype password: ", retyped);
        if (!line.read || (askTwice && !again.read)) {
            notifier.warning(kProgram, "cannot read the password from the terminal");
            return false;
        }
    }

    std::string_view problem;
    if (!line.tooLong && !ToCp1251(typed, password, &problem)) {
        notifier.warning(texts.emptyCaption, problem);
        return false;
    }
    if (line.tooLong) {
        notifier.warning(texts.lengthCaption, texts.lengthText);
        return false;
    }
    // A retyped line that cannot be read as 1251 text never equals the password.
    std::string second;
    const WipeOnExit wipeSecond(second);
    std::optional<std::string_view> retypedBytes = password;
    if (askTwice) {
        const bool converted = !again.tooLong && ToCp1251(retyped, second, &problem);
        retypedBytes = converted ? std::optional<std::string_view>(second) : std::nullopt;
    }
    if (const auto refusal = CheckPasswords(command, password, retypedBytes)) {
        notifier.warning(refusal->caption, refusal->text);
        return false;
    }
    return true;
}

}  // namespace kestrin
