#include "ui/dialog_notifier.h"

#include "ui/failure_texts.h"
#include "ui/qt_text.h"

namespace kestrin {

namespace {

// A fixed part of a text in the user's language; nothing for no part.
QString Part(std::string_view english) {
    return english.empty() ? QString() : FromView(english);
}

}  // namespace

void DialogNotifier::failure(const Failure& failure) {
    const FailureWords words = WordsOf(failure);
    QString text =
        Part(words.before) + FileName(words.other) + Part(words.after) + FileName(words.path);
    if (!words.note.empty())
        text += '\n' + FromView(words.note);
    Show(Owner(), QMessageBox::Warning, FromView(words.caption), text, SystemReason(failure.error));
}

}  // namespace kestrin
