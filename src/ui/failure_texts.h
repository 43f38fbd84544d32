#pragma once

// How the dialog words the failures of the single-file operations: the captions and texts its
// users know (slips included), the path a text names, and what a failed decoding in place
// leaves.

#include <string_view>

#include "filecoding/notifier.h"

namespace kestrin {

inline constexpr std::string_view kEncodeFileCaption = "File encoding";
inline constexpr std::string_view kDecodeFileCaption = "Decoding file";
// The caption of a decoded copy that cannot be made.
inline constexpr std::string_view kDecodeCreateCaption = "Decodinf file";

// Fixed texts that the path follows directly.
inline constexpr std::string_view kOpenFailedText = "Error open file ";
inline constexpr std::string_view kNoMemoryText = "Error memory allocation";
inline constexpr std::string_view kCreateFailedText = "Error create encoded file ";
inline constexpr std::string_view kReadFailedText = "Error read file ";
inline constexpr std::string_view kEncodeWriteFailedText = "Error write file ";
inline constexpr std::string_view kDecodeWriteFailedText = "Error write to file ";

// Refusals: an output that appeared after the batch was planned, which the plan did not let it
// replace; a file without the copy prefix where decoding in place is not allowed (the dialog's
// runs always allow it); a file decoded in place by another run; a file named twice in a batch;
// an output of the batch that a later file would replace.
inline constexpr std::string_view kOutputExistsText = "Output file exists, not replaced: ";
inline constexpr std::string_view kNotInPlaceText = "Not a coded copy, not decoded in place: ";
inline constexpr std::string_view kInUseText = "File is in use by another run, not decoded: ";
inline constexpr std::string_view kSameFileText1 = "Already coded in this batch as ";
inline constexpr std::string_view kSameFileText2 = ", not coded again: ";
inline constexpr std::string_view kBatchOutputText1 = "Written in this batch from ";
inline constexpr std::string_view kBatchOutputText2 = ", not replaced: ";

// What a failed decoding in place leaves, said after its message.
inline constexpr std::string_view kOriginalKeptNote = "The coded file is left as it was.";

// A failure as the dialog shows it: under `caption`, the text `before` + `other` + `after` +
// `path`, then `note` on a line of its own (each part may be empty). The fixed parts are in
// English, to be translated where they are shown; the names are shown as they are.
struct FailureWords {
    std::string_view caption{};
    std::string_view before{};
    std::string_view other{};
    std::string_view after{};
    std::string_view path{};
    std::string_view note{};
};

[[nodiscard]] FailureWords WordsOf(const Failure& failure);

}  // namespace kestrin
