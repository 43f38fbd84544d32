/*
 * Checks SplitFileList against a table of lists and the paths each gives, covering empty pieces, a
 * trailing semicolon, blank pieces and non-ASCII or backslash paths.
 */
#include "filecoding/file_list.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

struct SplitCase {
    const char* list;
    std::vector<std::string> paths;
};

TEST(SplitFileList, CutsAtEverySemicolonAndDropsOnlyAnEmptyLastPiece) {
    const SplitCase cases[] = {
        {"a.txt", {"a.txt"}},
        {"a.txt;b.txt", {"a.txt", "b.txt"}},
        {"a.txt;b.txt;", {"a.txt", "b.txt"}},
        {";a.txt", {"", "a.txt"}},
        {"a.txt;;b.txt", {"a.txt", "", "b.txt"}},
        {";", {""}},
        {";;", {"", ""}},
        {"", {}},
        {" ; ", {" ", " "}},
        {"/tmp/Отчёт 1.txt;C:\\x\\y", {"/tmp/Отчёт 1.txt", "C:\\x\\y"}},
    };
    // The list is printed in quotes so that an empty or blank list stays visible in a failure.
    for (const auto& c : cases)
        EXPECT_EQ(SplitFileList(c.list), c.paths) << '"' << c.list << '"';
}

}  // namespace
}  // namespace kestrin
