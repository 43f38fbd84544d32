// Encode and Decode through the main dialog as they work on real files: the question before
// existing files are replaced or decoded in place, outputs that collide within a batch, a long
// choice, the worker with its progress window, failure boxes during a run, Cancel and closing.

#include <sys/stat.h>

#include "gui_test_support.h"
#include "main_dialog_rig.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"
#include "ui/batch_plan.h"
#include "ui/progress_dialog.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kestrin {
namespace {

using test::BoxRecord;
using test::Bytes;
using test::ExpectBoxes;
using test::Information;
using test::Rig;
using test::Warning;

// The password every run types. Coded uses the same one, so a copy that the dialog writes can be
// compared byte for byte with the reference coding.
constexpr char kPassword[] = "secret12";

Bytes Coded(const Bytes& plain) {
    // The whole file is coded by libgcrypt. The result is the expected content of each encoded
    // copy and the input of each decoding test.
    return test::GcryptFileCoding(true, plain, kPassword);
}

// The names in `dir`, sorted: what a run left there, temporaries included.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order. Sorting lets a listing taken before a run compare
    // equal to one taken after it.
    std::sort(names.begin(), names.end());
    return names;
}

// The contents of every file in `dir`, by name.
std::map<std::string, Bytes> Contents(const std::filesystem::path& dir) {
    std::map<std::string, Bytes> contents;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Files of 100,000,000 bytes or more, such as the sparse 3,000,000,000-byte ones, are left
        // out rather than read into memory. The tests check their length and allocated room
        // separately.
        if (entry.is_regular_file() && entry.file_size() < 100'000'000)
            contents[entry.path().filename().string()] = test::ReadFileBytes(entry.path());
    }
    return contents;
}

// A file of `size` bytes that takes no room on the disk: long enough that a run on it lasts.
void MakeSparse(const std::string& path, uintmax_t size) {
    test::WriteFileBytes(path, {});
    // Growing an empty file leaves a hole: it reads as zeros and gets no blocks until something
    // writes to it.
    std::filesystem::resize_file(path, size);
}

// `stem` followed by the digits of `n`.
std::string Numbered(std::string stem, int n) {
    stem += std::to_string(n);
    return stem;
}

// The disk room a file takes: 0 for a sparse file that nothing has written.
long long AllocatedBytes(const std::string& path) {
    struct stat st {};
    // A failed stat gives -1, so it can never pass for the 0 of an untouched sparse file.
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    // st_blocks counts 512-byte units: 8 blocks are 4,096 bytes.
    return static_cast<long long>(st.st_blocks) * 512;
}

// Checks a Yes/No/Cancel question box owned by the main dialog, whose text names every given
// string.
void ExpectQuestion(const BoxRecord& box, const char* caption,
                    const std::vector<std::string>& named) {
    EXPECT_EQ(box.caption.toStdString(), caption);
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.buttonCount, 3) << "Yes, No and Cancel";
    EXPECT_TRUE(box.ownedByExpected) << "owned by the main dialog";
    for (const std::string& name : named)
        EXPECT_TRUE(box.text.contains(QString::fromStdString(name))) << name;
}

TEST(Batch, EncodeAsksBeforeReplacingCopiesAndEachAnswerDoesWhatItSays) {
    const Bytes a = test::PseudoRandomBytes(3000, 1), b = test::PseudoRandomBytes(2000, 2);
    const Bytes oldCopy = test::BytesOf("an older coded copy");
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        SCOPED_TRACE(answer);
        Rig rig;
        test::WriteFileBytes(rig.Path("a.txt"), a);
        test::WriteFileBytes(rig.Path("b.txt"), b);
        test::WriteFileBytes(rig.Path("crcopy_a.txt"), oldCopy);
        rig.Fill(QString::fromStdString(rig.Path("a.txt") + ";" + rig.Path("b.txt")), kPassword,
                 kPassword);
        // The answer is set before the click, so the question box gets it without a user.
        rig.answerer->Answer(answer);
        rig.Click(IDC_ENCODE);

        std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
        ASSERT_FALSE(boxes.empty());
        // Only crcopy_a.txt exists beforehand, so only it is named as at risk.
        ExpectQuestion(boxes[0], "Files encoding", {"crcopy_a.txt"});
        EXPECT_FALSE(boxes[0].text.contains("crcopy_b.txt")) << "b.txt has no copy to lose";
        // Cancel ends the command at the question: no other box appears and the commands stay
        // enabled.
        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(rig.CommandsEnabled()) << "nothing ran";
        } else {
            ExpectBoxes({boxes.begin() + 1, boxes.end()},
                        {Information("Files coding", "File(s) encoded")});
            EXPECT_TRUE(rig.CommandsDisabled());
        }
        // Yes replaces the old copy and No keeps it.
        EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_a.txt")),
                  answer == QMessageBox::Yes ? Coded(a) : oldCopy);
        if (answer == QMessageBox::Cancel) {
            EXPECT_FALSE(std::filesystem::exists(rig.Path("crcopy_b.txt")));
        } else {
            // Even after No, b.txt is still encoded, because it had no copy to lose.
            EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_b.txt")), Coded(b));
        }
        // The source file itself is never changed.
        EXPECT_EQ(test::ReadFileBytes(rig.Path("a.txt")), a);
    }
}

TEST(Batch, DecodeAsksBeforeReplacingFilesOrDecodingInPlaceAndEachAnswerDoesWhatItSays) {
    const Bytes x = test::PseudoRandomBytes(5000, 3), y = test::PseudoRandomBytes(4000, 4),
                z = test::PseudoRandomBytes(1000, 5);
    const Bytes oldX = test::BytesOf("the plain x of before");
    for (const auto answer : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
        SCOPED_TRACE(answer);
        Rig rig;
        // crcopy_x decodes onto an existing x, y.txt has no prefix and so decodes onto itself, and
        // crcopy_z has no output yet.
        test::WriteFileBytes(rig.Path("crcopy_x"), Coded(x));
        test::WriteFileBytes(rig.Path("x"), oldX);
        test::WriteFileBytes(rig.Path("y.txt"), Coded(y));  // no prefix: decoded in place
        test::WriteFileBytes(rig.Path("crcopy_z"), Coded(z));
        rig.Fill(QString::fromStdString(rig.Path("crcopy_x") + ";" + rig.Path("y.txt") + ";" +
                                        rig.Path("crcopy_z")),
                 kPassword, "");
        rig.answerer->Answer(answer);
        rig.Click(IDC_DECODE);

        std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
        ASSERT_FALSE(boxes.empty());
        // Both the file that would be replaced and the one decoded in place are named, by full
        // path.
        ExpectQuestion(boxes[0], "Files Decoding", {rig.Path("x"), rig.Path("y.txt")});
        EXPECT_TRUE(boxes[0].text.contains("decoded in place"));
        EXPECT_TRUE(boxes[0].text.contains("wrong password"));
        // z does not exist yet, so it has nothing to lose and is not named.
        EXPECT_FALSE(boxes[0].text.contains(QString::fromStdString(rig.Path("z"))));
        if (answer == QMessageBox::Cancel) {
            EXPECT_EQ(boxes.size(), 1u);
        } else {
            ExpectBoxes({boxes.begin() + 1, boxes.end()},
                        {Information("Files Decoding", "File(s) decoded")});
        }

        const bool yes = answer == QMessageBox::Yes;
        // No skips only the files at risk: x keeps its old bytes and y.txt stays coded, while z is
        // still decoded.
        EXPECT_EQ(test::ReadFileBytes(rig.Path("x")), yes ? x : oldX);
        EXPECT_EQ(test::ReadFileBytes(rig.Path("y.txt")), yes ? y : Coded(y));
        if (answer == QMessageBox::Cancel) {
            EXPECT_FALSE(std::filesystem::exists(rig.Path("z")));
        } else {
            EXPECT_EQ(test::ReadFileBytes(rig.Path("z")), z);
        }
        EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_x")), Coded(x));
        // The four files written above, plus z after a run. Any leftover temporary would raise the
        // count.
        EXPECT_EQ(Names(rig.Dir()).size(), answer == QMessageBox::Cancel ? 4u : 5u)
            << "no temporary is left";
    }
}

TEST(Batch, AQuestionAboutManyFilesNamesTheFirstAndListsAllInItsDetails) {
    test::TempDir dir;
    std::vector<std::string> paths;
    // Sixteen sources; every one except f0, f4, f8 and f12 gets an empty existing copy.
    for (int i = 0; i < 16; ++i) {
        paths.push_back(dir / Numbered("f", i));
        test::WriteFileBytes(paths.back(), test::BytesOf("x"));
        if (i % 4 != 0)  // f0, f4, f8 and f12 have no copy: 12 files are at risk
            test::WriteFileBytes(dir / Numbered("crcopy_f", i), {});
    }
    test::CurrentDirGuard cwd(dir.Path());
    const std::vector<BatchItem> items = PlanBatch(Command::Encode, paths);
    ASSERT_EQ(items.size(), paths.size());
    EXPECT_EQ(items[0].risk, Risk::None);
    EXPECT_EQ(items[1].risk, Risk::Replaces);
    EXPECT_EQ(items[1].endangered, "crcopy_f1");
    // The source holds the one byte "x" and its copy is empty, so bytes here is the size of the
    // source.
    EXPECT_EQ(items[1].bytes, 1u);
    const std::optional<Question> question = QuestionFor(Command::Encode, items);
    ASSERT_TRUE(question.has_value());
    // The files at risk in order are f1, f2, f3, f5, f6, f7, f9, f10, f11 and f13. So f13 is the
    // tenth and last one named in the text, and f14 and f15 are summed up as "and 2 more".
    EXPECT_TRUE(question->text.contains("crcopy_f13\n"));  // the tenth at risk
    EXPECT_FALSE(question->text.contains("crcopy_f14"));
    EXPECT_TRUE(question->text.contains("and 2 more"));
    for (int i = 1; i < 16; ++i) {
        if (i % 4 != 0) {
            // The details list all twelve, each followed by a newline except the last, which may
            // end the text.
            EXPECT_TRUE(question->details.contains(QString("crcopy_f%1\n").arg(i)) ||
                        question->details.endsWith(QString("crcopy_f%1").arg(i)))
                << i;
        }
    }
    EXPECT_FALSE(question->details.contains("crcopy_f4"));
    // A single file without a copy puts nothing at risk, so no question is asked.
    EXPECT_FALSE(QuestionFor(Command::Encode, PlanBatch(Command::Encode, {paths[0]})));
}

TEST(Batch, TwoFilesOfOneBatchWithOneOutputAreNeverCodedOverEachOther) {
    const Bytes first = test::PseudoRandomBytes(700, 6), second = test::PseudoRandomBytes(900, 7);
    for (const bool copyExists : {false, true}) {
        SCOPED_TRACE(copyExists ? "the copy exists" : "no copy yet");
        Rig rig;
        // Two sources share the name a.txt in different directories. Both map to the same copy,
        // crcopy_a.txt, in the current directory.
        std::filesystem::create_directory(rig.Dir() / "d1");
        std::filesystem::create_directory(rig.Dir() / "d2");
        test::WriteFileBytes(rig.Path("d1/a.txt"), first);
        test::WriteFileBytes(rig.Path("d2/a.txt"), second);
        if (copyExists) {
            test::WriteFileBytes(rig.Path("crcopy_a.txt"), test::BytesOf("old"));
            rig.answerer->Answer(QMessageBox::Yes);
        }
        rig.Fill("d1/a.txt;d2/a.txt", kPassword, kPassword);
        rig.Click(IDC_ENCODE);
        std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
        if (copyExists) {
            ASSERT_FALSE(boxes.empty());
            ExpectQuestion(boxes[0], "Files encoding", {"crcopy_a.txt"});
            // The shared output is named once even though two sources lead to it.
            EXPECT_EQ(boxes[0].text.count("crcopy_a.txt"), 1) << "named once";
            boxes.erase(boxes.begin());
        }
        // The second source is refused with a warning rather than coded over the first one's
        // output, and the batch still completes.
        ExpectBoxes(boxes, {Warning("File encoding",
                                    "Written in this batch from d1/a.txt, not replaced: "
                                    "crcopy_a.txt"),
                            Information("Files coding", "File(s) encoded")});
        // The copy holds the coding of the first source, d1/a.txt.
        EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_a.txt")), Coded(first));
    }
}

// The field once cut every text at 32,767 characters, so that a choice ending in
// ".../crcopy_victim.txt.orig" lost ".orig" and decoded a file nobody chose over another.
TEST(Batch, AChoiceOfMoreThan40000CharactersDecodesExactlyTheChosenFiles) {
    Rig rig;
    const std::string dir = rig.Dir().string();
    const std::string victim = dir + "/crcopy_victim.txt.orig";
    // The offset at which the victim path must start so that its "crcopy_victim.txt" ends exactly
    // at character 32,767.
    const std::size_t cutAt = 32'767 - (dir + "/crcopy_victim.txt").size();  // where it starts
    std::vector<std::string> chosen;
    // Each path adds its own length plus one for the ";" that follows it.
    std::size_t length = 0;  // of the list so far, with the ";" after each path
    auto add = [&](const std::string& path) {
        chosen.push_back(path);
        length += path.size() + 1;
    };
    const std::string stem = dir + "/crcopy_" + std::string(100, 'n');
    // Leaves room for a filler path whose name has 100 to 240 bytes.
    for (int i = 0; cutAt - length >= (stem.size() + 5) + dir.size() + 2 + 100; ++i)
        add(Numbered(stem, 1000 + i));
    // One path of the length that makes the victim's "crcopy_victim.txt" end at 32,767.
    const std::size_t fillerName = cutAt - length - 1 - dir.size() - 1;
    // The filler's name has to be a legal file name: more than the 7 bytes of "crcopy_" and under
    // 255 bytes.
    ASSERT_GT(fillerName, 8u);
    ASSERT_LT(fillerName, 255u);
    // "crcopy_" plus fillerName - 7 letters makes a name of fillerName bytes. With the "/" before
    // it and the ";" after it, the path adds dir.size() + 2 + fillerName, which is exactly cutAt -
    // length.
    add(dir + "/crcopy_" + std::string(fillerName - 7, 'f'));
    ASSERT_EQ(length, cutAt);
    // The victim starts at cutAt, so a list cut at 32,767 characters would end with its name minus
    // ".orig".
    add(victim);
    // More paths follow until the list passes 41,000 characters, well beyond the cut.
    for (int i = 0; length < 41'000; ++i)
        add(Numbered(stem, 5000 + i));
    std::string list;
    for (const std::string& path : chosen)
        list += (list.empty() ? "" : ";") + path;
    ASSERT_GT(list.size(), 40'000u);
    // 17 is the length of "crcopy_victim.txt". The cut list would end in a path that exists but
    // was never chosen.
    ASSERT_EQ(list.substr(0, 32'767).substr(32'767 - 17 - dir.size() - 1),
              dir + "/crcopy_victim.txt");

    std::map<std::string, Bytes> plain;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        // Each file gets its own content, seeded by its index, so a file decoded from the wrong
        // source would be caught.
        plain[chosen[i]] = test::PseudoRandomBytes(100 + i, i);
        test::WriteFileBytes(chosen[i], Coded(plain[chosen[i]]));
    }
    const Bytes unchosenCopy = Coded(test::BytesOf("another coded file"));
    const Bytes untouched = test::BytesOf("a plain file nobody chose");
    // The unchosen coded file that a cut list would name, and the plain file its decoding would
    // overwrite.
    test::WriteFileBytes(dir + "/crcopy_victim.txt", unchosenCopy);
    test::WriteFileBytes(dir + "/victim.txt", untouched);

    rig.Choose(chosen);
    // The field shows the whole list, not a cut prefix.
    EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text().toStdString(), list);
    rig.Type(IDC_PASSWORD, kPassword);
    rig.Click(IDC_DECODE);
    // The dialog's stored names equal the whole list too.
    EXPECT_EQ(rig.dialog->m_fileNames, list);
    ExpectBoxes(rig.answerer->TakeBoxes(), {Information("Files Decoding", "File(s) decoded")});
    for (const std::string& path : chosen) {
        // The output drops "crcopy_" (7 bytes) right after "dir/": it keeps the first dir.size() +
        // 1 characters and resumes at dir.size() + 8.
        const std::string output = path.substr(0, dir.size() + 1) + path.substr(dir.size() + 8);
        EXPECT_EQ(test::ReadFileBytes(output), plain[path]) << output;
    }
    EXPECT_EQ(test::ReadFileBytes(dir + "/victim.txt"), untouched);
    EXPECT_EQ(test::ReadFileBytes(dir + "/crcopy_victim.txt"), unchosenCopy);
    // Each chosen file plus its output, and the two files that were not chosen, with no temporary
    // left.
    EXPECT_EQ(Names(rig.Dir()).size(), 2 * chosen.size() + 2);
}

// The worker waits for each failure box: while it is up, the files before are coded and the
// files after are not begun.
TEST(Batch, AFailureBoxShowsWhenItsFileFailsAndTheRunGoesOnAfterOk) {
    Rig rig;
    const Bytes a = test::PseudoRandomBytes(3'000'001, 8),
                b = test::PseudoRandomBytes(2'500'000, 9);
    test::WriteFileBytes(rig.Path("a.bin"), a);
    test::WriteFileBytes(rig.Path("b.bin"), b);
    bool checked = false;
    // This runs while the warning for missing.bin is up, before it gets an answer.
    rig.answerer->OnBox([&](QMessageBox*) {
        checked = true;
        // a.bin, which comes before the failing file, is already fully coded.
        EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_a.bin")), Coded(a));
        EXPECT_FALSE(std::filesystem::exists(rig.Path("crcopy_b.bin")));
        // After 200 ms, b.bin has still not begun, so the worker is blocked on the box.
        QTest::qWait(200);  // the worker really waits
        EXPECT_FALSE(std::filesystem::exists(rig.Path("crcopy_b.bin")));
    });
    // The missing file sits between two real ones, so the run has to carry on after it.
    rig.Fill("a.bin;missing.bin;b.bin", kPassword, kPassword);
    rig.Click(IDC_ENCODE);
    EXPECT_TRUE(checked);
    // One warning for the missing file, then the completion box.
    ExpectBoxes(rig.answerer->TakeBoxes(), {Warning("File encoding", "Error open file missing.bin"),
                                            Information("Files coding", "File(s) encoded")});
    // After OK, the file after the failure was coded as usual.
    EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_b.bin")), Coded(b));
}

enum class Mode { Encode, DecodeCopy, DecodeInPlace };

// Cancel in the progress window, at once or some chunks into a long file: the batch ends
// there, every file is as it was before the run (a file decoded in place: its coded bytes)
// and nothing of the run is left, no copy and no temporary.
TEST(Batch, CancelInTheProgressWindowLeavesEveryFileAsItWas) {
    for (const Mode mode : {Mode::Encode, Mode::DecodeCopy, Mode::DecodeInPlace}) {
        for (const int delayMs : {0, 150}) {
            SCOPED_TRACE(static_cast<int>(mode));
            SCOPED_TRACE(delayMs);
            Rig rig;
            const std::string big = mode == Mode::DecodeCopy ? "crcopy_big.bin" : "big.bin";
            // A 3,000,000,000-byte sparse file keeps the run going long enough to be cancelled in
            // the middle.
            MakeSparse(rig.Path(big), 3'000'000'000);
            const std::string small = mode == Mode::Encode ? "small" : "crcopy_small";
            test::WriteFileBytes(rig.Path(small), mode == Mode::Encode
                                                      ? test::BytesOf("small file")
                                                      : Coded(test::BytesOf("small file")));
            // Snapshots of the names and the small files, to be compared after the cancel.
            const std::vector<std::string> before = Names(rig.Dir());
            const std::map<std::string, Bytes> contents = Contents(rig.Dir());

            // Without the prefix, big.bin decodes in place, so a question comes first. It is
            // answered Yes, and the first handler lets it pass.
            if (mode == Mode::DecodeInPlace) {
                rig.answerer->Answer(QMessageBox::Yes);
                rig.answerer->OnBox([](QMessageBox*) {});  // the question
            }
            bool progressShown = false;
            // This handler runs on the warning for missing, the first file of the list, while the
            // worker waits on it.
            rig.answerer->OnBox([&](QMessageBox*) {
                auto* progress = rig.dialog->findChild<CProgressDlg*>();
                ASSERT_NE(progress, nullptr);
                // The progress window must show within half a second and stay modeless.
                progressShown = QTest::qWaitFor([&] { return progress->isVisible(); }, 500);
                EXPECT_FALSE(progress->isModal());
                EXPECT_EQ(progress->windowTitle(),
                          mode == Mode::Encode ? "Encoding files" : "Decoding files");
                EXPECT_EQ(progress->findChild<QLabel*>("fileLabel")->text(),
                          "File 1 of 3: missing");
                // The desktop's units: 3,000,000,000 bytes are 2.79 GiB.
                EXPECT_TRUE(progress->findChild<QLabel*>("bytesLabel")
                                ->text()
                                .contains(QLocale().formattedDataSize(3'000'000'000)));
                // Cancel is clicked at once or after 150 ms, so the run stops either before
                // big.bin starts or some way into it.
                QTimer::singleShot(delayMs, progress, [progress] {
                    QTest::mouseClick(progress->findChild<QPushButton*>("IDCANCEL"),
                                      Qt::LeftButton);
                });
            });
            // The list is missing, big, then small, so the cancel strikes the second of three
            // files.
            rig.Fill(QString::fromStdString("missing;" + big + ";" + small), kPassword, kPassword);
            rig.Click(mode == Mode::Encode ? IDC_ENCODE : IDC_DECODE);
            EXPECT_TRUE(progressShown) << "within half a second";

            std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
            if (mode == Mode::DecodeInPlace) {
                ASSERT_FALSE(boxes.empty());
                ExpectQuestion(boxes[0], "Files Decoding", {big});
                boxes.erase(boxes.begin());
            }
            // No completion box: the batch was stopped, and one box says where.
            ExpectBoxes(boxes,
                        {Warning(mode == Mode::Encode ? "File encoding" : "Decoding file",
                                 "Error open file missing"),
                         Information(mode == Mode::Encode ? "Files encoding" : "Files Decoding",
                                     ("Stopped. This file is left as it was: " + big).c_str())});
            // missing is counted as finished and failed, big as stopped, and small as not started.
            EXPECT_EQ(boxes.back().informative, "Finished: 1 (coded 0, failed 1). Not started: 1.");
            EXPECT_EQ(Names(rig.Dir()), before);
            EXPECT_EQ(Contents(rig.Dir()), contents);
            EXPECT_EQ(std::filesystem::file_size(rig.Path(big)), 3'000'000'000u);
            // No blocks were ever allocated, so big.bin was never written, not even when decoding
            // in place.
            EXPECT_EQ(AllocatedBytes(rig.Path(big)), 0) << "never rewritten";
            EXPECT_TRUE(rig.CommandsEnabled());
            // The progress window is destroyed once the run ends, not just hidden.
            EXPECT_EQ(rig.dialog->findChild<CProgressDlg*>(), nullptr) << "closed";
        }
    }
}

TEST(Batch, ClosingTheDialogDuringARunAsksAndAYesStopsItCleanly) {
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer);
        Rig rig;
        MakeSparse(rig.Path("big.bin"), 3'000'000'000);
        const std::vector<std::string> before = Names(rig.Dir());
        rig.answerer->Answer(answer);
        // 200 ms into the run, closing is tried. It is refused while the run is still going,
        // whatever the answer.
        QTimer::singleShot(200, rig.dialog.get(), [&] {
            EXPECT_FALSE(rig.dialog->close()) << "not before the run has stopped";
            // After No, the run goes on, and 100 ms later the progress window's Cancel stops it.
            if (answer == QMessageBox::No) {
                // The run goes on until the progress window's Cancel.
                QTimer::singleShot(100, rig.dialog.get(), [&] {
                    auto* progress = rig.dialog->findChild<CProgressDlg*>();
                    EXPECT_TRUE(QTest::qWaitFor([&] { return progress->isVisible(); }, 1000));
                    progress->findChild<QPushButton*>("IDCANCEL")->click();
                });
            }
        });
        rig.Fill("big.bin", kPassword, kPassword);
        rig.Click(IDC_ENCODE);

        const std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
        // After No the progress window's Cancel stops the run, which says what it kept.
        ASSERT_EQ(boxes.size(), answer == QMessageBox::No ? 2u : 1u);
        if (answer == QMessageBox::No) {
            EXPECT_EQ(boxes[1].text, "Stopped. This file is left as it was: big.bin");
            // big.bin is the only file, so none are finished and none are left unstarted.
            EXPECT_EQ(boxes[1].informative, "Finished: 0 (coded 0, failed 0). Not started: 0.");
        }
        EXPECT_EQ(boxes[0].caption, "Files coding");
        EXPECT_EQ(boxes[0].text,
                  "Files are being coded. Stop and close? The file in work is left as it was.");
        EXPECT_EQ(boxes[0].buttonCount, 2);
        EXPECT_TRUE(boxes[0].ownedByExpected);
        // After No the dialog stays open. After Yes it closes, rejected.
        EXPECT_EQ(rig.dialog->isVisible(), answer == QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            EXPECT_EQ(rig.dialog->result(), QDialog::Rejected);
        }
        // Either way no copy or temporary of big.bin remains.
        EXPECT_EQ(Names(rig.Dir()), before) << "no copy and no temporary";
    }
}

// While a run lasts, the progress window counts on.
TEST(Batch, TheProgressWindowFollowsTheRun) {
    Rig rig;
    // Two sparse files: the first is short enough to finish, the second long enough to be cut off.
    MakeSparse(rig.Path("one.bin"), 400'000'000);
    MakeSparse(rig.Path("two.bin"), 3'000'000'000);
    std::vector<int> values;
    QString lastFile;
    QTimer watch;
    // Every 50 ms this samples the bar while the progress window is visible.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = rig.dialog->findChild<CProgressDlg*>();
        if (progress == nullptr || !progress->isVisible())
            return;
        values.push_back(progress->findChild<QProgressBar*>("IDC_PROGRESS_BAR")->value());
        const QString file = progress->findChild<QLabel*>("fileLabel")->text();
        // Other label text, such as "Stopping…", is skipped so that lastFile keeps the last real
        // file label.
        if (!file.startsWith("File"))
            return;  // "Stopping…"
        lastFile = file;
        // Cancel is clicked once the second file is in work and the bar has moved past its first
        // sample.
        if (lastFile.startsWith("File 2 of 2") && values.back() > values.front())
            progress->findChild<QPushButton*>("IDCANCEL")->click();
    });
    watch.start(50);
    rig.Fill("one.bin;two.bin", kPassword, kPassword);
    rig.Click(IDC_ENCODE);
    watch.stop();
    const std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
    ExpectBoxes(boxes,
                {Information("Files encoding", "Stopped. This file is left as it was: two.bin")});
    // one.bin finished and was coded before the cancel, and nothing was left unstarted.
    EXPECT_EQ(boxes[0].informative, "Finished: 1 (coded 1, failed 0). Not started: 0.");
    ASSERT_GE(values.size(), 2u);
    // The bar never moves back between samples, even across the change of file.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.back(), values.front());
    EXPECT_EQ(lastFile, "File 2 of 2: two.bin");
    EXPECT_TRUE(std::filesystem::exists(rig.Path("crcopy_one.bin"))) << "done before Cancel";
    EXPECT_FALSE(std::filesystem::exists(rig.Path("crcopy_two.bin")));
}

}  // namespace
}  // namespace kestrin
