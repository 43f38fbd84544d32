#pragma once

#include <string>
#include <string_view>

namespace kestrin {

// `name` as GNU tools show a file name in a message (quotearg's shell-escape style, ':' quoted
// too), for the character type of the current locale (LC_CTYPE):
//   - as it is when it holds only letters, digits, "%+,-./@]_", characters the locale prints
//     (bytes above 127 that form them), and "#", "~" not first, "{", "}" not alone;
//   - else between single quotes, a quote inside as '\''; or between double quotes when the
//     name needs no more than a quote and blanks;
//   - every byte of a character the locale does not print (C0 and C1 controls, DEL, bytes
//     that form no character) as $'\n', $'\t', $'\001', $'\302\233'... between quoted runs.
// The empty name is ''.
[[nodiscard]] std::string QuotedName(std::string_view name);

}  // namespace kestrin
