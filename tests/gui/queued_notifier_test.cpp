/*
 * Tests that QueuedNotifier, built on a QObject context and a target notifier, hands a worker
 * thread's notices to the target on the UI thread and holds the worker's call until the target has
 * the notice. The first test checks that a failure's fields survive after the worker's strings are
 * gone, that each call returns only once its notice has been delivered, and that a call made on
 * the UI thread reaches the target at once. The second checks that a waiting worker is released,
 * with its notice never shown, when the notifier is abandoned or its context destroyed.
 */
#include "dialogkit/queued_notifier.h"

#include "support/recording_notifier.h"

#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kestrin {
namespace {

// Records each notice with the thread it came on.
class ThreadRecorder : public test::RecordingNotifier {
public:
    void warning(std::string_view caption, std::string_view text) override {
        // Each override first records whether it runs on the application's main thread and then
        // forwards, so onUiThread gains one entry per notice, in arrival order.
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        RecordingNotifier::warning(caption, text);
    }
    void information(std::string_view caption, std::string_view text) override {
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        RecordingNotifier::information(caption, text);
    }
    void failure(const Failure& failure) override {
        onUiThread.push_back(QThread::currentThread() == QCoreApplication::instance()->thread());
        RecordingNotifier::failure(failure);
    }
    // The total of warnings, informations and failures the target has received so far.
    [[nodiscard]] std::size_t Count() const { return reports.size() + failures.size(); }
    std::vector<bool> onUiThread;
};

TEST(QueuedNotifier, AWorkersNoticesReachTheTargetOnTheUiThreadOneAtATime) {
    QObject context;
    ThreadRecorder target;
    QueuedNotifier notifier(&context, target);
    std::atomic<int> returned{0};
    std::vector<std::size_t> seenOnReturn;  // how many notices the target had when a call returned
    std::thread worker([&] {
        // The failure's names live in the worker's frame, gone before the target reads them.
        {
            const std::string path = "some/file", output = "crcopy_file", other = "a/file";
            notifier.failure({.kind = FailureKind::BatchOutput,
                              .operation = CodingOperation::Encode,
                              .path = path,
                              .output = output,
                              .other = other,
                              .file = output,
                              .error = EIO});
        }
        // Read right after the call returns: a count of 1 shows the failure was delivered before
        // failure() returned.
        seenOnReturn.push_back(target.Count());
        ++returned;
        notifier.information("Files coding", "File(s) encoded");
        seenOnReturn.push_back(target.Count());
        ++returned;
    });
    // qWaitFor spins this thread's event loop, which is what delivers the worker's queued notices;
    // without it the worker would stay blocked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned == 2; }, 5000));
    worker.join();
    ASSERT_EQ(target.failures.size(), 1u);
    const auto& failure = target.failures[0];
    EXPECT_EQ(failure.kind, FailureKind::BatchOutput);
    EXPECT_EQ(failure.operation, CodingOperation::Encode);
    EXPECT_EQ(failure.path, "some/file");
    EXPECT_EQ(failure.output, "crcopy_file");
    EXPECT_EQ(failure.other, "a/file");
    EXPECT_EQ(failure.file, "crcopy_file");
    EXPECT_EQ(failure.error, EIO);
    const std::vector<test::RecordingNotifier::Report> expected = {
        {test::RecordingNotifier::Kind::Information, "Files coding", "File(s) encoded"},
    };
    EXPECT_EQ(target.reports, expected);
    EXPECT_EQ(target.onUiThread, (std::vector<bool>{true, true}));
    EXPECT_EQ(seenOnReturn, (std::vector<std::size_t>{1, 2})) << "each call waits for its notice";

    // This call comes from the UI thread with no event loop running, yet the report count already
    // includes it on the next line.
    notifier.warning("On the UI thread", "goes straight through");
    EXPECT_EQ(target.reports.size(), 2u);
}

TEST(QueuedNotifier, AbandoningOrLosingTheContextReleasesAWaitingWorker) {
    // Runs once releasing the worker with Abandon and once by destroying the context.
    for (const bool destroyContext : {false, true}) {
        SCOPED_TRACE(destroyContext);
        auto context = std::make_unique<QObject>();
        test::RecordingNotifier target;
        QueuedNotifier notifier(context.get(), target);
        std::atomic<bool> returned{false};
        std::thread worker([&] {
            notifier.warning("caption", "never shown");
            returned = true;
        });
        // No event loop runs here, so the notice waits in the queue.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(returned);
        if (destroyContext)
            context.reset();
        else
            notifier.Abandon();
        // join would hang if neither Abandon nor destroying the context released the worker.
        worker.join();
        EXPECT_TRUE(returned);
        // Running the event loop for 20 ms would deliver any notice still queued, so the empty
        // reports show it was dropped rather than merely delayed.
        QTest::qWait(20);
        EXPECT_TRUE(target.reports.empty());
    }
}

}  // namespace
}  // namespace kestrin
