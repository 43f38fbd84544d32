// Every window of the dialog under a Russian locale (ru_RU.UTF-8, the program's own way of
// taking the language, run by CTest at scale 1 and 2): no visible text left in English, and
// every control's text fits its rectangle in the font in use.

#include "dialogkit/dialog_template.h"
#include "dialogkit/qt_file_chooser.h"
#include "dialogkit/translation.h"
#include "filecoding/commands.h"
#include "gui_test_support.h"
#include "main_dialog_rig.h"
#include "support/test_support.h"
#include "ui/checksum_dialog.h"
#include "ui/progress_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kestrin {
namespace {

using test::Rig;

// What may stay in Latin letters: file names and paths (given per window), the program's and
// the maker's names, the format's prefix, "OK" (Qt's own Russian keeps it) and "MIT".
const QStringList kKeptWords = {"Kestrin", "Morvantis", "crcopy_", "OK", "MIT", "UTF-8"};

// Every text a user sees in `window`, or hears for its controls: the caption, texts of labels,
// buttons, progress bars and list headers, accessible names and tooltips.
QStringList ShownTexts(QWidget& window) {
    QStringList texts{window.windowTitle()};
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* bar = qobject_cast<QProgressBar*>(w); bar != nullptr && bar->isTextVisible())
            texts << bar->text();
        if (auto* view = qobject_cast<QTreeView*>(w); view != nullptr && view->model() != nullptr) {
            for (int i = 0; i < view->model()->columnCount(); ++i) {
                if (!view->header()->isSectionHidden(i))
                    texts << view->model()->headerData(i, Qt::Horizontal).toString();
            }
        }
        if (auto* combo = qobject_cast<QComboBox*>(w))
            texts << combo->currentText();
        texts << w->accessibleName() << w->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

// The English words left in `texts` once `kept` and kKeptWords are taken out.
QStringList EnglishWords(const QStringList& texts, const QStringList& kept) {
    QStringList words;
    static const QRegularExpression latin("[A-Za-z]{2,}");
    for (QString text : texts) {
        // Message boxes let a long path break after each "/" (a zero-width space).
        text.remove(QChar(0x200B));
        for (const QString& k : kept + kKeptWords)
            text.remove(k);
        for (auto match = latin.globalMatch(text); match.hasNext();)
            words << match.next().captured() + " (in \"" + text + "\")";
    }
    return words;
}

void ExpectRussian(QWidget& window, const QStringList& kept = {}) {
    const QStringList texts = ShownTexts(window);
    EXPECT_FALSE(texts.isEmpty());
    const QStringList english = EnglishWords(texts, kept);
    EXPECT_TRUE(english.isEmpty())
        << window.objectName().toStdString() << ": " << english.join("; ").toStdString();
}

// Each label's and button's text fits inside it, measured with the font it is drawn in, and
// each control lies inside its window; the template's controls do not overlap each other.
void ExpectTextsFit(QWidget& window) {
    std::vector<QWidget*> controls;
    for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isVisibleTo(&window) && !w->isWindow())
            controls.push_back(w);
    }
    for (QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->isWindow())
            continue;
        const QFontMetrics metrics = w->fontMetrics();
        const std::string name = w->objectName().toStdString();
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
            const QRect room = label->contentsRect();
            if (label->wordWrap()) {
                const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, label->text());
                EXPECT_LE(needed.height(), room.height())
                    << name << " " << label->text().toStdString();
            } else {
                for (const QString& line : label->text().split('\n')) {
                    EXPECT_LE(metrics.horizontalAdvance(StripMnemonic(line)), room.width())
                        << name << ": " << line.toStdString();
                }
            }
        }
        // A button that shows only its icon (a field's "show password") draws no text.
        const auto* tool = qobject_cast<QToolButton*>(w);
        if (auto* button = qobject_cast<QAbstractButton*>(w);
            button != nullptr && !button->text().isEmpty() &&
            (tool == nullptr || tool->toolButtonStyle() != Qt::ToolButtonIconOnly)) {
            const int margin =
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            EXPECT_LE(metrics.horizontalAdvance(StripMnemonic(button->text())) + 2 * margin,
                      button->width())
                << name << ": " << button->text().toStdString();
        }
    }
    const QRect inside = window.rect();
    for (QWidget* w : controls) {
        EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* other : controls) {
            if (other != w && w->property("controlId").isValid() &&
                other->property("controlId").isValid()) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " and "
                    << other->objectName().toStdString();
            }
        }
    }
}

void ExpectRussianThatFits(QWidget& window, const QStringList& kept = {}) {
    SCOPED_TRACE(window.objectName().toStdString());
    ExpectRussian(window, kept);
    ExpectTextsFit(window);
}

TEST(Russian, TheMainDialogItsMenuAndTheAboutBox) {
    Rig rig;
    ASSERT_TRUE(rig.startedChooser);
    ExpectRussianThatFits(*rig.dialog);
    EXPECT_EQ(rig.Button(IDC_ENCODE)->text(), "&Зашифровать");
    EXPECT_EQ(rig.Button(IDC_DECODE)->text(), "&Расшифровать");
    EXPECT_EQ(rig.Button(IDC_CHECKSUM)->text(), "&Контрольная сумма");

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            rig.dialog->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(rig.dialog.get(), &event);
    auto* menu = rig.dialog->findChild<QMenu*>("systemMenu");
    ASSERT_NE(menu, nullptr);
    QAction* about = menu->actions().back();
    EXPECT_EQ(about->text(), "&О программе Kestrin...");
    menu->close();

    bool seen = false;
    rig.answerer->OnDialog([&seen](QDialog* d) {
        d->setObjectName("about");
        ExpectRussianThatFits(*d);
        seen = true;
        d->reject();
    });
    about->trigger();
    EXPECT_TRUE(seen);
}

TEST(Russian, TheQuestionWarningsFailuresAndTheCompletionBox) {
    Rig rig;
    const std::string plain = rig.Path("report.txt");
    test::WriteFileBytes(plain, test::BytesOf("report"));
    test::WriteFileBytes(rig.Path("crcopy_report.txt"), test::BytesOf("old copy"));
    std::filesystem::create_directories(rig.Dir() / "d1");
    std::filesystem::create_directories(rig.Dir() / "d2");
    test::WriteFileBytes(rig.Path("d1/a.txt"), test::BytesOf("a"));
    test::WriteFileBytes(rig.Path("d2/a.txt"), test::BytesOf("a"));
    const QStringList kept = {QString::fromStdString(rig.Dir().string()),
                              "report.txt",
                              "missing.txt",
                              "crcopy_a.txt",
                              "d1/a.txt",
                              "d2/a.txt"};
    int checked = 0;
    const auto check = [&kept, &checked](QMessageBox* box) {
        box->setObjectName("box");
        ExpectRussianThatFits(*box, kept);
        ++checked;
    };

    // A warning: no files named.
    rig.answerer->OnBox(check);
    rig.Click(IDC_ENCODE);
    std::vector<test::BoxRecord> boxes = rig.answerer->TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Шифрование файлов");
    EXPECT_EQ(boxes[0].text, "Не указаны файлы");

    // The question before a coded copy is replaced, its standard buttons in Russian; then the
    // completion box.
    rig.Fill(QString::fromStdString(plain), "password", "password");
    QStringList buttons;
    rig.answerer->OnBox([&](QMessageBox* box) {
        check(box);
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
    });
    rig.answerer->OnBox(check);
    rig.answerer->Answer(QMessageBox::Yes);
    rig.Click(IDC_ENCODE);
    boxes = rig.answerer->TakeBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(
        boxes[0].text.startsWith("Эти зашифрованные копии уже существуют и будут заменены:"))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(buttons.contains("&Да") && buttons.contains("&Нет") && buttons.contains("Отмена"))
        << buttons.join(", ").toStdString();
    EXPECT_EQ(boxes[1].caption, "Шифрование файлов");
    EXPECT_EQ(boxes[1].text, "Файлы зашифрованы");
    EXPECT_EQ(boxes[1].icon, QMessageBox::Information);

    // Failures: a file that cannot be opened, and a later file of the batch that would write
    // the output an earlier one wrote, each with its path.
    const std::string missing = rig.Path("missing.txt");
    rig.Fill(QString::fromStdString(missing + ";d1/a.txt;d2/a.txt"), "password", "password");
    for (int i = 0; i < 3; ++i)
        rig.answerer->OnBox(check);
    rig.Click(IDC_ENCODE);
    boxes = rig.answerer->TakeBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, "Шифрование файла");
    EXPECT_EQ(boxes[0].text.toStdString(), "Ошибка открытия файла " + missing);
    EXPECT_EQ(boxes[1].text.toStdString(),
              "Записан в этом пакете из d1/a.txt, не заменён: crcopy_a.txt");
    // A password longer than the field lets anyone type (only a program can put it there), in
    // the framework's box under the program's name.
    const QStringList named = kept + QStringList{"kestrin"};
    rig.answerer->OnBox([&named, &checked](QMessageBox* box) {
        box->setObjectName("box");
        ExpectRussianThatFits(*box, named);
        ++checked;
    });
    rig.Edit(IDC_PASSWORD)->setMaxLength(100);
    rig.Edit(IDC_PASSWORD)->setText(QString(36, 'p'));
    rig.Click(IDOK);
    boxes = rig.answerer->TakeBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Введите не более 35 символов.");
    EXPECT_EQ(checked, 7);
}

TEST(Russian, TheProgressWindow) {
    CProgressDlg progress(Command::Decode, nullptr);
    progress.setObjectName("progress");
    progress.show();
    CodingRun::State state{.file = 1, .files = 3, .bytesDone = 5'500'000, .bytesTotal = 12'000'000};
    progress.Update(state, "/tmp/crcopy_report.txt", 2.0);
    ExpectRussianThatFits(progress, {"/tmp/crcopy_report.txt", "crcopy_report.txt"});
    EXPECT_EQ(progress.windowTitle(), "Расшифровка файлов");
    EXPECT_EQ(progress.findChild<QLabel*>("fileLabel")->text(), "Файл 2 из 3: crcopy_report.txt");
    // Sizes with the Russian decimal comma and units.
    EXPECT_EQ(progress.findChild<QLabel*>("bytesLabel")->text(),
              QString("5,25 МиБ из 11,44 МиБ (45%), 2,62 МиБ/с, осталось 0:02"));
}

TEST(Russian, TheChecksumsWindowAndItsMenu) {
    test::TempDir dir;
    const std::vector<std::string> names = {"one.txt", "two.txt", "three.txt", "four.txt",
                                            "five.txt"};
    QStringList kept = {QString::fromStdString(dir.Path().string())};
    for (const std::string& name : names) {
        test::WriteFileBytes(dir / name, test::BytesOf(name));
        kept << QString::fromStdString(name);
    }
    // The plural forms of the count the progress bar shows: 5 files, then 1, then 2.
    const std::pair<std::size_t, QString> counts[] = {
        {5, "5 из 5 файлов, 100%"}, {1, "1 из 1 файла, 100%"}, {2, "2 из 2 файлов, 100%"}};
    for (const auto& [count, shown] : counts) {
        SCOPED_TRACE(count);
        CChecksumDlg dialog;
        dialog.setObjectName("checksums");
        QStringList some;
        for (std::size_t i = 0; i < count; ++i)
            some << QString::fromStdString(dir / names[i]);
        dialog.m_fileNames = some.join(';').toStdString();
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.Filling(); }, 5000));
        auto* bar = dialog.findChild<QProgressBar*>("IDC_CHECKSUM_PROGRESS");
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->text(), shown);
        if (count != 5)
            continue;
        // The checksums themselves are digits and the letters a to f.
        QStringList rows = kept;
        for (int i = 0; i < dialog.m_list->topLevelItemCount(); ++i)
            rows << dialog.m_list->topLevelItem(i)->text(1);
        ExpectRussianThatFits(dialog, rows);
        QHeaderView* header = dialog.m_list->header();
        for (int i = 0; i < 2; ++i) {
            const QString title = dialog.m_list->headerItem()->text(i);
            EXPECT_LE(header->fontMetrics().horizontalAdvance(title), header->sectionSize(i))
                << title.toStdString();
        }
        auto* menu = dialog.findChild<QMenu*>("checksumMenu");
        ASSERT_NE(menu, nullptr);
        QStringList entries;
        for (QAction* action : menu->actions())
            entries << action->text();
        EXPECT_EQ(entries,
                  QStringList({"&Копировать", "Копировать контрольную &сумму", "Копировать &все"}));
    }
}

// Qt's own chooser, in Qt's own Russian: its labels, buttons, filter and list columns.
TEST(Russian, TheFileChooser) {
    test::TempDir dir;
    test::CurrentDirGuard cwd(dir.Path());
    test::WriteFileBytes(dir / "report.txt", test::BytesOf("thirteen byte"));
    QWidget owner;
    test::ModalAnswerer answerer;
    bool seen = false;
    answerer.OnDialog([&](QDialog* d) {
        seen = true;
        auto* chooser = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(chooser, nullptr);
        chooser->setObjectName("chooser");
        chooser->setViewMode(QFileDialog::Detail);
        QTest::qWait(200);
        QStringList kept = {QString::fromStdString(dir.Path().string()), "report.txt"};
        for (const QString& part : QString::fromStdString(dir.Path().string()).split('/'))
            kept << part;
        ExpectRussian(*chooser, kept);
        // The file's row: its size and type are not cut short in their columns.
        auto* view = chooser->findChild<QTreeView*>("treeView");
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(QTest::qWaitFor(
            [view] { return view->model()->rowCount(view->rootIndex()) > 0; }, 2000));
        const QModelIndex row = view->model()->index(0, 0, view->rootIndex());
        for (int column = 0; column < view->model()->columnCount(view->rootIndex()); ++column) {
            if (view->header()->isSectionHidden(column))
                continue;
            const QModelIndex cell = row.siblingAtColumn(column);
            const QString text = cell.data().toString();
            const QRect rect = view->visualRect(cell);
            const int margins =
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + margins, rect.width())
                << column << ": " << text.toStdString();
        }
        d->reject();
    });
    QtFileChooser chooser(&owner);
    EXPECT_FALSE(chooser.ChooseFiles());
    EXPECT_TRUE(seen);
}

// Both programs take the language by the same rules, gettext's: the list in LANGUAGE (passed
// over under C), else LC_ALL, LC_MESSAGES, LANG; English or C gives the design's English.
TEST(Russian, BothProgramsChooseTheLanguageAlike) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> environment;
        bool russian;
    };
    const Case cases[] = {
        {{{"LANG", "ru_RU.UTF-8"}}, true},
        {{{"LANG", "C"}}, false},
        {{{"LANG", "POSIX"}, {"LANGUAGE", "ru"}}, false},
        {{{"LANG", "C"}, {"LC_ALL", "ru_RU.UTF-8"}}, true},
        // kestrin-cli's messages need a character set that has Cyrillic letters.
        {{{"LANG", "C"}, {"LC_MESSAGES", "ru_RU.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}}, true},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "C"}}, false},
        {{{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C.UTF-8"}}, false},
        {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en"}}, false},
        {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "de:ru"}}, true},
        // English has no translation, so the next language of the list is taken.
        {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en:ru"}}, true},
    };
    for (const Case& c : cases) {
        QProcessEnvironment environment;
        QString shown;
        for (const auto& [name, value] : c.environment) {
            environment.insert(name, value);
            shown += QString("%1=%2 ").arg(name, value);
        }
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("TEXTDOMAINDIR", KESTRIN_BUILD_LOCALEDIR);
        SCOPED_TRACE(shown.toStdString());
        for (const char* program : {KESTRIN_PATH, KESTRIN_CLI_PATH}) {
            QProcess process;
            process.setProcessEnvironment(environment);
            process.start(program, {"--help"});
            ASSERT_TRUE(process.waitForFinished(30000));
            const QString first =
                QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0);
            EXPECT_EQ(first.startsWith("Использование: "), c.russian)
                << program << ": " << first.toStdString();
            EXPECT_EQ(first.startsWith("Usage: "), !c.russian)
                << program << ": " << first.toStdString();
        }
    }
}

}  // namespace
}  // namespace kestrin

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("kestrin");
    ::testing::InitGoogleTest(&argc, argv);
    if (!kestrin::InstallTranslations(app)) {
        std::fprintf(stderr, "no Russian translation for LANG=%s\n", std::getenv("LANG"));
        return 1;
    }
    return RUN_ALL_TESTS();
}
