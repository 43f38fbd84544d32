#include "ui/checksum_dialog.h"

#include "gui_test_support.h"
#include "support/test_support.h"
#include "ui/main_dialog.h"
#include "ui/resource.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace kestrin {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

Rows RowsOf(const QTreeWidget& list) {
    Rows rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list.topLevelItem(i);
        rows.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    return rows;
}

// Checksum texts of GOST R 34.11-94 with the test parameters, from rhash --gost94
// --gost-reverse (the same values the digest tests pin).
const std::string kEmpty =
    test::Grouped("8D0F49492C91F45A68FF5C05D2C2B4AB78027B9AAB5CE3FEFF5267C49CB985CE");
const std::string kAbc =
    test::Grouped("1DD5A4067C49703B75BC75C9290F5ECBB5EB85229E7277A2B2B14FC4484313F3");
const std::string kMessage32 =  // RFC 5831 7.3.1
    test::Grouped("FAFF37A615A816691CFF3EF8B68CA247E09525F39F8119832EB81975D366C4B1");

class ChecksumWindow : public ::testing::Test {
protected:
    ChecksumWindow() : m_cwd(m_dir.Path()) {
        test::WriteFileBytes(m_dir / "abc.txt", test::BytesOf("abc"));
        test::WriteFileBytes(m_dir / "m32", test::BytesOf("This is message, length=32 bytes"));
        test::WriteFileBytes(m_dir / "empty", {});
        std::filesystem::create_directory(m_dir.Path() / "folder");
    }
    std::string P(std::string_view name) const { return m_dir / name; }

    test::TempDir m_dir;
    test::CurrentDirGuard m_cwd;
};

TEST_F(ChecksumWindow, ListsReadablePathsInListOrderBeforeItIsFirstShown) {
    struct Case {
        std::string list;
        Rows rows;
    };
    const Case cases[] = {
        {P("abc.txt") + ";" + P("m32"), {{P("abc.txt"), kAbc}, {P("m32"), kMessage32}}},
        {"m32;missing;abc.txt", {{"m32", kMessage32}, {"abc.txt", kAbc}}},
        {"abc.txt;abc.txt", {{"abc.txt", kAbc}, {"abc.txt", kAbc}}},
        {"empty", {{"empty", kEmpty}}},
        {";", {}},
        {";abc.txt;;folder;empty;", {{"abc.txt", kAbc}, {"empty", kEmpty}}},
        {" abc.txt", {}},  // handed over verbatim: there is no " abc.txt"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        CChecksumDlg dialog;
        dialog.m_fileNames = c.list;
        dialog.show();
        ASSERT_NE(dialog.m_list, nullptr);
        EXPECT_EQ(RowsOf(*dialog.m_list), c.rows);
        dialog.FillList();
        EXPECT_EQ(RowsOf(*dialog.m_list), c.rows) << "a second fill does not double the rows";
    }
}

TEST_F(ChecksumWindow, HasTwoColumnsOfFixedPixelWidths) {
    CChecksumDlg dialog;
    dialog.show();
    ASSERT_NE(dialog.m_list, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Checksums");
    ASSERT_EQ(dialog.m_list->columnCount(), 2);
    EXPECT_EQ(dialog.m_list->headerItem()->text(0), "File Name");
    EXPECT_EQ(dialog.m_list->headerItem()->text(1), "Checksum");
    EXPECT_EQ(dialog.m_list->columnWidth(0), 200);
    EXPECT_EQ(dialog.m_list->columnWidth(1), 450);
    EXPECT_FALSE(dialog.m_list->isSortingEnabled());
}

TEST_F(ChecksumWindow, ChecksumButtonOpensItOverTheListWithoutTouchingTheFields) {
    auto chooser = std::make_unique<test::ScriptedChooser>();
    auto* script = chooser.get();
    CFileCoderDlg main(std::move(chooser));
    test::ModalAnswerer answerer(&main);
    main.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script->calls == 1; }, 2000));
    auto* files = main.findChild<QLineEdit*>("IDC_FILE_NAMES");
    auto* password = main.findChild<QLineEdit*>("IDC_PASSWORD");
    auto* checksum = main.findChild<QPushButton*>("IDC_CHECKSUM");

    QTest::mouseClick(checksum, Qt::LeftButton);
    auto boxes = answerer.TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Calculating Checksum");
    EXPECT_EQ(boxes[0].text, "No File Names");
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].buttonCount, 1);
    EXPECT_TRUE(boxes[0].ownedByExpected);
    EXPECT_EQ(answerer.UnexpectedDialogs(), 0) << "no window without file names";

    files->setFocus();
    QTest::keyClicks(files, "abc.txt;missing;empty");
    password->setFocus();
    QTest::keyClicks(password, "xy");  // too short for a command; Checksum does not care
    Rows rows;
    answerer.OnDialog([&rows](QDialog* d) {
        auto* window = qobject_cast<CChecksumDlg*>(d);
        if (window != nullptr && window->m_list != nullptr)
            rows = RowsOf(*window->m_list);
        d->accept();
    });
    QTest::mouseClick(checksum, Qt::LeftButton);
    EXPECT_EQ(rows, (Rows{{"abc.txt", kAbc}, {"empty", kEmpty}}));
    EXPECT_TRUE(answerer.TakeBoxes().empty()) << "a missing file is left out silently";
    EXPECT_EQ(files->text(), "abc.txt;missing;empty");
    EXPECT_EQ(password->text(), "xy");
    EXPECT_TRUE(main.m_encodeButton->isEnabled());
}

}  // namespace
}  // namespace kestrin
