#pragma once

// Every text of the dialog program that the commands do not share with kestrin-cli: the
// question before files are replaced or decoded in place, the progress window, closing during
// a run, the checksums window's copy and save, a refused drop and the command line. The
// commands' own texts and captions are in filecoding/commands.h. "%1".. are filled in with
// QString::arg.

#include <cstddef>
#include <string_view>

namespace kestrin {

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
inline constexpr std::string_view kProgressFileText = "File %1 of %2: %3";
inline constexpr std::string_view kProgressBytesText = "%1 of %2";
inline constexpr std::string_view kProgressRateText = "%1 of %2, %3/s";
inline constexpr std::string_view kMegabytesText = "%1 MB";
inline constexpr std::string_view kStoppingText = "Stopping…";

// Closing the main dialog while a batch runs.
inline constexpr std::string_view kStopAndCloseCaption = "Files coding";
inline constexpr std::string_view kStopAndCloseText =
    "Files are being coded. Stop and close? The file in work is left as it was.";

// The checksums window.
inline constexpr std::string_view kFileNameColumnText = "File Name";
inline constexpr std::string_view kChecksumColumnText = "Checksum";
inline constexpr std::string_view kChecksumProgressText = "%1 of %2 files";
inline constexpr std::string_view kCopyActionText = "&Copy";
inline constexpr std::string_view kCopyAllActionText = "Copy &all";
inline constexpr std::string_view kSuggestedListName = "checksums.txt";
inline constexpr std::string_view kSaveCaption = "Checksums";
inline constexpr std::string_view kSaveFailedText = "Error write file ";

// A drop of something other than local files onto the main dialog.
inline constexpr std::string_view kDropCaption = "Files coding";
inline constexpr std::string_view kDropRefusedText = "Only local files can be dropped here, not ";

// The command line of the dialog program (QCommandLineParser adds the options' own lines).
inline constexpr std::string_view kTryHelpText = "Try '%1 --help' for more.";
inline constexpr std::string_view kProgramDescription =
    "Encodes and decodes files under a password with GOST 28147-89 in cipher-feedback mode,\n"
    "and shows their GOST R 34.11-94 checksums, in a dialog. The files given start in its\n"
    "list, and the file chooser does not open by itself.";
inline constexpr std::string_view kHelpOptionText = "Display this help and exit.";
inline constexpr std::string_view kVersionOptionText = "Output version information and exit.";
inline constexpr std::string_view kFilesArgument = "FILE";
inline constexpr std::string_view kFilesArgumentText = "Files to put in the list.";

}  // namespace kestrin
