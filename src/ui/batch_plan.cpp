/*
 * Checks a batch before coding: PlanBatch opens each path to record its length and what coding it
 * would overwrite, and QuestionFor turns those items into a confirmation that names endangered
 * files grouped by risk, each once, with the visible list capped. The caller passes PlanBatch's
 * items to QuestionFor; neither changes a file.
 */
#include "ui/batch_plan.h"

#include "filecoding/file_coding.h"
#include "platform/files.h"
#include "ui/dialog_texts.h"
#include "ui/qt_text.h"

#include <QFile>

#include <algorithm>

namespace kestrin {

namespace {

// Lists `names` under `heading`: all of them in `details`, the first kQuestionNames in `text`.
void AddGroup(std::string_view heading, const std::vector<std::string>& names, QString& text,
              QString& details, bool& cut) {
    // An empty group adds no heading.
    if (names.empty())
        return;
    text += FromView(heading) + '\n';
    details += FromView(heading) + '\n';
    for (std::size_t i = 0; i < names.size(); ++i) {
        details += FileName(names[i]) + '\n';
        // The text stops naming files after kQuestionNames; the details get all of them.
        if (i < kQuestionNames)
            text += FileName(names[i]) + '\n';
    }
    if (names.size() > kQuestionNames) {
        // With 7 names and a cap of 5, the text names 5 and this line counts the other 2.
        text += FromView(kMoreFilesText).arg(names.size() - kQuestionNames) + '\n';
        // Shared by both groups, so a cut in either keeps the details.
        cut = true;
    }
    text += '\n';
    details += '\n';
}

}  // namespace

std::vector<BatchItem> PlanBatch(Command command, const std::vector<std::string>& paths) {
    std::vector<BatchItem> items;
    items.reserve(paths.size());
    for (const std::string& path : paths) {
        BatchItem item;
        item.path = path;
        // A path that cannot be opened keeps bytes 0 and Risk::None.
        const File file = OpenRegularFile(path, OpenMode::Read);
        if (file.IsOpen()) {
            // A negative length is clamped to 0 before the unsigned cast.
            item.bytes = static_cast<uint64_t>(std::max<int64_t>(FileLength(file), 0));
            if (command == Command::Decode && DecodesInPlace(path)) {
                // An empty file decoded in place is not counted as endangered.
                if (item.bytes > 0) {
                    item.risk = Risk::RewritesInPlace;
                    item.endangered = path;
                }
            } else {
                const std::string output =
                    command == Command::Encode ? CodedCopyPath(path) : DecodedPath(path);
                // A folder at the output path does not count as a file that would be replaced.
                if (const OutputInspection at = InspectOutput(output); at.exists && !at.directory) {
                    item.risk = Risk::Replaces;
                    item.endangered = output;
                }
            }
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<Question> QuestionFor(Command command, const std::vector<BatchItem>& items) {
    std::vector<std::string> replaced, inPlace;
    for (const BatchItem& item : items) {
        std::vector<std::string>& group = item.risk == Risk::Replaces ? replaced : inPlace;
        // Items at no risk are skipped, and a linear search keeps a path from being named twice in
        // its group.
        if (item.risk == Risk::None ||
            std::find(group.begin(), group.end(), item.endangered) != group.end())
            continue;
        group.push_back(item.endangered);
    }
    if (replaced.empty() && inPlace.empty())
        return std::nullopt;

    const bool encode = command == Command::Encode;
    Question question;
    question.caption = FromView(encode ? kEncodeQuestionCaption : kDecodeQuestionCaption);
    bool cut = false;
    AddGroup(encode ? kReplacedCopiesText : kReplacedOutputsText, replaced, question.text,
             question.details, cut);
    AddGroup(kInPlaceText, inPlace, question.text, question.details, cut);
    // Only a decode question carries the wrong-password note.
    if (!encode)
        question.text += FromView(kWrongPasswordNote) + "\n\n";
    question.text += FromView(encode ? kEncodeAnswersText : kDecodeAnswersText);
    // Details are dropped when the text already names every file, and otherwise trimmed of
    // trailing blank lines.
    if (!cut)
        question.details.clear();
    else
        question.details = question.details.trimmed();
    return question;
}

}  // namespace kestrin
