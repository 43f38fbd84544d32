/*
 * Takes and checks the password for a coding command. TakePassword reads one line from the
 * password file, standard input or the terminal, turns it from UTF-8 into code page 1251 with
 * ToCp1251, and lets CheckPasswords decide. Each way the password can fail ends in a single
 * report: ReportNoLine for a source that gave no line, or a warning about the text. The typed
 * lines are held in strings that are wiped when the function returns.
 */
#include "cli/password.h"

#include <cstring>
#include <string_view>

#include "cli/console_notifier.h"
#include "cli/password_input.h"
#include "cli/translation.h"
#include "codepage/code_page.h"

namespace kestrin {

namespace {

// A line longer than this holds more than 32 characters, whatever their UTF-8 forms.
constexpr std::size_t kLongestPasswordText = 4 * kMaxPasswordLength;

// The 1251 form of a typed password into `password`; false, with the reason in *problem,
// when the text holds a character that 1251 lacks or is not UTF-8.
bool ToCp1251(const std::string& typed, std::string& password, std::string_view* problem) {
    char32_t unmapped = 0;
    std::optional<std::string> converted = Utf8ToCp1251(typed, &unmapped);
    if (!converted) {
        *problem = unmapped == U'\uFFFD' ? kNotUtf8PasswordText : kUnmappedPasswordText;
        return false;
    }
    // The storage is reserved to the line limit so that assigning the converted text does not move
    // it to new storage and leave an unwiped copy behind.
    Wipe(password);
    password.reserve(kMaxPasswordLine);
    password.assign(*converted);
    Wipe(*converted);
    return true;
}

// Reports why `line`, read from `source` ("" for the terminal), holds no password.
void ReportNoLine(const PasswordLine& line, std::string_view source, PasswordNotifier& notifier) {
    // Any result not named below, such as Failed, is reported as Unreadable.
    NoPassword why = NoPassword::Unreadable;
    if (line.result == LineResult::Unopened)
        why = NoPassword::Unopened;
    else if (line.result == LineResult::NoInput)
        why = NoPassword::Empty;
    else if (line.result == LineResult::TooLong)
        why = NoPassword::LineTooLong;
    notifier.NoPasswordFrom(why, source, line.error);
}

}  // namespace

bool TakePassword(Command command, const std::optional<std::string>& passwordFile,
                  const File& terminal, std::istream& in, PasswordNotifier& notifier,
                  std::string& password, int inDescriptor) {
    const CommandTexts& texts = TextsOf(command);
    std::string typed;
    const WipeOnExit wipeTyped(typed);
    std::string retyped;
    const WipeOnExit wipeRetyped(retyped);

    PasswordLine line;
    // again starts as a good line, so when only one line is asked for, failed always picks line.
    PasswordLine again{LineResult::Line, 0};
    // Only encoding from the terminal asks twice; a password file gives a single line for either
    // command.
    const bool askTwice = command == Command::Encode && !passwordFile;
    if (passwordFile) {
        const bool fromInput = *passwordFile == "-";
        line = !fromInput          ? ReadPasswordFile(*passwordFile, typed)
               : inDescriptor >= 0 ? ReadPasswordDescriptor(inDescriptor, typed)
                                   : ReadPasswordLine(in, typed);
        if (line.result != LineResult::Line) {
            ReportNoLine(line, NameInMessages(*passwordFile), notifier);
            return false;
        }
    } else {
        line = AskOnTerminal(terminal, Tr("Password: "), typed);
        if (line.result == LineResult::Line && askTwice)
            again = AskOnTerminal(terminal, Tr("Retype password: "), retyped);
        // The retyped line is asked for only after the first one succeeds, so a failure of the
        // first is the one reported.
        const PasswordLine& failed = line.result != LineResult::Line ? line : again;
        if (failed.result != LineResult::Line) {
            ReportNoLine(failed, "", notifier);
            return false;
        }
    }

    std::string_view problem;
    // The length is checked before converting: with kMaxPasswordLength 32, a 129-byte line is
    // never converted and gets the length warning instead.
    const bool tooLong = typed.size() > kLongestPasswordText;
    if (!tooLong && !ToCp1251(typed, password, &problem)) {
        notifier.warning(texts.emptyCaption, problem);
        return false;
    }
    if (tooLong) {
        notifier.warning(texts.lengthCaption, texts.lengthText);
        return false;
    }
    // A retyped line that cannot be read as 1251 text never equals the password.
    std::string second;
    const WipeOnExit wipeSecond(second);
    // When only one line was asked for, the password is passed as its own retyping.
    std::optional<std::string_view> retypedBytes = password;
    if (askTwice) {
        const bool converted =
            retyped.size() <= kLongestPasswordText && ToCp1251(retyped, second, &problem);
        retypedBytes = converted ? std::optional<std::string_view>(second) : std::nullopt;
    }
    if (const auto refusal = CheckPasswords(command, password, retypedBytes)) {
        notifier.warning(refusal->caption, refusal->text);
        return false;
    }
    return true;
}

}  // namespace kestrin
