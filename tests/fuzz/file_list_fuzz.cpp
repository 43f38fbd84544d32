// The ";" list: the pieces hold no ";", and put back together they give the list again.

#include "filecoding/file_list.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view list(reinterpret_cast<const char*>(data), size);
    const auto paths = kestrin::SplitFileList(list);
    std::string joined;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        kestrin::fuzz::Require(paths[i].find(';') == std::string::npos);
        if (i > 0)
            joined += ';';
        joined += paths[i];
    }
    // A ";" at the end ends the last piece and adds none; an empty list has no pieces.
    if (!list.empty() && list.back() == ';')
        joined += ';';
    kestrin::fuzz::Require(joined == list && (!list.empty() || paths.empty()));
    return 0;
}
