#pragma once

// Every text of the dialog program that the commands do not share with kestrin-cli: the
// Checksum command, the question before files are replaced or decoded in place, the progress
// window, closing during a run, the checksums window's copy and save, a refused drop and the
// command line. The commands' own texts and captions are in filecoding/commands.h, the
// single-file failures' in failure_texts.h. "%1".. are filled in with QString::arg.

#include <cstddef>
#include <string_view>

namespace kestrin {

// The Checksum command.
inline constexpr std::string_view kChecksumCaption = "Calculating Checksum";

// The question before a batch that would replace existing files or decode files in place.
inline constexpr std::string_view kEncodeQuestionCaption = "Files encoding";
inline constexpr std::string_view kDecodeQuestionCaption = "Files Decoding";
inline constexpr std::string_view kReplacedCopiesText =
    "These coded copies exist and would be replaced:";
inline constexpr std::string_view kReplacedOutputsText =
    "These files exist and would be replaced by decoded copies:";
inline constexpr std::string_view kInPlaceText =
    "These files have no \"crcopy_\" prefix and would be decoded in place:";
inline constexpr std::string_view kWrongPasswordNote =
    "A wrong password cannot be told from a right one: it decodes to other bytes, and what it "
    "replaces is lost.";
inline constexpr std::string_view kEncodeAnswersText =
    "Yes encodes every file. No leaves these files alone and encodes the others. Cancel "
    "encodes nothing.";
inline constexpr std::string_view kDecodeAnswersText =
    "Yes decodes every file. No leaves these files alone and decodes the others. Cancel "
    "decodes nothing.";
// Ends a list that names only its first kQuestionNames files; the details name them all.
inline constexpr std::string_view kMoreFilesText = "and %1 more (see the details)";
inline constexpr std::size_t kQuestionNames = 10;

// The progress window of Encode and Decode.
inline constexpr std::string_view kEncodeProgressCaption = "Encoding files";
inline constexpr std::string_view kDecodeProgressCaption = "Decoding files";
// The units of a size as Qt writes them, for their translations.
inline constexpr std::string_view kByteUnit = "bytes";
inline constexpr std::string_view kKibibyteUnit = "KiB";
inline constexpr std::string_view kMebibyteUnit = "MiB";
inline constexpr std::string_view kGibibyteUnit = "GiB";
inline constexpr std::string_view kTebibyteUnit = "TiB";
inline constexpr std::string_view kProgressFileText = "File %1 of %2: %3";
inline constexpr std::string_view kProgressBytesText = "%1 of %2 (%3%)";
inline constexpr std::string_view kProgressRateText = "%1 of %2 (%3%), %4/s, %5 left";
inline constexpr std::string_view kStoppingText = "Stopping…";

// Closing the main dialog while a batch runs.
inline constexpr std::string_view kStopAndCloseCaption = "Files coding";
inline constexpr std::string_view kStopAndCloseText =
    "Files are being coded. Stop and close? The file in work is left as it was.";

// The checksums window.
inline constexpr std::string_view kFileNameColumnText = "File Name";
inline constexpr std::string_view kChecksumColumnText = "Checksum";
inline constexpr std::string_view kChecksumProgressText = "%1 of %2 files, %3%";
inline constexpr std::string_view kChecksumTimeLeftText = "%1 of %2 files, %3%, %4 left";
inline constexpr std::string_view kNotChecksummedText = "not checksummed (stopped)";
inline constexpr std::string_view kChecksumStoppedText = "Stopped: %1 of %2 files checksummed.";
inline constexpr std::string_view kSaveStoppedText =
    "The run was stopped: %1 of the files are not checksummed and would be missing from the "
    "list. Save it anyway?";
inline constexpr std::string_view kStatusHeading = "Verify";
inline constexpr std::string_view kCopyChecksumActionText = "Copy C&hecksum";
inline constexpr std::string_view kVerifyListActionText = "Against a saved &list…";
inline constexpr std::string_view kVerifyPastedActionText = "With a &pasted checksum…";
inline constexpr std::string_view kVerifyCaption = "Verify";
inline constexpr std::string_view kMarkOkText = "OK";
inline constexpr std::string_view kMarkFailedText = "FAILED";
inline constexpr std::string_view kMarkMissingText = "missing";
inline constexpr std::string_view kVerifiedText = "%1: %2 OK, %3 FAILED, %4 missing";
inline constexpr std::string_view kImproperLinesText = ", %1 lines not checksum lines";
inline constexpr std::string_view kNoChecksumLinesText = "No checksum lines in ";
inline constexpr std::string_view kPasteChecksumText = "Checksum to compare with %1:";
inline constexpr std::string_view kNotAChecksumText = "Not a checksum: ";
inline constexpr std::string_view kMatchText = "The checksum matches: ";
inline constexpr std::string_view kOtherOrderText =
    "The checksum matches only in the other byte order (the bytes as they lie, first byte "
    "first): ";
inline constexpr std::string_view kNoMatchText = "The checksum does NOT match: ";
inline constexpr std::string_view kCopyActionText = "&Copy";
inline constexpr std::string_view kCopyAllActionText = "Copy &all";
inline constexpr std::string_view kSuggestedListName = "checksums.txt";
inline constexpr std::string_view kSaveCaption = "Checksums";
inline constexpr std::string_view kSaveFailedText = "Error write file ";

// A chosen, dropped or given file whose name holds ";", which the File list cannot carry.
inline constexpr std::string_view kSemicolonCaption = "Files coding";
inline constexpr std::string_view kSemicolonText =
    "A name with \";\" cannot go into the list of files, where \";\" separates the names. "
    "Not taken:";
inline constexpr std::string_view kSemicolonAdviceText =
    "Rename the file, or code it with kestrin-cli, which takes each name whole.";

// The password fields.
inline constexpr std::string_view kShowPasswordText = "Show password";
inline constexpr std::string_view kHidePasswordText = "Hide password";

// What a batch did, under its completion text, and the box after a batch was stopped.
inline constexpr std::string_view kEncodeCountsText = "Encoded: %1. Failed: %2. Skipped (No): %3.";
inline constexpr std::string_view kDecodeCountsText = "Decoded: %1. Failed: %2. Skipped (No): %3.";
inline constexpr std::string_view kCopiesFolderText = "Copies are in %1";
inline constexpr std::string_view kCopiesBesideText = "Copies are beside their files.";
inline constexpr std::string_view kEncodeStoppedCaption = "Files encoding";
inline constexpr std::string_view kDecodeStoppedCaption = "Files Decoding";
inline constexpr std::string_view kStoppedInFileText = "Stopped. This file is left as it was: %1";
inline constexpr std::string_view kStoppedCountsText =
    "Finished: %1 (coded %2, failed %3). Not started: %4.";

// A drop of something other than local files onto the main dialog.
inline constexpr std::string_view kDropCaption = "Files coding";
inline constexpr std::string_view kDropRefusedText = "Only local files can be dropped here, not ";

// The command line of the dialog program (QCommandLineParser adds the options' own lines).
inline constexpr std::string_view kTryHelpText = "Try '%1 --help' for more information.";
inline constexpr std::string_view kProgramDescription =
    "Encodes and decodes files under a password with GOST 28147-89 in cipher-feedback mode,\n"
    "and shows their GOST R 34.11-94 checksums, in a dialog. The files given start in its\n"
    "list, and the file chooser does not open by itself.";
inline constexpr std::string_view kHelpOptionText = "Display this help and exit.";
inline constexpr std::string_view kVersionOptionText = "Output version information and exit.";
inline constexpr std::string_view kFilesArgument = "FILE";
inline constexpr std::string_view kFilesArgumentText = "Files to put in the list.";

}  // namespace kestrin
