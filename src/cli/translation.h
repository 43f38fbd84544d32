#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace kestrin {

// kestrin-cli's texts are written in English, the design's own wording, and shown in the
// user's language through gettext (domain "kestrin", po/LANG.po). Lines that programs read
// (checksum lines, --tag lines, --zero output) are never passed through here.
inline constexpr const char* kTextDomain = "kestrin";

// Takes the user's character set and language of messages from the environment (LC_CTYPE,
// LC_MESSAGES; LANGUAGE, LC_ALL, LC_MESSAGES and LANG decide, as everywhere) and binds the text
// domain: to $TEXTDOMAINDIR when set, else to share/locale beside the program's bin folder,
// else to the installation's. LC_NUMERIC and the other categories stay "C", so numbers keep
// their form. The system's reasons (strerror) follow the language too.
void SetUpMessages();

// `english` in the user's language; itself where no translation is loaded or none has it. A
// translation lives as long as the program; the English is the text given.
[[nodiscard]] const char* Tr(const char* english);
[[nodiscard]] std::string_view Tr(std::string_view english);
// The form of `one` (count 1 in English) or `many` that the user's language uses for `count`.
[[nodiscard]] std::string TrN(const char* one, const char* many, unsigned long long count);

// `text` with each "%s" replaced by the next of `values`, in order.
[[nodiscard]] std::string Fill(std::string_view text,
                               std::initializer_list<std::string_view> values);

}  // namespace kestrin
