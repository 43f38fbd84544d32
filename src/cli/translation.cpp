#include "cli/translation.h"

#include <libintl.h>
#include <clocale>
#include <cstdlib>
#include <filesystem>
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
    // gettext's answer to the empty text is the catalogue's header.
    if (english.empty())
        return english;
    // gettext answers a text it has no translation for with the very pointer it was given.
    const std::string key(english);
    const char* translated = Tr(key.c_str());
    return translated != key.c_str() ? std::string_view(translated) : english;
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
