// kestrin-cli's argument parser on words cut from the input at NUL bytes: it answers every
// command line, the same way twice, with a problem exactly when it refuses, and a run's paths
// are words of the line, taken verbatim.

#include "cli/arguments.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

using kestrin::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> words;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\0', start);
        if (end == std::string_view::npos)
            end = text.size();
        words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const kestrin::Parsed parsed = kestrin::ParseArguments(words);
    const kestrin::Parsed again = kestrin::ParseArguments(words);
    Require(parsed.outcome == again.outcome && parsed.problem == again.problem &&
            parsed.arguments == again.arguments);
    Require(parsed.problem.empty() == (parsed.outcome != kestrin::ParseOutcome::UsageError));
    if (parsed.outcome != kestrin::ParseOutcome::Run)
        return 0;
    const kestrin::Arguments& a = parsed.arguments;
    Require(a.checkList.has_value() ? a.paths.empty() : !a.paths.empty());
    for (const std::string& path : a.paths)
        Require(std::find(words.begin(), words.end(), path) != words.end());
    return 0;
}
