#include "platform/qt/dialog_template.h"

#include "ui/checksum_dialog.h"
#include "gui_test_support.h"
#include "platform/qt/resource_table.h"
#include "ui/about_box.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"
#include "version.h"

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
    };
    for (const char* path :
         {":/dialogs/idd_main.json", ":/dialogs/idd_about.json", ":/dialogs/idd_checksums.json"}) {
        SCOPED_TRACE(path);
        const DialogTemplate t = LoadDialogTemplate(path);
        EXPECT_EQ(t.id, expected.at(t.name));
        for (const ControlTemplate& c : t.controls) {
            if (c.id == -1)
                continue;
            SCOPED_TRACE(c.name.toStdString());
            ASSERT_TRUE(expected.count(c.name));
            EXPECT_EQ(c.id, expected.at(c.name));
        }
    }
    EXPECT_EQ(LoadResourceString(IDS_ABOUT_ENTRY), "&About Kestrin...");
    EXPECT_TRUE(LoadResourceString(4242).isEmpty());
    const QIcon icon = LoadResourceIcon(IDR_MAINICON);
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 24, 32, 48, 64, 72})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    EXPECT_TRUE(LoadResourceIcon(128).isNull());
}

TEST(DialogTemplates, RefuseMalformedFiles) {
    EXPECT_THROW((void)LoadDialogTemplate(":/no/such.json"), std::runtime_error);
    EXPECT_THROW((void)LoadDialogTemplate(":/strings.json"), std::runtime_error);
}

// Windows dialog units: x = du * base width / 4, y = du * base height / 8, from the font,
// rounded to the nearest pixel.
int Px(int du, int base, int per) {
    return static_cast<int>(std::lround(double(du) * base / per));
}

TEST(DialogUnits, RoundToTheNearestPixelAsTheDialogManagerDoes) {
    // MS Sans Serif 8 pt at 96 dpi has base units 6 x 13; the main dialog's file-names field
    // (85, 15, 212, 14) and its whole client area (333 x 132).
    const DialogUnits units(6, 13);
    EXPECT_EQ(units.Rect(QRect(85, 15, 212, 14)), QRect(128, 24, 318, 23));
    EXPECT_EQ(QSize(units.X(333), units.Y(132)), QSize(500, 215));
    EXPECT_EQ(units.X(0), 0);
    EXPECT_EQ(units.X(-3), -5);  // -4.5 rounds away from zero
}

TEST(DialogTemplates, PlaceControlsInDialogUnitsOfTheDialogFont) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    const DialogUnits units(main.font());
    ASSERT_GT(units.BaseWidth(), 0);
    ASSERT_GT(units.BaseHeight(), 0);
    EXPECT_EQ(main.size(), QSize(Px(333, units.BaseWidth(), 4), Px(132, units.BaseHeight(), 8)));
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

TEST(DialogTemplates, MainDialogHasItsLabelsAndTabOrder) {
    CFileCoderDlg main(std::make_unique<test::ScriptedChooser>());
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDOK))->text(), "E&xit");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_BROWSE))->text(), "...");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_ENCODE))->text(), "Encode");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_DECODE))->text(), "Decode");
    EXPECT_EQ(qobject_cast<QPushButton*>(FindControl(main, IDC_CHECKSUM))->text(), "Checksum");
    QStringList labels;
    for (const char* name : {"fileNamesLabel", "passwordLabel", "passwordAgainLabel"})
        labels << main.findChild<QLabel*>(name)->text();
    EXPECT_EQ(labels, (QStringList{"File name(s)", "Password", "Retype Password"}));

    QStringList order;
    QWidget* w = FindControl(main, IDC_FILE_NAMES);
    for (int i = 0; i < 8; ++i) {
        order << w->objectName();
        do {
            w = w->nextInFocusChain();
        } while (w->focusPolicy() != Qt::StrongFocus);
    }
    EXPECT_EQ(order,
              (QStringList{"IDC_FILE_NAMES", "IDC_BROWSE", "IDC_PASSWORD", "IDC_PASSWORD_AGAIN",
                           "IDC_ENCODE", "IDC_DECODE", "IDOK", "IDC_CHECKSUM"}));
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(main.windowFlags() & Qt::WindowMaximizeButtonHint);
}

TEST(DialogTemplates, AboutBoxShowsItsTexts) {
    CAboutBox about;
    EXPECT_EQ(about.windowTitle(), "About Kestrin");
    const DialogUnits units(about.font());
    EXPECT_EQ(about.size(), QSize(units.X(179), units.Y(63)));
    EXPECT_EQ(about.findChild<QLabel*>("versionLabel")->text(), "Kestrin Version " + QString::fromUtf8(kVersion.data(), qsizetype(kVersion.size())));
    EXPECT_EQ(about.findChild<QLabel*>("makerLabel")->text(), "Morvantis");
    EXPECT_FALSE(about.findChild<QLabel*>("aboutIcon")->pixmap().isNull());
    auto* ok = qobject_cast<QPushButton*>(FindControl(about, IDOK));
    ASSERT_NE(ok, nullptr);
    about.show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(about.result(), QDialog::Accepted);
    EXPECT_FALSE(about.isVisible());
}

}  // namespace
}  // namespace kestrin
