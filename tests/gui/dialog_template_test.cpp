/*
 * Checks the dialog templates loaded from resources and the widgets built from them. Template and
 * control identifiers must match the code's constants, resource strings and icons must load, and
 * missing or malformed templates must throw. Placement is checked in dialog units, x scaled by the
 * font's base width over 4 and y by its base height over 8, rounded to the nearest pixel, with the
 * units taken from the dialog's font, which follows the application font. Further tests cover
 * labels and mnemonics, tab order, accessible names, long text in edits and the about box. One
 * test changes the application font and restores it.
 */
#include "dialogkit/dialog_template.h"

#include "dialogkit/resource_table.h"
#include "gui_test_support.h"
#include "ui/about_box.h"
#include "ui/checksum_dialog.h"
#include "ui/main_dialog.h"
#include "ui/progress_dialog.h"
#include "ui/resource.h"
#include "version.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace kestrin {
namespace {

// The identifiers the code uses must be the values the templates carry.
TEST(DialogTemplates, CarryTheIdentifiersOfTheCode) {
    // Maps object names to the code's constants. at() throws on a template name missing from it,
    // which fails the test.
    const std::map<QString, int> expected = {
        {"IDD_ABOUT", IDD_ABOUT},
        {"IDD_MAIN", IDD_MAIN},
        {"IDD_CHECKSUMS", IDD_CHECKSUMS},
        {"IDC_PASSWORD", IDC_PASSWORD},
        {"IDC_ENCODE", IDC_ENCODE},
        {"IDC_DECODE", IDC_DECODE},
        {"IDC_FILE_NAMES", IDC_FILE_NAMES},
        {"IDC_BROWSE", IDC_BROWSE},
        {"IDC_PASSWORD_AGAIN", IDC_PASSWORD_AGAIN},
        {"IDC_CHECKSUM", IDC_CHECKSUM},
        {"IDC_CHECKSUM_LIST", IDC_CHECKSUM_LIST},
        {"IDOK", IDOK},
        {"IDCANCEL", IDCANCEL},
        {"IDD_PROGRESS", IDD_PROGRESS},
        {"IDC_PROGRESS_BAR", IDC_PROGRESS_BAR},
        {"IDC_CHECKSUM_PROGRESS", IDC_CHECKSUM_PROGRESS},
        {"IDC_STOP", IDC_STOP},
        {"IDC_SAVE", IDC_SAVE},
        {"IDC_VERIFY", IDC_VERIFY},
        {"IDC_CHECKSUM_STATUS", IDC_CHECKSUM_STATUS},
    };
    for (const char* path : {":/dialogs/idd_main.json", ":/dialogs/idd_about.json",
                             ":/dialogs/idd_checksums.json", ":/dialogs/idd_progress.json"}) {
        SCOPED_TRACE(path);
        const DialogTemplate t = LoadDialogTemplate(path);
        EXPECT_EQ(t.id, expected.at(t.name));
        for (const ControlTemplate& c : t.controls) {
            // Controls with id -1 carry no identifier and are skipped.
            if (c.id == -1)
                continue;
            SCOPED_TRACE(c.name.toStdString());
            // Checking count first makes an unknown control fail with its own name in the trace.
            ASSERT_TRUE(expected.count(c.name));
            EXPECT_EQ(c.id, expected.at(c.name));
        }
    }
    EXPECT_EQ(LoadResourceString(IDS_ABOUT_ENTRY), "&About Kestrin...");
    // An identifier with no entry in the table yields an empty string, not an exception.
    EXPECT_TRUE(LoadResourceString(4242).isEmpty());
    const QIcon icon = LoadResourceIcon(IDR_MAINICON);
    ASSERT_FALSE(icon.isNull());
    // The main icon must offer each of these square sizes.
    for (int size : {16, 24, 32, 48, 64, 72})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_TRUE(LoadResourceIcon(128).isNull());
}

TEST(DialogTemplates, RefuseMalformedFiles) {
    // Both a missing resource and an existing JSON file that is not a dialog template must throw
    // std::runtime_error.
    EXPECT_THROW((void)LoadDialogTemplate(":/no/such.json"), std::runtime_error);
    EXPECT_THROW((void)LoadDialogTemplate(":/strings.json"), std::runtime_error);
}

// Windows dialog units: x = du * base width / 4, y = du * base height / 8, from the font,
// rounded to the nearest pixel.
int Px(int du, int base, int per) {
    // Computing in double keeps the fraction, and lround rounds halves away from zero: 85 * 6 / 4
    // = 127.5 gives 128.
    return static_cast<int>(std::lround(double(du) * base / per));
}

TEST(DialogUnits, RoundToTheNearestPixelAsTheDialogManagerDoes) {
    // MS Sans Serif 8 pt at 96 dpi has base units 6 x 13; the main dialog's file-names field
    // (85, 15, 212, 14) and its whole client area (333 x 132).
    const DialogUnits units(6, 13);
    // 15 * 13 / 8 = 24.375 gives 24, 212 * 6 / 4 = 318, and 14 * 13 / 8 = 22.75 gives 23.
    EXPECT_EQ(units.Rect(QRect(85, 15, 212, 14)), QRect(128, 24, 318, 23));
    // 333 * 6 / 4 = 499.5 gives 500, and 132 * 13 / 8 = 214.5 gives 215.
    EXPECT_EQ(QSize(units.X(333), units.Y(132)), QSize(500, 215));
    EXPECT_EQ(units.X(0), 0);
    // -3 * 6 / 4 = -4.5.
    EXPECT_EQ(units.X(-3), -5);  // -4.5 rounds away from zero
}

TEST(DialogTemplates, PlaceControlsInDialogUnitsOfTheDialogFont) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    // The units come from the font the dialog actually got. The positive-base checks stop a zero
    // unit from making every expected rectangle empty and the test pass vacuously.
    const DialogUnits units(main.font());
    ASSERT_GT(units.BaseWidth(), 0);
    ASSERT_GT(units.BaseHeight(), 0);
    EXPECT_EQ(main.size(), QSize(Px(333, units.BaseWidth(), 4), Px(132, units.BaseHeight(), 8)));
    // Equal minimum and maximum sizes fix the window's size.
    EXPECT_EQ(main.minimumSize(), main.maximumSize()) << "the frame is not resizable";

    struct Placed {
        int id;
        QRect du;
    };
    const Placed placed[] = {
        {IDC_FILE_NAMES, {85, 15, 212, 14}}, {IDC_BROWSE, {303, 15, 15, 14}},
        {IDC_PASSWORD, {85, 37, 212, 14}},   {IDC_PASSWORD_AGAIN, {85, 59, 212, 14}},
        {IDC_ENCODE, {43, 80, 69, 18}},      {IDC_DECODE, {132, 80, 69, 18}},
        {IDOK, {132, 106, 69, 18}},          {IDC_CHECKSUM, {221, 80, 69, 18}},
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.id);
        QWidget* control = FindControl(main, p.id);
        ASSERT_NE(control, nullptr);
        const int bx = units.BaseWidth(), by = units.BaseHeight();
        EXPECT_EQ(control->geometry(), QRect(Px(p.du.x(), bx, 4), Px(p.du.y(), by, 8),
                                             Px(p.du.width(), bx, 4), Px(p.du.height(), by, 8)));
    }

    // A bigger font gives a bigger dialog in the same proportions.
    QFont big = main.font();
    big.setPointSize(big.pointSize() * 2);
    const DialogUnits bigUnits(big);
    EXPECT_GT(bigUnits.X(333), units.X(333));
    EXPECT_GT(bigUnits.Y(132), units.Y(132));
}

TEST(DialogTemplates, MainDialogHasItsLabelsLinkedToTheirFieldsAndVisualTabOrder) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    // "&" marks the mnemonic letter, so Exit answers to Alt+X.
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDOK))->text(), "E&xit");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_BROWSE))->text(), "...");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_ENCODE))->text(), "&Encode");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_DECODE))->text(), "&Decode");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_CHECKSUM))->text(), "&Checksum");
    struct Label {
        const char* name;
        const char* text;
        int field;
    };
    // The mnemonic letters F, P and R, and E, D and C of the commands, leave Alt+X to Exit.
    const Label labels[] = {
        {"fileNamesLabel", "&File name(s)", IDC_FILE_NAMES},
        {"passwordLabel", "&Password", IDC_PASSWORD},
        {"passwordAgainLabel", "&Retype Password", IDC_PASSWORD_AGAIN},
    };
    for (const Label& l : labels) {
        SCOPED_TRACE(l.name);
        auto* label = main.findChild<QLabel*>(l.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), l.text);
        EXPECT_EQ(label->buddy(), FindControl(main, l.field));
        // StripMnemonic drops the "&", so the width is compared with the text actually drawn.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(StripMnemonic(l.text)))
            << "the whole text is shown";
        // Each label must end left of its field and not overlap it.
        EXPECT_LT(label->geometry().right(), FindControl(main, l.field)->x());
    }

    // Tab order follows the rows on screen: the three fields, then Encode, Decode and
    // Checksum side by side, then Exit below them.
    QStringList order;
    QWidget* w = FindControl(main, IDC_FILE_NAMES);
    // The walk starts at the file-names field and follows the focus chain. It skips widgets
    // without StrongFocus, such as labels, and records the first eight that take it.
    for (int i = 0; i < 8; ++i) {
        order << w->objectName();
        do {
            w = w->nextInFocusChain();
        } while (w->focusPolicy() != Qt::StrongFocus);
    }
    EXPECT_EQ(order,
              (QStringList{"IDC_FILE_NAMES", "IDC_BROWSE", "IDC_PASSWORD", "IDC_PASSWORD_AGAIN",
                           "IDC_ENCODE", "IDC_DECODE", "IDC_CHECKSUM", "IDOK"}));
    // Neither minimize nor maximize buttons are offered.
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(DialogTemplates, LabelMnemonicsFocusTheirFields) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    test::ModalAnswerer answerer(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    // Key clicks only reach the dialog once it is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_P, IDC_PASSWORD}, {Qt::Key_R, IDC_PASSWORD_AGAIN}, {Qt::Key_F, IDC_FILE_NAMES}};
    for (const auto& [key, field] : keys) {
        SCOPED_TRACE(field);
        // Each Alt key goes to whichever widget holds focus, as a real keypress would.
        QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), FindControl(main, field));
    }
    main.close();
}

// What a screen reader announces for each control of each window.
TEST(DialogTemplates, EveryControlHasAnAccessibleName) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    CAboutBox about;
    CChecksumDlg checksums;
    CProgressDlg progress(Command::Encode, nullptr);
    const std::map<QString, QString> expected = {
        {"IDC_FILE_NAMES", "File name(s)"},
        {"IDC_BROWSE", "Browse…"},
        {"IDC_PASSWORD", "Password"},
        {"IDC_PASSWORD_AGAIN", "Retype Password"},
        {"IDC_ENCODE", "Encode"},
        {"IDC_DECODE", "Decode"},
        {"IDOK", "Exit"},
        {"IDC_CHECKSUM", "Checksum"},
    };
    // All four windows are checked. Only direct children tagged with a controlId property count as
    // template controls.
    for (QDialog* dialog : std::initializer_list<QDialog*>{&main, &about, &checksums, &progress}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        int controls = 0;
        for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!child->property("controlId").isValid())
                continue;
            ++controls;
            SCOPED_TRACE(child->objectName().toStdString());
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(child);
            ASSERT_NE(accessible, nullptr);
            const QString name = accessible->text(QAccessible::Name);
            EXPECT_FALSE(name.trimmed().isEmpty());
            // Exact names are checked for the main dialog alone; elsewhere a name must merely be
            // non-blank. Browse's name uses an ellipsis character, while its button shows three
            // dots.
            if (dialog == &main && expected.count(child->objectName())) {
                EXPECT_EQ(name, expected.at(child->objectName()));
            }
        }
        // More than one control is required, so a window whose controls lost their tag cannot pass
        // with nothing checked.
        EXPECT_GT(controls, 1);
    }
}

TEST(DialogTemplates, EditsTakeTextOfAnyLength) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    QString text;
    // Paths with separators are repeated until the text reaches at least 45,000 characters.
    for (int i = 0; text.size() < 45'000; ++i)
        text += QString("/home/user/folder/file-%1.txt;").arg(i);
    for (int id : {IDC_FILE_NAMES, IDC_PASSWORD_AGAIN}) {
        SCOPED_TRACE(id);
        auto* edit = qobject_cast<QLineEdit*>(FindControl(main, id));
        edit->setText(text);
        EXPECT_EQ(edit->text(), text);
        edit->clear();
        // Pasting from the clipboard is checked apart from setText.
        QApplication::clipboard()->setText(text);
        edit->paste();
        EXPECT_EQ(edit->text(), text);
        // end(false) moves the cursor to the end without selecting, so the typed text is appended.
        edit->end(false);
        QTest::keyClicks(edit, "x.bin");
        EXPECT_EQ(edit->text(), text + "x.bin");
    }
}

// The desktop's font, not the template's 8-point face: a larger desktop font gives a larger
// dialog with the same layout in dialog units.
TEST(DialogTemplates, TheDialogFontIsTheDesktopFont) {
    // The desktop font is kept so it can be restored at the end. The second pass scales it by 1.5.
    const QFont desktop = QApplication::font();
    QSize sizes[2];
    for (int i = 0; i < 2; ++i) {
        QFont font = desktop;
        font.setPointSizeF(desktop.pointSizeF() * (i == 0 ? 1.0 : 1.5));
        QApplication::setFont(font);
        CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
        // The dialog takes the application font exactly, not a template face.
        EXPECT_EQ(main.font(), font);
        const DialogUnits units(font);
        sizes[i] = main.size();
        EXPECT_EQ(sizes[i], QSize(units.X(333), units.Y(132)));
        EXPECT_EQ(FindControl(main, IDC_ENCODE)->geometry(), units.Rect(QRect(43, 80, 69, 18)));
    }
    // Restored before the comparisons so later tests see the original font.
    QApplication::setFont(desktop);
    EXPECT_GT(sizes[1].width(), sizes[0].width());
    EXPECT_GT(sizes[1].height(), sizes[0].height());
}

TEST(DialogTemplates, AboutBoxShowsItsTexts) {
    CAboutBox about;
    EXPECT_EQ(about.windowTitle(), "About Kestrin");
    const DialogUnits units(about.font());
    // The about box measures 179 by 63 dialog units in its own font.
    EXPECT_EQ(about.size(), QSize(units.X(179), units.Y(63)));
    EXPECT_EQ(about.findChild<QLabel*>("versionLabel")->text(),
              "Kestrin Version " + QString::fromUtf8(kVersion.data(), qsizetype(kVersion.size())));
    EXPECT_EQ(about.findChild<QLabel*>("makerLabel")->text(), "Morvantis");
    EXPECT_FALSE(about.findChild<QLabel*>("aboutIcon")->pixmap().isNull());
    auto* ok = qobject_cast<QPushButton*>(FindControl(about, IDOK));
    ASSERT_NE(ok, nullptr);
    about.show();
    // A click on OK accepts the dialog and hides it.
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace kestrin
