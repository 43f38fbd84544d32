#pragma once

#include "dialogkit/qt_notifier.h"

namespace kestrin {

// The dialog's notifier: notices in message boxes, as QtNotifier shows them, and the failures
// of the single-file operations worded as the dialog's users know them (failure_texts.h), in
// the user's language, with the system's reason under the text.
class DialogNotifier final : public QtNotifier {
public:
    using QtNotifier::QtNotifier;
    void failure(const Failure& failure) override;
};

}  // namespace kestrin
