#include "ui/failure_texts.h"

namespace kestrin {

namespace {

// The name a failure's text ends with.
enum class Named { Nothing, Path, Output };

// A failure's text: `before`, then, for the batch's refusals, the file's other path and
// `after`, then the name.
struct Wording {
    std::string_view before;
    Named named;
    std::string_view after{};
};

Wording WordingOf(FailureKind kind, bool encoding) {
    switch (kind) {
        case FailureKind::Open:
            return {kOpenFailedText, Named::Path};
        case FailureKind::Memory:
            return {kNoMemoryText, Named::Nothing};
        case FailureKind::Create:
            // A decoding's output that cannot be made is one that cannot be opened.
            return {encoding ? kCreateFailedText : kOpenFailedText, Named::Output};
        case FailureKind::Read:
            return {kReadFailedText, Named::Path};
        case FailureKind::Write:
            // Encoding names the file it codes, decoding the file it writes.
            return encoding ? Wording{kEncodeWriteFailedText, Named::Path}
                            : Wording{kDecodeWriteFailedText, Named::Output};
        case FailureKind::OutputExists:
            return {kOutputExistsText, Named::Output};
        case FailureKind::NotInPlace:
            return {kNotInPlaceText, Named::Path};
        case FailureKind::InUse:
            return {kInUseText, Named::Path};
        case FailureKind::SameFile:
            return {kSameFileText1, Named::Path, kSameFileText2};
        case FailureKind::BatchOutput:
            return {kBatchOutputText1, Named::Output, kBatchOutputText2};
    }
    return {{}, Named::Nothing};
}

// The caption of `failure`'s box.
std::string_view CaptionOf(const Failure& failure) {
    switch (failure.operation) {
        case CodingOperation::Encode:
            return kEncodeFileCaption;
        case CodingOperation::Decode:
            return failure.kind == FailureKind::Create ? kDecodeCreateCaption : kDecodeFileCaption;
        case CodingOperation::DecodeInPlace:
            break;
    }
    return kDecodeFileCaption;
}

}  // namespace

FailureWords WordsOf(const Failure& failure) {
    const Wording wording = WordingOf(failure.kind, failure.operation == CodingOperation::Encode);
    FailureWords words{.caption = CaptionOf(failure), .before = wording.before};
    if (!wording.after.empty()) {
        words.other = failure.other;
        words.after = wording.after;
    }
    if (wording.named == Named::Path)
        words.path = failure.path;
    else if (wording.named == Named::Output)
        words.path = failure.output;
    if (LeftCodedFileAsItWas(failure))
        words.note = kOriginalKeptNote;
    return words;
}

}  // namespace kestrin
