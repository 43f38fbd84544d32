// The password file reader on any bytes: the first line without its line end, no byte of it
// lost or added; a line longer than the limit refused; an empty source told apart.

#include "cli/password_input.h"
#include "fuzz_check.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using kestrin::fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The bytes as a file, read by its path as --password-file reads one.
    static const int fd = ::memfd_create("password", 0);
    Require(fd >= 0 && ::ftruncate(fd, 0) == 0);
    Require(::pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    std::string line;
    const auto read = kestrin::ReadPasswordFile("/proc/self/fd/" + std::to_string(fd), line);

    using kestrin::LineResult;
    if (input.empty()) {
        Require(read.result == LineResult::NoInput);
        return 0;
    }
    const std::size_t end = input.find('\n');
    std::string_view first = input.substr(0, end);
    if (end != std::string_view::npos && !first.empty() && first.back() == '\r')
        first.remove_suffix(1);
    constexpr std::size_t kLimit = kestrin::kMaxPasswordLine;
    if (first.size() < kLimit)
        Require(read.result == LineResult::Line);
    else if (first.size() > kLimit + 1)
        Require(read.result == LineResult::TooLong);
    else
        Require(read.result == LineResult::Line || read.result == LineResult::TooLong);
    if (read.result == LineResult::Line) {
        // A last line without "\n" may keep or drop a final "\r".
        const bool same =
            line == first || (end == std::string_view::npos && !first.empty() &&
                              first.back() == '\r' && line == first.substr(0, first.size() - 1));
        Require(same);
    } else {
        Require(line.empty());
    }
    return 0;
}
