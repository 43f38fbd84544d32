#include "ui/failure_texts.h"

namespace kestrin {

namespace {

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
    const bool encoding = failure.operation == CodingOperation::Encode;
    const bool inPlace = failure.operation == CodingOperation::DecodeInPlace;
    FailureWords words{.caption = CaptionOf(failure)};
    switch (failure.kind) {
        case FailureKind::Open:
            words.before = kOpenFailedText;
            words.path = failure.path;
            break;
        case FailureKind::Memory:
            words.before = kNoMemoryText;
            break;
        case FailureKind::Create:
            // A decoding's output that cannot be made is one that cannot be opened.
            words.before = encoding ? kCreateFailedText : kOpenFailedText;
            words.path = failure.output;
            break;
        case FailureKind::Read:
            words.before = kReadFailedText;
            words.path = failure.path;
            break;
        case FailureKind::Write:
            // Encoding names the file it codes, decoding the file it writes.
            words.before = encoding ? kEncodeWriteFailedText : kDecodeWriteFailedText;
            words.path = encoding ? failure.path : failure.output;
            break;
        case FailureKind::OutputExists:
            words.before = kOutputExistsText;
            words.path = failure.output;
            break;
        case FailureKind::NotInPlace:
            words.before = kNotInPlaceText;
            words.path = failure.path;
            break;
        case FailureKind::InUse:
            words.before = kInUseText;
            words.path = failure.path;
            break;
        case FailureKind::SameFile:
            words.before = kSameFileText1;
            words.other = failure.other;
            words.after = kSameFileText2;
            words.path = failure.path;
            break;
        case FailureKind::BatchOutput:
            words.before = kBatchOutputText1;
            words.other = failure.other;
            words.after = kBatchOutputText2;
            words.path = failure.output;
            break;
    }
    // Once the new file is being written, a failed decoding in place says what it left.
    if (inPlace && (failure.kind == FailureKind::Read || failure.kind == FailureKind::Write))
        words.note = kOriginalKeptNote;
    return words;
}

}  // namespace kestrin
