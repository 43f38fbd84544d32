/*
 * Passes each notice from a worker thread to the target on the context's thread, blocking the
 * worker until the target returns. Call posts a lambda through a queued invocation and waits on
 * the shared condition variable for that lambda's done flag or for abandonment. Each posted lambda
 * and the destroyed handler hold the Shared block by shared_ptr, so it outlives this object.
 */
#include "dialogkit/queued_notifier.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <string>

namespace kestrin {

QueuedNotifier::QueuedNotifier(QObject* context, Notifier& target)
    : m_context(context), m_target(target) {
    // The context's death wakes a worker waiting for a call that will now never run.
    QObject::connect(context, &QObject::destroyed, [shared = m_shared] {
        {
            const std::lock_guard lock(shared->mutex);
            shared->abandoned = true;
        }
        shared->served.notify_all();
    });
}

QueuedNotifier::~QueuedNotifier() {
    Abandon();
}

void QueuedNotifier::Abandon() {
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->abandoned = true;
    }
    m_shared->served.notify_all();
}

void QueuedNotifier::warning(std::string_view caption, std::string_view text) {
    Call([caption = std::string(caption), text = std::string(text)](Notifier& target) {
        target.warning(caption, text);
    });
}

void QueuedNotifier::information(std::string_view caption, std::string_view text) {
    Call([caption = std::string(caption), text = std::string(text)](Notifier& target) {
        target.information(caption, text);
    });
}

void QueuedNotifier::failure(const Failure& failure) {
    // The views point into the worker's frames, which a box may outlive when the run is
    // abandoned; the call keeps copies.
    struct Owned {
        Failure failure;
        std::string path, output, other, file;
    };
    Owned owned{failure, std::string(failure.path), std::string(failure.output),
                std::string(failure.other), std::string(failure.file)};
    Call([owned = std::move(owned)](Notifier& target) {
        Failure copy = owned.failure;
        copy.path = owned.path;
        copy.output = owned.output;
        copy.other = owned.other;
        copy.file = owned.file;
        target.failure(copy);
    });
}

void QueuedNotifier::Call(std::function<void(Notifier&)> call) {
    // The QPointer reads null once the context is destroyed, and the notice is then dropped
    // unshown.
    QObject* context = m_context.data();
    if (context == nullptr)
        return;
    // Posting from the context's own thread and then waiting would never let the posted call run,
    // so the target is called directly.
    if (QThread::currentThread() == context->thread()) {
        call(m_target);
        return;
    }
    // One flag per call, so waking for one call's completion does not release another caller still
    // waiting.
    auto done = std::make_shared<bool>(false);
    const bool posted = QMetaObject::invokeMethod(
        context,
        [shared = m_shared, done, call = std::move(call), target = &m_target] {
            {
                const std::lock_guard lock(shared->mutex);
                // Once abandoned, the waiting caller may already have returned, so the notice is
                // not shown.
                if (shared->abandoned)
                    return;
            }
            call(*target);
            {
                const std::lock_guard lock(shared->mutex);
                *done = true;
            }
            shared->served.notify_all();
        },
        Qt::QueuedConnection);
    // With no posted call, nothing would ever set the flag, so waiting would never end.
    if (!posted)
        return;
    std::unique_lock lock(m_shared->mutex);
    m_shared->served.wait(lock, [&] { return *done || m_shared->abandoned; });
}

}  // namespace kestrin
