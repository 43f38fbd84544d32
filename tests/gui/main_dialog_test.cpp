/*
 * Drives the main dialog through a Rig as a user would, by typing, clicking and pressing keys.
 * Each test then checks the boxes the dialog raised, the text left in its fields, the members it
 * filled, whether Encode and Decode are enabled, and the files it wrote. Every case builds its own
 * Rig, so it starts in a fresh directory after the dialog's start-up chooser run. A question is
 * answered by queueing a button before the click, and any other dialog by queueing a handler that
 * closes it.
 */
#include "ui/main_dialog.h"

#include "gui_test_support.h"
#include "main_dialog_rig.h"
#include "support/libgcrypt_gost.h"
#include "support/test_support.h"
#include "ui/about_box.h"
#include "ui/checksum_dialog.h"
#include "ui/resource.h"
#include "version.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kestrin {
namespace {

using test::BoxRecord;
using test::ExpectBoxes;
using test::Information;
using test::Rig;
using test::Warning;

// The start-up run found no queued answer, so it cancelled and left every field empty.
TEST(MainDialog, OpensTheChooserOnceAtStartAndACancelLeavesItEmpty) {
    Rig rig;
    ASSERT_TRUE(rig.startedChooser);
    // The pause gives a second start-up run time to show up before the call count is checked.
    QTest::qWait(100);
    EXPECT_EQ(rig.Chooser().calls, 1);
    EXPECT_EQ(rig.dialog->windowTitle().toStdString(),
              R"(Files coding. "Morvantis". Version )" + std::string(kVersion) + ".");
    for (int id : {IDC_FILE_NAMES, IDC_PASSWORD, IDC_PASSWORD_AGAIN})
        EXPECT_TRUE(rig.Edit(id)->text().isEmpty());
    for (int id : {IDC_ENCODE, IDC_DECODE, IDC_CHECKSUM, IDC_BROWSE, IDOK})
        EXPECT_TRUE(rig.Button(id)->isEnabled());
    EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_FILE_NAMES));
    EXPECT_TRUE(rig.answerer->TakeBoxes().empty());
    EXPECT_FALSE(rig.dialog->windowIcon().isNull());
    EXPECT_TRUE(rig.dialog->windowIcon().availableSizes().contains(QSize(16, 16)));
}

// One refused command: the box it must show, and whether it empties both password fields and moves
// focus to the first.
struct RefusalCase {
    const char* what;
    bool encode;
    const char* files;  // "@" stands for an existing file
    QString password;
    QString again;
    BoxRecord box;
    bool clearsPasswords;
};

TEST(MainDialog, CommandsRefuseBadFieldsWithTheirMessageAndTouchNoFile) {
    // p5 and p33 lie one past each end of the 6 to 32 range the messages name.
    const QString p5 = "abcde", p33 = QString(33, 'k');
    // The Decode case with an empty retype field still gets the length message, and the
    // letter-case case is refused, so the comparison tells case apart.
    const RefusalCase cases[] = {
        {"Encode, empty list", true, "", "secret1", "secret1",
         Warning("Files encoding", "No File Names"), false},
        {"Decode, empty list", false, "", "secret1", "secret1",
         Warning("Files Decoding", "No File Names"), false},
        {"Encode, 5 bytes", true, "@", p5, p5,
         Warning("Files encoding", "Password length must be between 6 and 32 "), true},
        {"Encode, 33 bytes", true, "@", p33, p33,
         Warning("Files encoding", "Password length must be between 6 and 32 "), true},
        {"Decode, 5 bytes", false, "@", p5, p5,
         Warning("Files Decodeing", "Password length nust be between 6 and 32"), true},
        {"Decode, 33 bytes", false, "@", p33, "",
         Warning("Files Decodeing", "Password length nust be between 6 and 32"), true},
        {"Encode, unequal", true, "@", "secret1", "secret2",
         Warning("Files encoding", "Passwords not equal"), true},
        {"Encode, letter case only", true, "@", "Secret1", "secret1",
         Warning("Files encoding", "Passwords not equal"), true},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        const std::string plain = rig.Path("plain.txt");
        test::WriteFileBytes(plain, test::BytesOf("plain text"));
        // Only "@" becomes the path of the written file; any other files value stands for an empty
        // list.
        const QString files = QString(c.files) == "@" ? QString::fromStdString(plain) : "";
        rig.Fill(files, c.password, c.again);
        rig.Click(c.encode ? IDC_ENCODE : IDC_DECODE);
        // Each refusal shows exactly one warning; its caption and text must match to the
        // character.
        ExpectBoxes(rig.answerer->TakeBoxes(), {c.box});

        EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text(), files);
        EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), c.clearsPasswords ? "" : c.password);
        EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text(), c.clearsPasswords ? "" : c.again);
        if (c.clearsPasswords) {
            EXPECT_TRUE(rig.dialog->m_password.empty());
            EXPECT_TRUE(rig.dialog->m_passwordAgain.empty());
            EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_PASSWORD));
        }
        EXPECT_TRUE(rig.CommandsEnabled());
        // A refused command touches no file: the plain file is unchanged and no crcopy_ copy was
        // made.
        EXPECT_EQ(test::ReadFileBytes(plain), test::BytesOf("plain text"));
        EXPECT_FALSE(std::filesystem::exists(rig.Path("crcopy_plain.txt")));
    }
}

// Three paths come out of the list: the empty first one, missing-a and missing-b, each failing to
// open.
TEST(MainDialog, ABatchWhereEveryFileFailsStillEndsWithItsMessageAndDisablesTheCommands) {
    for (const bool encode : {true, false}) {
        SCOPED_TRACE(encode ? "Encode" : "Decode");
        Rig rig;
        // A leading ";" gives an empty first path; the final ";" gives none.
        rig.Fill(";missing-a;missing-b;", "secret1", "secret1");
        rig.Click(encode ? IDC_ENCODE : IDC_DECODE);
        // The per-file captions differ from the ones the refusal test expects for the same
        // command.
        const char* caption = encode ? "File encoding" : "Decoding file";
        // One warning per path, in list order, the empty path giving the bare message; the batch
        // still ends with its success box.
        ExpectBoxes(
            rig.answerer->TakeBoxes(),
            {Warning(caption, "Error open file "), Warning(caption, "Error open file missing-a"),
             Warning(caption, "Error open file missing-b"),
             encode ? Information("Files coding", "File(s) encoded")
                    : Information("Files Decoding", "File(s) decoded")});
        // Even a batch in which every file failed disables both commands.
        EXPECT_TRUE(rig.CommandsDisabled());
    }
}

TEST(MainDialog, CommandsComeBackByEditingTheListOrChoosingNotByTypingAPassword) {
    Rig rig;
    const std::string plain = rig.Path("a.txt");
    test::WriteFileBytes(plain, test::BytesOf("some bytes"));

    rig.Fill(QString::fromStdString(plain), "secret1", "secret1");
    rig.Click(IDC_ENCODE);
    // One box, the success box; after a finished batch the commands stay off.
    EXPECT_EQ(rig.answerer->TakeBoxes().size(), 1u);
    ASSERT_TRUE(rig.CommandsDisabled());

    // Typing new passwords is not enough to bring the commands back.
    rig.Type(IDC_PASSWORD, "another1");
    rig.Type(IDC_PASSWORD_AGAIN, "another1");
    EXPECT_TRUE(rig.CommandsDisabled());
    rig.Click(IDC_ENCODE);  // a disabled button does nothing
    EXPECT_TRUE(rig.answerer->TakeBoxes().empty());

    QLineEdit* files = rig.Edit(IDC_FILE_NAMES);
    files->setFocus();
    files->end(false);
    // Appending one character edits the list text, and that alone turns the commands on.
    QTest::keyClick(files, Qt::Key_X);
    EXPECT_TRUE(rig.CommandsEnabled());

    rig.Type(IDC_FILE_NAMES, QString::fromStdString(plain));
    rig.answerer->Answer(QMessageBox::Yes);  // decode it in place
    rig.Click(IDC_DECODE);
    // Two boxes: the question that the queued Yes answered, then the closing information box.
    EXPECT_EQ(rig.answerer->TakeBoxes().size(), 2u);
    ASSERT_TRUE(rig.CommandsDisabled());
    // The same file again: the text does not change, the choice still brings them back.
    rig.Choose({plain});
    EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text().toStdString(), plain);
    EXPECT_TRUE(rig.CommandsEnabled());
}

TEST(MainDialog, AShowExchangeNotifiesAListChangeOnlyWhenItWritesTheField) {
    Rig rig;
    // This list is longer than the short texts, and the steps below show it is written back even
    // when unchanged.
    const std::string longList = std::string(250, 'f') + ";abcdef";  // 257 bytes
    struct Step {
        const char* what;
        std::string list;
        bool enables;
    };
    // Each step says whether writing m_fileNames back with UpdateData(false) re-enabled the
    // commands: an unchanged short text leaves them off, a changed one turns them on, and the long
    // list turns them on both times.
    const Step steps[] = {
        {"the same short text", "missing", false},
        {"another short text", "missing2", true},
        {"a long text, first written", longList, true},
        {"the same long text, written again", longList, true},
    };
    // The list names a missing file, so each Encode ends at once with a warning and then the
    // success box; only the last box is checked.
    rig.Fill("missing", "secret1", "secret1");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        rig.Click(IDC_ENCODE);
        EXPECT_EQ(rig.answerer->TakeBoxes().back().text, "File(s) encoded");
        ASSERT_TRUE(rig.CommandsDisabled());
        rig.dialog->m_fileNames = step.list;
        rig.dialog->UpdateData(false);
        EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text().toStdString(), step.list);
        EXPECT_EQ(rig.CommandsEnabled(), step.enables);
        // Retyping the same text produces edits that turn the commands on, so the next step's
        // Encode click is not ignored.
        if (!step.enables)
            rig.Type(IDC_FILE_NAMES, QString::fromStdString(step.list));
    }
}

TEST(MainDialog, APickShowsTheLowerCasedPasswordSoTheNextEncodeFindsThemUnequal) {
    for (const QString& typed : {QString("Secret1"), QString("secret1")}) {
        SCOPED_TRACE(typed.toStdString());
        Rig rig;
        const std::string plain = rig.Path("a.txt");
        test::WriteFileBytes(plain, test::BytesOf("some bytes"));
        rig.Fill(QString::fromStdString(plain), typed, typed);
        rig.Click(IDC_ENCODE);
        ExpectBoxes(rig.answerer->TakeBoxes(), {Information("Files coding", "File(s) encoded")});
        // The password member is stored lower-cased while the field still shows what was typed.
        EXPECT_EQ(rig.dialog->m_password, "secret1");
        EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), typed) << "the field keeps what was typed";

        // The choice writes the members back to the fields: the first field now shows the
        // lower-cased password, while the retype field shows its member, which kept the typed
        // case.
        rig.Choose({plain});
        EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), "secret1");
        EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text(), typed);
        EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_PASSWORD));

        if (typed == "secret1")
            rig.answerer->Answer(QMessageBox::Yes);  // replace the copy of the first Encode
        rig.Click(IDC_ENCODE);
        // For "Secret1" the two fields now differ in case and Encode refuses. For "secret1" they
        // match, but the copy from the first Encode exists, so a question comes first and the
        // queued Yes answers it.
        if (typed == "Secret1") {
            ExpectBoxes(rig.answerer->TakeBoxes(),
                        {Warning("Files encoding", "Passwords not equal")});
        } else {
            std::vector<BoxRecord> boxes = rig.answerer->TakeBoxes();
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[0].icon, QMessageBox::Question);
            ExpectBoxes({boxes[1]}, {Information("Files coding", "File(s) encoded")});
        }
    }
}

TEST(MainDialog, AChoiceReplacesTheListJoinedBySemicolonsAndACancelChangesNothing) {
    Rig rig;
    // The first choice follows typing only, so the password members are still empty.
    rig.Fill("old.txt", "typed1x", "typed1x");
    rig.Choose({"/data/a.txt", "/data/b.txt"});
    EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text(), "/data/a.txt;/data/b.txt");
    EXPECT_EQ(rig.dialog->m_fileNames, "/data/a.txt;/data/b.txt");
    // No command has read the fields yet, so the show-direction exchange empties them.
    EXPECT_TRUE(rig.Edit(IDC_PASSWORD)->text().isEmpty());
    EXPECT_TRUE(rig.Edit(IDC_PASSWORD_AGAIN)->text().isEmpty());
    // After a choice focus moves to the password field.
    EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_PASSWORD));

    rig.Choose({"/other/one.bin"});
    EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text(), "/other/one.bin");

    // A Checksum run reads the fields, so the next choice shows the passwords it read.
    rig.Fill("/nowhere/x", "typed2x", "typed3x");
    // Any dialog Checksum opens is accepted by this handler rather than counted as unexpected.
    rig.answerer->OnDialog([](QDialog* d) { d->accept(); });
    rig.Click(IDC_CHECKSUM);
    rig.Choose({"/other/two.bin"});
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), "typed2x");
    EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text(), "typed3x");

    rig.Type(IDC_PASSWORD, "kept1234");
    rig.Click(IDC_BROWSE);  // nothing scripted: the chooser is cancelled
    EXPECT_EQ(rig.Edit(IDC_FILE_NAMES)->text(), "/other/two.bin");
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), "kept1234");
    // Five chooser runs: the one at start-up, three Choose calls and the cancelled Browse.
    EXPECT_EQ(rig.Chooser().calls, 5);
    EXPECT_TRUE(rig.answerer->TakeBoxes().empty());
    EXPECT_EQ(rig.answerer->UnexpectedDialogs(), 0);
}

TEST(MainDialog, PasswordFieldTakesAtMost35CharactersAndKeepsEveryOneTyped) {
    Rig rig;
    rig.Type(IDC_PASSWORD, QString(40, 'p'));
    rig.Type(IDC_PASSWORD_AGAIN, QString(40, 'p'));
    // The first field stops at 35 characters; the retype field has no limit and keeps all 40.
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text().size(), 35);
    EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text().size(), 40);
    QApplication::clipboard()->setText(QString(50, 'v'));
    rig.Type(IDC_PASSWORD, "");
    rig.Edit(IDC_PASSWORD)->paste();
    // A paste into the first field is cut to the same 35 characters.
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), QString(35, 'v'));
    QApplication::clipboard()->setText(QString::fromUtf8("ключ密"));
    rig.Edit(IDC_PASSWORD_AGAIN)->paste();
    EXPECT_EQ(rig.Edit(IDC_PASSWORD_AGAIN)->text(), QString(40, 'p') + QString::fromUtf8("ключ密"))
        << "a paste is kept whole, even what 1251 lacks";

    rig.Type(IDC_PASSWORD, QString::fromUtf8("Пароль№1"));
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), QString::fromUtf8("Пароль№1"));
    test::TypeText(rig.Edit(IDC_PASSWORD), QString::fromUtf8("密€"));  // € is in 1251, 密 not
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->text(), QString::fromUtf8("Пароль№1密€"));
    for (int id : {IDC_PASSWORD, IDC_PASSWORD_AGAIN})
        EXPECT_EQ(rig.Edit(id)->echoMode(), QLineEdit::Password);
}

TEST(MainDialog, ACyrillicPasswordCodesAs1251Bytes) {
    Rig rig;
    const std::string plain = rig.Path("a.bin");
    // The content is large enough that the coded copy is more than a few bytes long.
    const test::Bytes content = test::PseudoRandomBytes(5000, 7);
    test::WriteFileBytes(plain, content);
    const QString typed = QString::fromUtf8("ПарольЁ№");
    rig.Fill(QString::fromStdString(plain), typed, typed);
    rig.Click(IDC_ENCODE);
    ExpectBoxes(rig.answerer->TakeBoxes(), {Information("Files coding", "File(s) encoded")});

    // пароль, ё, № in code page 1251, lower-cased.
    const std::string password = "\xEF\xE0\xF0\xEE\xEB\xFC\xB8\xB9";
    EXPECT_EQ(rig.dialog->m_password, password);
    // The copy is named crcopy_ plus the original name, in the same directory, and must equal the
    // test support's reference coding of the same content with the 1251 password bytes.
    EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_a.bin")),
              test::GcryptFileCoding(true, content, password));
}

// One small round trip proves the wiring; lengths around the chunk size are the file coding's
// own tests.
TEST(MainDialog, EncodeThenDecodeThroughTheDialogRestoresTheFiles) {
    Rig rig;
    const std::string a = rig.Path("a.bin"), b = rig.Path("b.bin"), e = rig.Path("empty");
    const test::Bytes contentA = test::PseudoRandomBytes(1000, 1);
    const test::Bytes contentB = test::PseudoRandomBytes(333, 2);
    test::WriteFileBytes(a, contentA);
    test::WriteFileBytes(b, contentB);
    test::WriteFileBytes(e, {});

    // The passwords are typed after the choice, because a choice rewrites the password fields from
    // the members.
    rig.Choose({a, b, e});
    rig.Type(IDC_PASSWORD, "Kestrin-pass");
    rig.Type(IDC_PASSWORD_AGAIN, "Kestrin-pass");
    rig.Click(IDC_ENCODE);
    ExpectBoxes(rig.answerer->TakeBoxes(), {Information("Files coding", "File(s) encoded")});
    EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_a.bin")),
              test::GcryptFileCoding(true, contentA, "kestrin-pass"));
    EXPECT_EQ(test::ReadFileBytes(rig.Path("crcopy_b.bin")),
              test::GcryptFileCoding(true, contentB, "kestrin-pass"));
    EXPECT_EQ(test::ReadFileBytes(a), contentA) << "the plain file is left as it was";
    // The originals are removed so that Decode must recreate them from the copies.
    std::filesystem::remove(a);
    std::filesystem::remove(b);

    // Decode reads only the first field; the retype field may hold anything.
    rig.Type(IDC_FILE_NAMES, "crcopy_a.bin;crcopy_b.bin");
    // A different letter case from the Encode password decodes all the same, once lower-cased.
    rig.Type(IDC_PASSWORD, "kestrin-PASS");
    rig.Type(IDC_PASSWORD_AGAIN, "");
    rig.Click(IDC_DECODE);
    ExpectBoxes(rig.answerer->TakeBoxes(), {Information("Files Decoding", "File(s) decoded")});
    EXPECT_EQ(test::ReadFileBytes(a), contentA);
    EXPECT_EQ(test::ReadFileBytes(b), contentB);
    // A finished Decode batch disables both commands, as Encode does.
    EXPECT_TRUE(rig.CommandsDisabled());
}

TEST(MainDialog, ExitReadsTheFieldsWhileEscapeAndTheCloseBoxDoNot) {
    {
        Rig rig;
        rig.Fill("a.txt;b.txt", "secret1", "secret2");
        // Alt+X closes the dialog as accepted after reading every field, even with unequal
        // passwords.
        QTest::keyClick(rig.Edit(IDC_PASSWORD), Qt::Key_X, Qt::AltModifier);
        // A mnemonic presses the button and clicks it a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.dialog->isVisible(); }, 2000));
        EXPECT_EQ(rig.dialog->result(), QDialog::Accepted);
        EXPECT_EQ(rig.dialog->m_fileNames, "a.txt;b.txt");
        EXPECT_EQ(rig.dialog->m_password, "secret1");
        EXPECT_EQ(rig.dialog->m_passwordAgain, "secret2");
    }
    {
        Rig rig;
        rig.Fill("a.txt", "secret1", "secret1");
        // Escape rejects the dialog without reading the fields, so the members stay empty.
        QTest::keyClick(rig.Edit(IDC_PASSWORD), Qt::Key_Escape);
        EXPECT_EQ(rig.dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(rig.dialog->isVisible());
        EXPECT_TRUE(rig.dialog->m_fileNames.empty());
        EXPECT_TRUE(rig.dialog->m_password.empty());
    }
    {
        Rig rig;
        rig.Fill("a.txt", "secret1", "secret1");
        // close() reports the window closed and gives the same rejected result as Escape.
        EXPECT_TRUE(rig.dialog->close());
        EXPECT_EQ(rig.dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(rig.dialog->m_fileNames.empty());
    }
}

TEST(MainDialog, ExitWithAnOverlongPasswordStaysOpen) {
    Rig rig;
    rig.Fill("a.txt", "", "again12");
    // More than the field lets anyone type; only a program can put it there.
    rig.Edit(IDC_PASSWORD)->setMaxLength(100);
    rig.Edit(IDC_PASSWORD)->setText(QString(36, 'q'));
    rig.Click(IDOK);
    // The exchange rejects the 36-character text with a single warning and keeps the dialog open.
    ExpectBoxes(rig.answerer->TakeBoxes(),
                {Warning("kestrin", "Please enter no more than 35 characters.")});
    EXPECT_TRUE(rig.dialog->isVisible());
    // The password member already holds the long text when the exchange stops.
    EXPECT_EQ(rig.dialog->m_password, std::string(36, 'q'));
    EXPECT_TRUE(rig.dialog->m_fileNames.empty()) << "the exchange stopped at the password";
    EXPECT_EQ(rig.dialog->focusWidget(), rig.Edit(IDC_PASSWORD));
    // The whole rejected text is selected in the focused field, ready to be replaced.
    EXPECT_EQ(rig.Edit(IDC_PASSWORD)->selectedText().size(), 36);
}

TEST(MainDialog, SystemCommandsOfTheAboutGroupOpenTheAboutBox) {
    Rig rig;
    // Only ids from 0x10 to 0x1F open the About box; the others leave the handler queued, and
    // ClearHandlers drops it before the next id.
    for (const unsigned id : {0x0010u, 0x0013u, 0x001Fu, 0x0020u, 0xF000u, 0xF100u}) {
        SCOPED_TRACE(id);
        QString caption;
        rig.answerer->OnDialog([&caption](QDialog* d) {
            caption = d->windowTitle();
            d->accept();
        });
        rig.dialog->OnSysCommand(id, 0);
        // For each id, opens decides both the expected caption and whether the handler was used.
        const bool opens = id >= 0x10 && id <= 0x1F;
        EXPECT_EQ(caption, opens ? "About Kestrin" : "");
        EXPECT_EQ(rig.answerer->PendingHandlers(), opens ? 0u : 1u);
        rig.answerer->ClearHandlers();
    }
    EXPECT_TRUE(rig.dialog->isVisible());

    // Close from the window menu ends the dialog like Escape, without reading the fields.
    rig.Fill("a.txt", "secret1", "secret1");
    // The member stays empty because this close, like Escape, does not read the fields.
    rig.dialog->OnSysCommand(SC_CLOSE, 0);
    EXPECT_FALSE(rig.dialog->isVisible());
    EXPECT_EQ(rig.dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(rig.dialog->m_fileNames.empty());
}

TEST(MainDialog, TheBackgroundMenuOffersTheAboutEntry) {
    Rig rig;
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            rig.dialog->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(rig.dialog.get(), &event);
    // The background menu is a child of the dialog named systemMenu, found after the event opened
    // it.
    auto* menu = rig.dialog->findChild<QMenu*>("systemMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction*> entries = menu->actions();
    // The menu has exactly two entries: a separator, then the About entry.
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0]->isSeparator());
    QAction* about = entries[1];
    EXPECT_EQ(about->text(), "&About Kestrin...");
    menu->close();

    QStringList texts;
    rig.answerer->OnDialog([&texts](QDialog* d) {
        for (auto* label : d->findChildren<QLabel*>())
            texts << label->text();
        d->reject();
    });
    // Triggering the entry opens the About box, whose handler collects every label text and then
    // rejects it.
    about->trigger();
    EXPECT_EQ(rig.answerer->PendingHandlers(), 0u);
    EXPECT_TRUE(texts.contains("Kestrin Version " +
                               QString::fromUtf8(kVersion.data(), qsizetype(kVersion.size()))));
    EXPECT_TRUE(texts.contains("Morvantis"));
}

TEST(MainDialog, KeysOpenAboutAndTheBackgroundMenuAndPressTheCommands) {
    Rig rig;
    // F1 opens the About box, from any field.
    QString caption;
    rig.answerer->OnDialog([&caption](QDialog* d) {
        caption = d->windowTitle();
        d->accept();
    });
    rig.Edit(IDC_PASSWORD)->setFocus();
    QTest::keyClick(rig.Edit(IDC_PASSWORD), Qt::Key_F1);
    EXPECT_EQ(caption, "About Kestrin");
    EXPECT_EQ(rig.answerer->PendingHandlers(), 0u);

    // Shift+F10 and the Menu key open the background menu.
    QApplication::setActiveWindow(rig.dialog.get());
    auto* menu = rig.dialog->findChild<QMenu*>("systemMenu");
    ASSERT_NE(menu, nullptr);
    // Each key is sent to the focused Encode button with the dialog active, and the menu is closed
    // again before the next key.
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)},
          std::pair{Qt::Key_Menu, Qt::KeyboardModifiers(Qt::NoModifier)}}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(menu->isVisible());
        rig.Button(IDC_ENCODE)->setFocus();
        QTest::keyClick(rig.Button(IDC_ENCODE), key, modifiers);
        // The menu may open after the key event returns, so the test waits up to a second for it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
        menu->close();
        QApplication::setActiveWindow(rig.dialog.get());
    }

    // Alt+C runs Checksum, which finds no file names.
    rig.Edit(IDC_FILE_NAMES)->setFocus();
    QTest::keyClick(rig.Edit(IDC_FILE_NAMES), Qt::Key_C, Qt::AltModifier);
    std::vector<BoxRecord> boxes;
    // TakeBoxes empties the record on each call, so boxes holds the first non-empty result when
    // the wait ends.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            boxes = rig.answerer->TakeBoxes();
            return !boxes.empty();
        },
        2000))
        << "the button clicks itself after a moment";
    ExpectBoxes(boxes, {Warning("Calculating Checksum", "No File Names")});
}

}  // namespace
}  // namespace kestrin
