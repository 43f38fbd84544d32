// How the dialog words each failure the single-file operations report: the captions and texts
// its users know, slips included, naming the file the dialog has always named.

#include "ui/failure_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrin {
namespace {

// The box's caption and text, the note on a line of its own.
struct Shown {
    // Both fields take part in the defaulted ==, so a mismatch in either the caption or the text
    // fails the check.
    std::string caption;
    std::string text;
    bool operator==(const Shown&) const = default;
};

// Joins before, other, after and path in that order, and adds a newline and the note only when the
// note is non-empty; for example, an in-place Read gives "Error read file f\nThe coded file is
// left as it was.".
Shown Show(const Failure& failure) {
    const FailureWords words = WordsOf(failure);
    std::string text{words.before};
    text += words.other;
    text += words.after;
    text += words.path;
    if (!words.note.empty()) {
        text += '\n';
        text += words.note;
    }
    return {std::string(words.caption), text};
}

// gtest finds this through argument-dependent lookup in the same namespace, so a failure prints
// "caption | text" instead of raw bytes.
void PrintTo(const Shown& shown, std::ostream* os) {
    *os << shown.caption << " | " << shown.text;
}

// The rows pin down which file each wording names: for encoding, Create names the output crcopy_a
// while Read and Write name the input d/a; for decoding in place, only Read and Write add the note
// line.
TEST(FailureWords, EachFailureIsWordedAsTheDialogsUsersKnowIt) {
    // Short aliases keep each table row readable.
    constexpr auto E = CodingOperation::Encode;
    constexpr auto D = CodingOperation::Decode;
    constexpr auto P = CodingOperation::DecodeInPlace;
    struct Case {
        FailureKind kind;
        CodingOperation operation;
        const char* path;
        const char* output;
        const char* file;  // the folder that refused the output, where it did
        // Names the earlier file in the batch for SameFile and BatchOutput rows; it is empty in
        // every other row.
        const char* other;
        Shown shown;
    };
    // The expected strings are checked character for character, so any change to a caption or
    // text, however small, must be made in the table as well.
    const Case cases[] = {
        // Encoding: "crcopy_" + the name, in the current directory.
        {FailureKind::Open,
         E,
         "d/a",
         "crcopy_a",
         "d/a",
         "",
         {"File encoding", "Error open file d/a"}},
        {FailureKind::Memory,
         E,
         "d/a",
         "crcopy_a",
         "",
         "",
         {"File encoding", "Error memory allocation"}},
        {FailureKind::Create,
         E,
         "d/a",
         "crcopy_a",
         ".",
         "",
         {"File encoding", "Error create encoded file crcopy_a"}},
        {FailureKind::Read,
         E,
         "d/a",
         "crcopy_a",
         "d/a",
         "",
         {"File encoding", "Error read file d/a"}},
        {FailureKind::Write,
         E,
         "d/a",
         "crcopy_a",
         "crcopy_a",
         "",
         {"File encoding", "Error write file d/a"}},
        {FailureKind::OutputExists,
         E,
         "d/a",
         "crcopy_a",
         "crcopy_a",
         "",
         {"File encoding", "Output file exists, not replaced: crcopy_a"}},
        {FailureKind::SameFile,
         E,
         "./d/a",
         "crcopy_a",
         "./d/a",
         "d/a",
         {"File encoding", "Already coded in this batch as d/a, not coded again: ./d/a"}},
        {FailureKind::BatchOutput,
         E,
         "e/a",
         "crcopy_a",
         "crcopy_a",
         "d/a",
         {"File encoding", "Written in this batch from d/a, not replaced: crcopy_a"}},
        // Decoding a coded copy beside it.
        {FailureKind::Open,
         D,
         "d/crcopy_a",
         "d/a",
         "d/crcopy_a",
         "",
         {"Decoding file", "Error open file d/crcopy_a"}},
        {FailureKind::Memory,
         D,
         "d/crcopy_a",
         "d/a",
         "",
         "",
         {"Decoding file", "Error memory allocation"}},
        {FailureKind::Create,
         D,
         "d/crcopy_a",
         "d/a",
         "d",
         "",
         {"Decodinf file", "Error open file d/a"}},
        {FailureKind::Read,
         D,
         "d/crcopy_a",
         "d/a",
         "d/crcopy_a",
         "",
         {"Decoding file", "Error read file d/crcopy_a"}},
        {FailureKind::Write,
         D,
         "d/crcopy_a",
         "d/a",
         "d/a",
         "",
         {"Decoding file", "Error write to file d/a"}},
        {FailureKind::OutputExists,
         D,
         "d/crcopy_a",
         "d/a",
         "d/a",
         "",
         {"Decoding file", "Output file exists, not replaced: d/a"}},
        {FailureKind::SameFile,
         D,
         "d/CRCOPY_a",
         "d/a",
         "d/CRCOPY_a",
         "d/crcopy_a",
         {"Decoding file",
          "Already coded in this batch as d/crcopy_a, not coded again: d/CRCOPY_a"}},
        {FailureKind::BatchOutput,
         D,
         "e/crcopy_a",
         "e/a",
         "e/a",
         "d/a",
         {"Decoding file", "Written in this batch from d/a, not replaced: e/a"}},
        // Decoding in place: once the new file is being written, the note.
        {FailureKind::Open, P, "f", "f", "f", "", {"Decoding file", "Error open file f"}},
        {FailureKind::Memory, P, "f", "f", "", "", {"Decoding file", "Error memory allocation"}},
        {FailureKind::Create, P, "f", "f", ".", "", {"Decoding file", "Error open file f"}},
        {FailureKind::Read,
         P,
         "f",
         "f",
         "f",
         "",
         {"Decoding file", "Error read file f\nThe coded file is left as it was."}},
        {FailureKind::Write,
         P,
         "f",
         "f",
         "f",
         "",
         {"Decoding file", "Error write to file f\nThe coded file is left as it was."}},
        {FailureKind::NotInPlace,
         P,
         "f",
         "f",
         "f",
         "",
         {"Decoding file", "Not a coded copy, not decoded in place: f"}},
        {FailureKind::InUse,
         P,
         "f",
         "f",
         "f",
         "",
         {"Decoding file", "File is in use by another run, not decoded: f"}},
        {FailureKind::SameFile,
         P,
         "./f",
         "./f",
         "./f",
         "f",
         {"Decoding file", "Already coded in this batch as f, not coded again: ./f"}},
        {FailureKind::BatchOutput,
         P,
         "b",
         "b",
         "b",
         "crcopy_b",
         {"Decoding file", "Written in this batch from crcopy_b, not replaced: b"}},
    };
    // The trace uses the expected text, so a failure shows which row it came from.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.text);
        // Designated initialisers must follow the order of Failure's members. The error is 0 in
        // every row; only kind, operation and the path fields change.
        const Failure failure{.kind = c.kind,
                              .operation = c.operation,
                              .path = c.path,
                              .output = c.output,
                              .other = c.other,
                              .file = c.file,
                              .error = 0};
        // Compares against the whole Show result, so a change to the caption, the text or the
        // placement of the note fails the row.
        EXPECT_EQ(Show(failure), c.shown);
    }
}

}  // namespace
}  // namespace kestrin
