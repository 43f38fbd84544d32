#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace kestrin {

// Where a text made of fixed texts around a name ("Written in this batch from " NAME
// ", not replaced: ") splits: [0, begin) is its longest beginning that `known` takes (empty when
// none), [end, size) its longest end after that which `known` takes (empty when none).
struct FixedEnds {
    std::size_t begin = 0;
    std::size_t end = 0;
};

[[nodiscard]] inline FixedEnds FindFixedEnds(std::string_view text,
                                             const std::function<bool(std::string_view)>& known) {
    FixedEnds ends{0, text.size()};
    for (std::size_t i = text.size(); i > 0; --i) {
        if (known(text.substr(0, i))) {
            ends.begin = i;
            break;
        }
    }
    for (std::size_t i = ends.begin + 1; i < text.size(); ++i) {
        if (known(text.substr(i))) {
            ends.end = i;
            break;
        }
    }
    return ends;
}

}  // namespace kestrin
