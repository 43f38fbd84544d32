#pragma once

#include "filecoding/notifier.h"

#include <QPointer>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

namespace kestrin {

// Hands the notices of a worker thread to `target` on the thread of `context` (the UI
// thread), one at a time, and returns only when `target` has returned, so a worker waits for
// the user to close each message box as a single-file operation expects. A call made on the
// context's own thread goes straight to `target`. After Abandon(), or once `context` is
// destroyed, a waiting call returns and later calls return at once, unshown. Safe to call
// from any thread; `target` must outlive every call that reaches it.
class QueuedNotifier : public Notifier {
public:
    QueuedNotifier(QObject* context, Notifier& target);
    ~QueuedNotifier() override;
    QueuedNotifier(const QueuedNotifier&) = delete;
    QueuedNotifier& operator=(const QueuedNotifier&) = delete;

    void warning(std::string_view caption, std::string_view text) override;
    void information(std::string_view caption, std::string_view text) override;
    void failure(const Failure& failure) override;

    void Abandon();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable served;
        bool abandoned = false;
    };

    void Call(std::function<void(Notifier&)> call);

    QPointer<QObject> m_context;
    Notifier& m_target;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};

}  // namespace kestrin
