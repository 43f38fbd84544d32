#pragma once

#include "filecoding/commands.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// What coding a file of a batch would do to a file that exists.
enum class Risk {
    None,
    Replaces,         // an existing coded or decoded copy would be replaced
    RewritesInPlace,  // the file itself would be decoded in place
};

// One path of a batch, as found before the batch starts.
struct BatchItem {
    std::string path;
    uint64_t bytes = 0;  // the file's length; 0 when it cannot be opened (coding reports that)
    Risk risk = Risk::None;
    std::string endangered;  // the file replaced or rewritten; empty for Risk::None
};

// Looks at every path of `paths`, in order, as `command` would code it: its length, and
// whether its coded copy (Encode) or decoded copy (Decode) exists and is not a folder, or
// whether Decode would rewrite it in place (a readable, non-empty file whose name lacks the
// prefix). A path that cannot be opened is at no risk: coding it fails before anything else.
// Only looks; reads no content and changes nothing.
[[nodiscard]] std::vector<BatchItem> PlanBatch(Command command,
                                               const std::vector<std::string>& paths);

// The question to ask before `items` are coded, naming each endangered file once, grouped by
// risk, in list order; the first kQuestionNames of a group in the text and all of them in the
// details when there are more. Nothing when no item is at risk.
struct Question {
    QString caption;
    QString text;
    QString details;  // empty when the text names every file
};
[[nodiscard]] std::optional<Question> QuestionFor(Command command,
                                                  const std::vector<BatchItem>& items);

}  // namespace kestrin
