// kestrin-cli's argument parser on words cut from the input at NUL bytes: it answers every
// command line, the same way twice, with a problem exactly when it refuses, and a run's paths
// are taken verbatim from the line.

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
    // Every run has a path: a word of the line, the value after "=" of an option's word
    // ("--check=LIST"), or for --check without a list, standard input.
    const kestrin::Arguments& a = parsed.arguments;
    Require(!a.paths.empty());
    for (const std::string& path : a.paths) {
        const bool given = std::any_of(words.begin(), words.end(), [&path](std::string_view word) {
            const std::size_t equals = word.find('=');
            return word == path || (word.starts_with("--") && equals != std::string_view::npos &&
                                    word.substr(equals + 1) == path);
        });
        Require(given || (a.check && path == "-"));
    }
    return 0;
}
