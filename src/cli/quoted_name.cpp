#include "cli/quoted_name.h"

#include <cwchar>
#include <cwctype>
#include <vector>

namespace kestrin {

namespace {

// One character of a name: its bytes, and whether they are written as escapes.
struct Unit {
    std::string_view bytes;
    bool escaped = false;
};

// What a name's characters ask of its quoting.
struct Needs {
    bool quotes = false;         // it cannot stand bare
    bool singleQuote = false;    // it holds a "'"
    bool doubleQuotable = true;  // between double quotes it would need nothing escaped
};

bool IsLetterOrDigit(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Takes the ASCII character at `at` of `name` into `needs`; whether it is written escaped.
bool TakeAscii(std::string_view name, std::size_t at, Needs& needs) {
    const auto c = static_cast<unsigned char>(name[at]);
    if (c < 0x20 || c == 0x7f) {
        needs.quotes = true;
        needs.doubleQuotable = false;
        return true;
    }
    if (IsLetterOrDigit(c) ||
        std::string_view("%+,-./@]_").find(static_cast<char>(c)) != std::string_view::npos)
        return false;
    if (c == ':' || c == ' ') {  // quoted, but fine between double quotes
        needs.quotes = true;
    } else if (c == '\'') {
        needs.quotes = needs.singleQuote = true;
    } else if (c == '#' || c == '~') {  // special only where a word starts
        needs.quotes = needs.quotes || at == 0;
        needs.doubleQuotable = false;
    } else if (c == '{' || c == '}') {  // special only alone
        needs.quotes = needs.quotes || name.size() == 1;
        needs.doubleQuotable = false;
    } else {  // the shell's special characters: !"$&()*;<=>?[\^`|
        needs.quotes = true;
        needs.doubleQuotable = false;
    }
    return false;
}

// The name's characters, as the locale reads them.
std::vector<Unit> UnitsOf(std::string_view name, Needs& needs) {
    std::vector<Unit> units;
    std::mbstate_t state{};
    for (std::size_t at = 0; at < name.size();) {
        if (static_cast<unsigned char>(name[at]) < 0x80) {
            units.push_back({name.substr(at, 1), TakeAscii(name, at, needs)});
            ++at;
            continue;
        }
        wchar_t wide = 0;
        std::size_t length = std::mbrtowc(&wide, name.data() + at, name.size() - at, &state);
        bool printable = true;
        if (length == static_cast<std::size_t>(-1)) {  // no character: this byte alone
            length = 1;
            printable = false;
            state = {};
        } else if (length == static_cast<std::size_t>(-2)) {  // cut short by the end
            length = name.size() - at;
            printable = false;
        } else {
            printable = std::iswprint(static_cast<std::wint_t>(wide)) != 0;
        }
        if (!printable) {
            needs.quotes = true;
            needs.doubleQuotable = false;
        }
        units.push_back({name.substr(at, length), !printable});
        at += length;
    }
    return units;
}

void AppendEscape(std::string& out, unsigned char c) {
    static constexpr std::string_view kLetters = "abtnvfr";  // \a (7) to \r (13)
    out += '\\';
    if (c >= 7 && c <= 13) {
        out += kLetters[c - 7];
        return;
    }
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

// The units between single quotes, escapes in $'...' runs. `escaping` says whether a $'...'
// run is taken as open at the start; on return, whether one was open at the end.
std::string SingleQuoted(const std::vector<Unit>& units, bool& escaping) {
    std::string out = "'";
    for (const Unit& unit : units) {
        if (unit.escaped) {
            if (!escaping)
                out += "'$'";
            escaping = true;
            for (const char c : unit.bytes)
                AppendEscape(out, static_cast<unsigned char>(c));
        } else if (unit.bytes == "'") {
            out += "'\\''";
            escaping = false;
        } else {
            if (escaping)
                out += "''";
            escaping = false;
            out += unit.bytes;
        }
    }
    out += '\'';
    return out;
}

}  // namespace

std::string QuotedName(std::string_view name) {
    if (name.empty())
        return "''";
    Needs needs;
    const std::vector<Unit> units = UnitsOf(name, needs);
    if (!needs.quotes)
        return std::string(name);
    if (needs.singleQuote && needs.doubleQuotable)
        return '"' + std::string(name) + '"';
    bool escaping = false;
    std::string quoted = SingleQuoted(units, escaping);
    // GNU's writer makes a second pass over a name with a quote, starting from the state its
    // first pass ended in; a name that ends in an escape then begins differently. Kept, so that
    // names read as GNU tools show them.
    if (needs.singleQuote)
        quoted = SingleQuoted(units, escaping);
    return quoted;
}

}  // namespace kestrin
