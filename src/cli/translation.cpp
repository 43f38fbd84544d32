#include "cli/translation.h"

#include <libintl.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kestrin {

namespace {

// Where the installation keeps its message catalogues, set by the build.
#ifndef KESTRIN_LOCALEDIR
#define KESTRIN_LOCALEDIR "/usr/share/locale"
#endif

std::string CatalogueFolder() {
    if (const char* given = std::getenv("TEXTDOMAINDIR"); given != nullptr && *given != '\0')
        return given;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = program.parent_path().parent_path() / "share/locale";
        if (std::filesystem::is_directory(beside, error))
            return beside.string();
    }
    return KESTRIN_LOCALEDIR;
}

}  // namespace

void SetUpMessages() {
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
    bindtextdomain(kTextDomain, CatalogueFolder().c_str());
}

const char* Tr(const char* english) {
    return dgettext(kTextDomain, english);
}

std::string_view Tr(std::string_view english) {
    // gettext answers a text it has no translation for with the very pointer it was given.
    const std::string key(english);
    const char* translated = Tr(key.c_str());
    return translated != key.c_str() ? std::string_view(translated) : english;
}

std::string TrAround(std::string_view text) {
    // The translation of `part`, or nothing when it has none.
    const auto translation = [](std::string_view part) -> std::optional<std::string_view> {
        const std::string_view translated = Tr(part);
        return translated.data() != part.data() ? std::optional(translated) : std::nullopt;
    };
    if (auto whole = translation(text))
        return std::string(*whole);
    std::size_t begin = 0;
    std::string head;
    for (std::size_t i = text.size(); i > 0; --i) {
        if (auto t = translation(text.substr(0, i))) {
            begin = i;
            head = *t;
            break;
        }
    }
    std::size_t end = text.size();
    std::string tail;
    for (std::size_t i = begin + 1; i < text.size(); ++i) {
        if (auto t = translation(text.substr(i))) {
            end = i;
            tail = *t;
            break;
        }
    }
    return head + std::string(text.substr(begin, end - begin)) + tail;
}

std::string TrN(const char* one, const char* many, unsigned long long count) {
    return dngettext(kTextDomain, one, many, static_cast<unsigned long>(count));
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
    std::string filled;
    auto value = values.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 's' && value != values.end()) {
            filled += *value++;
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace kestrin
