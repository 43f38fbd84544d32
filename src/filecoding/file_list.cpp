/*
 * Splits a File list at each ";" by scanning from one separator to the next.
 */
#include "filecoding/file_list.h"

namespace kestrin {

std::vector<std::string> SplitFileList(std::string_view list) {
    std::vector<std::string> paths;
    std::size_t a = 0;
    // The loop ends at the list's end, so a trailing ";" adds no empty last piece.
    while (a < list.size()) {
        const std::size_t c = list.find(';', a);
        if (c == std::string_view::npos) {
            paths.emplace_back(list.substr(a));
            break;
        }
        paths.emplace_back(list.substr(a, c - a));
        a = c + 1;
    }
    return paths;
}

}  // namespace kestrin
