/*
 * Tests how a CDialog built from a JSON template behaves: the template, OnInitDialog, data
 * exchange, focus and how the dialog ends. The DialogBase fixture writes kProbeTemplate to
 * probe.json in a fresh temporary folder, so each ProbeDlg loads it from a real file path.
 * ProbeDlg logs the direction of every DoDataExchange, counts OnInitDialog calls, and can run a
 * per-test init hook. The tests then show, type into, click or close the dialog and compare those
 * logs with the expected outcome. Modal runs are answered by test::ModalAnswerer while DoModal's
 * loop runs.
 */
#include "dialogkit/dialog.h"

#include "gui_test_support.h"
#include "support/test_support.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrin {
namespace {

// A template of the test's own: a label, two fields and OK; the fields and OK are tab stops.
constexpr char kProbeTemplate[] = R"({
    "name": "IDD_PROBE", "id": 900, "caption": "Probe", "size": [120, 60],
    "font": {"face": "MS Sans Serif", "points": 8},
    "styles": ["WS_POPUP", "WS_CAPTION", "WS_SYSMENU", "DS_MODALFRAME"],
    "controls": [
        {"name": "label", "kind": "static", "text": "Name",
         "styles": ["WS_CHILD", "WS_VISIBLE"], "rect": [5, 5, 30, 8]},
        {"name": "IDC_FIRST", "id": 1001, "kind": "edit",
         "styles": ["WS_CHILD", "WS_VISIBLE", "WS_TABSTOP"], "rect": [40, 5, 70, 12]},
        {"name": "IDC_SECOND", "id": 1002, "kind": "edit",
         "styles": ["WS_CHILD", "WS_VISIBLE", "WS_TABSTOP"], "rect": [40, 20, 70, 12]},
        {"name": "IDOK", "id": 1, "kind": "button", "text": "OK",
         "styles": ["WS_CHILD", "WS_VISIBLE", "WS_TABSTOP", "BS_DEFPUSHBUTTON"],
         "rect": [40, 40, 50, 14]}
    ]
})";
// kFirst and kSecond must match the ids 1001 and 1002 given to IDC_FIRST and IDC_SECOND in
// kProbeTemplate, since Control finds controls by id.
constexpr int kFirst = 1001;
constexpr int kSecond = 1002;

// Records what the base makes it do: the direction of every exchange, every OnInitDialog and
// whether the window was on screen then.
class ProbeDlg : public CDialog {
public:
    explicit ProbeDlg(const QString& path) : CDialog(path) {}

    // DDX_Text ties this member to IDC_FIRST: a load exchange puts it into the field, and a save
    // exchange reads the field back into it.
    std::string m_first;
    bool failSave = false;        // a save exchange fails after reading IDC_FIRST
    std::vector<bool> exchanges;  // true for a save exchange
    // The show test expects this to stay at 1 across a hide and a second show.
    int initCalls = 0;
    // Sampled before the base's OnInitDialog runs; false means initialisation happened before the
    // window appeared.
    bool onScreenAtInit = false;
    // What OnInitDialog does after the base's; returns its result. None: returns true.
    std::function<bool(ProbeDlg&)> init;

    // Returns a plain QWidget, so callers use qobject_cast to reach QLineEdit or QPushButton; the
    // cast gives null if the kind differs.
    QWidget* Control(int id) const { return FindControl(*this, id); }

protected:
    // The direction is logged before anything else, so a failing save still appears in exchanges;
    // m_failed is set only after DDX_Text has read the field, so m_first keeps the typed text even
    // when validation fails.
    void DoDataExchange(DataExchange& dx) override {
        exchanges.push_back(dx.m_bSaveAndValidate);
        DDX_Text(dx, kFirst, m_first, TextCoding::Utf8);
        if (dx.m_bSaveAndValidate && failSave)
            dx.m_failed = true;
    }
    // The count and the visibility sample come before the base call; the hook's return value is
    // what the focus test varies: true lets the base pick the focus, false keeps whatever the hook
    // focused.
    bool OnInitDialog() override {
        ++initCalls;
        onScreenAtInit = windowHandle() != nullptr && windowHandle()->isVisible();
        CDialog::OnInitDialog();
        return init ? init(*this) : true;
    }
};

// Each test gets its own temporary folder holding probe.json, so tests cannot see each other's
// files.
class DialogBase : public ::testing::Test {
protected:
    // m_path is built from m_dir, which works only because m_dir is declared before m_path and so
    // is constructed first.
    DialogBase() : m_path(QString::fromStdString(m_dir / "probe.json")) {
        test::WriteFileBytes(m_dir / "probe.json", test::BytesOf(kProbeTemplate));
    }

    test::TempDir m_dir;
    QString m_path;
};

// The template's "name" becomes the objectName and "caption" the title; an "edit" control must
// come out as a QLineEdit.
TEST_F(DialogBase, IsBuiltFromItsTemplateAndRefusesAMissingOne) {
    ProbeDlg dialog(m_path);
    EXPECT_EQ(dialog.objectName(), "IDD_PROBE");
    EXPECT_EQ(dialog.windowTitle(), "Probe");
    EXPECT_NE(qobject_cast<QLineEdit*>(dialog.Control(kSecond)), nullptr);
    EXPECT_TRUE(dialog.exchanges.empty()) << "no exchange before the first show";
    // The throw must come from the constructor itself, because the temporary is never shown.
    EXPECT_THROW(ProbeDlg(QString::fromStdString(m_dir / "missing.json")), std::runtime_error);
}

// Sets m_first before the first show, so the single load exchange ({false}) must carry "shown"
// into the field.
TEST_F(DialogBase, RunsOnInitDialogOnceAtTheFirstShowBeforeTheWindowAppears) {
    ProbeDlg dialog(m_path);
    dialog.m_first = "shown";
    dialog.show();
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_FALSE(dialog.onScreenAtInit);
    EXPECT_EQ(dialog.exchanges, std::vector<bool>{false});
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.Control(kFirst))->text(), "shown");
    // Hiding and showing again must add no OnInitDialog call and no exchange.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.initCalls, 1);
    EXPECT_EQ(dialog.exchanges, std::vector<bool>{false});
}

// The label has no WS_TABSTOP, so the first tab stop is IDC_FIRST; a disabled or hidden IDC_FIRST
// passes the focus to IDC_SECOND, and a hook that returns false keeps its own choice, here IDOK.
TEST_F(DialogBase, TheFocusGoesToTheFirstTabStopUnlessOnInitDialogPlacedIt) {
    struct Case {
        const char* what;
        std::function<bool(ProbeDlg&)> init;
        const char* focused;
    };
    const Case cases[] = {
        {"true", nullptr, "IDC_FIRST"},
        {"true, the first field disabled",
         [](ProbeDlg& d) {
             d.Control(kFirst)->setEnabled(false);
             return true;
         },
         "IDC_SECOND"},
        {"true, the first field hidden",
         [](ProbeDlg& d) {
             d.Control(kFirst)->hide();
             return true;
         },
         "IDC_SECOND"},
        {"false, OK focused",
         [](ProbeDlg& d) {
             d.Control(IDOK)->setFocus();
             return false;
         },
         "IDOK"},
    };
    // Each case builds a fresh dialog, so one case's hook or focus cannot carry over into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeDlg dialog(m_path);
        dialog.init = c.init;
        dialog.show();
        // An ASSERT failure returns from the whole test body, so the remaining cases are skipped.
        ASSERT_NE(dialog.focusWidget(), nullptr);
        EXPECT_EQ(dialog.focusWidget()->objectName(), c.focused);
    }
}

// Only OK runs a save exchange. A save that fails leaves the dialog visible with its result still
// Rejected, while Escape and the close box end the dialog with no save at all.
TEST_F(DialogBase, OkEndsOnlyAfterASaveExchangeThatSucceedsAndCancelWithoutOne) {
    enum class End { OkButton, Escape, CloseBox };
    struct Case {
        const char* what;
        End end;
        bool failSave;
        std::vector<bool> exchanges;  // after the first show
        bool ended;
        int result;
    };
    const Case cases[] = {
        {"OK", End::OkButton, false, {false, true}, true, QDialog::Accepted},
        {"OK, validation fails", End::OkButton, true, {false, true}, false, QDialog::Rejected},
        {"Escape", End::Escape, false, {false}, true, QDialog::Rejected},
        {"close box", End::CloseBox, false, {false}, true, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeDlg dialog(m_path);
        dialog.failSave = c.failSave;
        dialog.show();
        auto* first = qobject_cast<QLineEdit*>(dialog.Control(kFirst));
        // The field is focused first so the typed keys reach it; with no save, as for Escape and
        // the close box, m_first stays empty.
        first->setFocus();
        QTest::keyClicks(first, "typed");
        switch (c.end) {
            case End::OkButton:
                QTest::mouseClick(qobject_cast<QPushButton*>(dialog.Control(IDOK)), Qt::LeftButton);
                break;
            case End::Escape:
                // Escape is sent to the field rather than to the dialog, so it must reach the
                // dialog through normal key handling.
                QTest::keyClick(first, Qt::Key_Escape);
                break;
            case End::CloseBox:
                dialog.close();
                break;
        }
        EXPECT_EQ(dialog.exchanges, c.exchanges);
        // The OK rows expect "typed" even when validation fails, because the failure is flagged
        // after the field was read.
        EXPECT_EQ(dialog.m_first, c.end == End::OkButton ? "typed" : "");
        EXPECT_EQ(dialog.isVisible(), !c.ended);
        EXPECT_EQ(dialog.result(), c.result);
    }
}

// The answerer's handler runs inside DoModal's event loop. It checks that the dialog shown is this
// one and is modal, then either clicks the button whose objectName is IDOK (taken from the
// template name) or calls reject.
TEST_F(DialogBase, DoModalRunsTheDialogAndGivesHowItEnded) {
    for (const bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        ProbeDlg dialog(m_path);
        // The answerer must exist before DoModal starts, because its timer acts on the dialog
        // while the modal loop runs.
        test::ModalAnswerer answerer;
        bool modal = false;
        answerer.OnDialog([&](QDialog* d) {
            // Captured by reference and checked only after DoModal returns, since the handler runs
            // inside that call.
            modal = d == &dialog && d->isModal();
            if (ok)
                QTest::mouseClick(d->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            else
                d->reject();
        });
        EXPECT_EQ(dialog.DoModal(), ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_TRUE(modal);
        EXPECT_EQ(dialog.initCalls, 1);
        const std::vector<bool> exchanges =
            ok ? std::vector<bool>{false, true} : std::vector<bool>{false};
        EXPECT_EQ(dialog.exchanges, exchanges);
    }
}

}  // namespace
}  // namespace kestrin
