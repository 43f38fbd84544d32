/*
 * A dialog that checksums a list of files on a worker thread, one row per file, and can save the
 * results as a checksum list, verify files against a list, or check one row against a pasted
 * checksum. StartFill runs HashFiles on a std::jthread; each finished file is queued to the GUI
 * thread as OnReady, which adds rows strictly in list order, and OnFillDone ends the fill. Each
 * StartFill and StopFill bumps a generation counter, so queued calls from an earlier worker are
 * dropped. m_rows matches the list's top-level items index for index; the copy, save and compare
 * actions read digests from it.
 */
#include "ui/checksum_dialog.h"

#include "checksum/checksum_lines.h"
#include "dialogkit/qt_file_chooser.h"
#include "dialogkit/qt_notifier.h"
#include "filecoding/file_list.h"
#include "ui/dialog_texts.h"
#include "ui/failure_texts.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/resource.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace kestrin {

namespace {

// Column widths in pixels, not dialog units: the least for the file names and the checksums.
constexpr int kFileNameWidth = 200;
// The least width of the checksum column; FitColumns widens it when the measured text needs more.
constexpr int kChecksumWidth = 450;
// The bar counts in thousandths of the bytes to hash.
constexpr int kBarSteps = 1000;
// ShowProgress runs on this period while a fill lasts, so the bar and time left move even when no
// file finishes.
constexpr std::chrono::milliseconds kProgressInterval{100};

// The widest checksum text in `metrics`: eight groups of its widest hex digit.
int ChecksumTextWidth(const QFontMetrics& metrics) {
    // The digit with the largest advance bounds the width of any checksum in a proportional font.
    QChar widest = '0';
    for (const QChar c : QString("0123456789ABCDEF")) {
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    }
    const QString group(8, widest);
    // Eight groups of eight joined by single spaces: with the widest digit 8 pixels and a space 4,
    // that is 64 * 8 + 7 * 4 = 540 pixels.
    return metrics.horizontalAdvance(QStringList(8, group).join(' '));
}

// A path as a tooltip: rich text, so that it wraps, with a break allowed after each "/".
QString WrappingTip(const QString& path) {
    QString tip = path.toHtmlEscaped();
    // A zero-width space after each slash gives the layout a place to break; without it a long
    // path has none and stays on one line.
    tip.replace('/', QStringLiteral("/\u200B"));
    return QStringLiteral("<p>") + tip + QStringLiteral("</p>");
}

// A checksum as the user may paste it: a whole line of any form the program writes, or the
// checksum alone (the checksum text, or 64 hex digits); read in `order`.
std::optional<Digest> PastedDigest(const QString& text, DigestOrder order) {
    // Trimmed first, so a trailing newline or spaces from the clipboard do not make the parse
    // fail.
    const std::string line = text.trimmed().toStdString();
    if (auto listed = ParseChecksumLine(line, order))
        return listed->digest;
    // A checksum alone is parsed as a line with the path "-", so the same parsing rules apply to
    // it.
    if (auto alone = ParseChecksumLine(line + "  -", order))
        return alone->digest;
    return std::nullopt;
}

}  // namespace

CChecksumDlg::CChecksumDlg(QWidget* owner, FileChooser* chooser)
    : CDialog(":/dialogs/idd_checksums.json", owner), m_chooser(chooser) {
    // Without a chooser from the caller, the dialog owns a QtFileChooser for its own lifetime.
    if (m_chooser == nullptr) {
        m_ownChooser = std::make_unique<QtFileChooser>(this);
        m_chooser = m_ownChooser.get();
    }
    // A control that is missing or of another type leaves its member null; each use checks.
    m_progress = qobject_cast<QProgressBar*>(FindControl(*this, IDC_CHECKSUM_PROGRESS));
    m_stop = qobject_cast<QPushButton*>(FindControl(*this, IDC_STOP));
    m_save = qobject_cast<QPushButton*>(FindControl(*this, IDC_SAVE));
    m_verify = qobject_cast<QPushButton*>(FindControl(*this, IDC_VERIFY));
    m_status = qobject_cast<QLabel*>(FindControl(*this, IDC_CHECKSUM_STATUS));
    if (m_progress != nullptr) {
        m_progress->setRange(0, kBarSteps);
        m_progress->setTextVisible(true);
    }
    if (m_status != nullptr)
        m_status->hide();
    if (m_stop != nullptr) {
        // Auto-default is turned off so that Enter does not press Stop, Save or Verify.
        m_stop->setAutoDefault(false);
        connect(m_stop, &QPushButton::clicked, this, [this] {
            // Only sets the flag the worker checks between chunks; the fill ends when the worker
            // returns and OnFillDone runs. Disabling the button keeps it from being pressed twice.
            if (m_watch)
                m_watch->stop = true;
            m_stop->setEnabled(false);
        });
    }
    if (m_save != nullptr) {
        m_save->setAutoDefault(false);
        connect(m_save, &QPushButton::clicked, this, &CChecksumDlg::OnSave);
    }
    if (m_verify != nullptr) {
        m_verify->setAutoDefault(false);
        auto* verifyMenu = new QMenu(m_verify);
        verifyMenu->setObjectName("verifyMenu");
        QAction* list = verifyMenu->addAction(FromView(kVerifyListActionText));
        list->setObjectName("verifyListAction");
        connect(list, &QAction::triggered, this, &CChecksumDlg::OnVerifyList);
        QAction* pasted = verifyMenu->addAction(FromView(kVerifyPastedActionText));
        pasted->setObjectName("verifyPastedAction");
        connect(pasted, &QAction::triggered, this, &CChecksumDlg::OnComparePasted);
        // Comparing a pasted checksum needs a current row, checked each time the menu opens.
        connect(verifyMenu, &QMenu::aboutToShow, this, [this, pasted] {
            pasted->setEnabled(m_list != nullptr && m_list->currentItem() != nullptr);
        });
        m_verify->setMenu(verifyMenu);
    }
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &CChecksumDlg::ShowProgress);
}

CChecksumDlg::~CChecksumDlg() {
    // The worker captures `this`; it must be stopped and joined before the members it uses are
    // destroyed.
    StopFill();
}

void CChecksumDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_CHECKSUM_LIST, m_list);
}

bool CChecksumDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_list == nullptr)
        return true;
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {FromView(kFileNameColumnText), FromView(kChecksumColumnText), FromView(kStatusHeading)});
    // The status column stays hidden until a verify or a compare sets a mark.
    m_list->setColumnHidden(2, true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setRootIsDecorated(false);
    FitColumns();

    m_menu = new QMenu(this);
    m_menu->setObjectName("checksumMenu");
    QAction* copy = m_menu->addAction(FromView(kCopyActionText));
    copy->setObjectName("copyAction");
    // Shown in the menu; the list's own shortcut below does the work.
    copy->setShortcut(QKeySequence::Copy);
    // Limits the action's own key to the menu, so it does not overlap the list's shortcut.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { OnCopy(true); });
    QAction* copyChecksum = m_menu->addAction(FromView(kCopyChecksumActionText));
    copyChecksum->setObjectName("copyChecksumAction");
    connect(copyChecksum, &QAction::triggered, this, &CChecksumDlg::OnCopyChecksum);
    QAction* copyAll = m_menu->addAction(FromView(kCopyAllActionText));
    copyAll->setObjectName("copyAllAction");
    connect(copyAll, &QAction::triggered, this, [this] { OnCopy(false); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this,
            [this, copy, copyChecksum](const QPoint& at) {
                // Copy and Copy Checksum need a selection; Copy All is always enabled.
                const bool selected = !m_list->selectedItems().isEmpty();
                copy->setEnabled(selected);
                copyChecksum->setEnabled(selected);
                m_menu->popup(m_list->viewport()->mapToGlobal(at));
            });
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_list);
    // Works while the list or its viewport has focus.
    copyKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKey, &QShortcut::activated, this, [this] { OnCopy(true); });

    // The first fill starts only once the columns exist.
    FillList();
    return true;
}

// The checksum column takes the whole text in the list's font, 450 pixels at least, and the
// File Name column the rest of the list's width, 200 pixels at least; the window opens wide
// enough for both, as far as the screen allows.
void CChecksumDlg::FitColumns() {
    // Room for the focus frame on both sides of a cell.
    const int margin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    // With a measured text of 430 and a margin of 6, 442 is raised to the floor of 450.
    const int checksumWidth =
        std::max(kChecksumWidth, ChecksumTextWidth(m_list->fontMetrics()) + 2 * margin);
    QHeaderView* header = m_list->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_list->setColumnWidth(0, kFileNameWidth);
    m_list->setColumnWidth(1, checksumWidth);
    // The viewport's resizes reach eventFilter, which calls StretchNames.
    m_list->viewport()->installEventFilter(this);
    GrowForColumns();
}

// Widens the window, as far as the screen allows, until every shown column has room with the
// File Name column at its least.
void CChecksumDlg::GrowForColumns() {
    int needed = kFileNameWidth + m_list->columnWidth(1) + 2 * m_list->frameWidth() +
                 m_list->verticalScrollBar()->sizeHint().width();
    if (!m_list->isColumnHidden(2))
        needed += std::max(m_list->columnWidth(2), m_list->header()->sectionSizeHint(2));
    int grow = needed - m_list->width();
    // Growth is capped at the screen room left beside the window, and a width of zero or less
    // leaves it as it is, so this never shrinks the window.
    if (const QScreen* screen = this->screen())
        grow = std::min(grow, screen->availableGeometry().width() - frameGeometry().width());
    if (grow > 0)
        resize(width() + grow, height());
}

// The File Name column takes what the list's width leaves, never less than its least.
void CChecksumDlg::StretchNames() {
    // A viewport of 800 with the checksum column at 450 and no status column leaves 350 for names;
    // a viewport of 600 leaves 150, raised to 200, and the list then scrolls sideways.
    int rest = m_list->viewport()->width() - m_list->columnWidth(1);
    if (!m_list->isColumnHidden(2))
        rest -= m_list->columnWidth(2);
    m_list->setColumnWidth(0, std::max(kFileNameWidth, rest));
}

bool CChecksumDlg::eventFilter(QObject* watched, QEvent* event) {
    if (m_list != nullptr && watched == m_list->viewport() && event->type() == QEvent::Resize)
        StretchNames();
    return CDialog::eventFilter(watched, event);
}

void CChecksumDlg::FillList() {
    if (m_list == nullptr)
        return;
    // A plain fill clears what a verify left, so no stale list name or improper count reaches a
    // later status.
    m_listName.clear();
    m_improper = 0;
    std::vector<std::string> paths = SplitFileList(m_fileNames);
    // No expected digests, so this fill is not a verify.
    StartFill(std::move(paths), {});
}

void CChecksumDlg::StartFill(std::vector<std::string> paths,
                             std::vector<std::optional<Digest>> expected) {
    // The old worker is stopped and joined before the members it reads are replaced.
    StopFill();
    m_list->clear();
    m_rows.clear();
    m_paths = std::move(paths);
    // A verify exactly when expected digests are given; they match m_paths index for index.
    m_verifying = !expected.empty();
    m_expected = std::move(expected);
    m_list->setColumnHidden(2, !m_verifying);
    if (m_verifying)
        GrowForColumns();
    StretchNames();
    // One slot per path, filled when that path's result arrives.
    m_results.assign(m_paths.size(), std::nullopt);
    m_shown = 0;
    m_totalBytes = 0;
    m_stopped = false;
    for (const std::string& path : m_paths) {
        std::error_code error;
        // Sizes serve only the bar; a file that cannot be sized adds nothing, so the bytes done
        // can pass the total, which ShowProgress clamps.
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error)
            m_totalBytes += size;
    }
    // A fresh flag and counter for each fill; the worker holds a raw pointer, valid because the
    // old worker was joined before this replaces it.
    m_watch = std::make_unique<WorkerProgress>();
    m_filling = true;
    m_clock.start();
    const unsigned generation = ++m_generation;
    if (m_status != nullptr)
        m_status->hide();
    if (m_progress != nullptr)
        m_progress->show();
    if (m_stop != nullptr) {
        m_stop->show();
        m_stop->setEnabled(true);
    }
    // Disabled while filling, so neither acts on a half-filled list or starts a second fill.
    for (QPushButton* button : {m_save, m_verify}) {
        if (button != nullptr)
            button->setEnabled(false);
    }
    ShowProgress();
    m_progressTimer->start(kProgressInterval);
    // The worker works on its own copy of the paths, never on m_paths, which the GUI thread
    // replaces.
    m_worker = std::jthread([this, generation, paths = m_paths, watch = m_watch.get()] {
        const ChecksumReady ready = [this, generation, watch](std::size_t index,
                                                              const FileChecksum& done) {
            // A path whose turn came only after Cancel was not reached, whether or not it
            // could have been opened.
            FileChecksum checksum = done;
            if (checksum.result != 0 && watch->stop)
                checksum.why.stopped = true;
            // Queued onto the dialog's thread, so the worker never touches widgets or dialog state
            // directly.
            QMetaObject::invokeMethod(
                this, [this, generation, index, checksum] { OnReady(generation, index, checksum); },
                Qt::QueuedConnection);
        };
        (void)HashFiles(paths, watch, ready);
        // Posted after every OnReady from this worker, so OnFillDone runs after all of its
        // results.
        QMetaObject::invokeMethod(
            this, [this, generation] { OnFillDone(generation); }, Qt::QueuedConnection);
    });
}

// Rows go in in list order: a result waits until every path before it has had its turn.
void CChecksumDlg::OnReady(unsigned generation, std::size_t index, const FileChecksum& checksum) {
    // Drops results from an earlier fill and indexes out of range.
    if (generation != m_generation || index >= m_results.size())
        return;
    m_results[index] = checksum;
    // If results arrive for 2 and then 0, nothing shows after 2 because slot 0 is empty; after 0,
    // row 0 is added and the loop stops at empty slot 1, leaving m_shown at 1.
    for (; m_shown < m_results.size() && m_results[m_shown]; ++m_shown)
        AddRow(m_shown, *m_results[m_shown]);
    ShowProgress();
}

// A path that could not be opened or read stays out, except in a verify, where it is missing
// (or, opened, failed); a path the stop kept from its turn gets a row that says so.
void CChecksumDlg::AddRow(std::size_t index, const FileChecksum& checksum) {
    const std::string& path = m_paths[index];
    Row row{path, std::nullopt, Mark::None};
    QString shown;
    if (checksum.result == 0) {
        row.digest = checksum.digest;
        shown = QString::fromStdString(ChecksumText(checksum.digest));
    } else if (checksum.why.stopped) {
        row.mark = Mark::Stopped;
        shown = FromView(kNotChecksummedText);
    } else if (!m_verifying) {
        // In a plain fill an unreadable file gets no row; it is left out of both the list and
        // m_rows, so they stay aligned.
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{FileName(path), shown});
    item->setToolTip(0, WrappingTip(FileName(path)));
    m_list->addTopLevelItem(item);
    m_rows.push_back(row);
    if (!m_verifying || row.mark == Mark::Stopped)
        return;
    const std::optional<Digest>& expected = m_expected[index];
    // Without a digest: Failed if the file was opened, Missing if not. With a digest: Ok only when
    // an expected digest exists and equals it, otherwise Failed.
    const Mark mark = !row.digest ? (checksum.why.opened ? Mark::Failed : Mark::Missing)
                      : (expected && *row.digest == *expected) ? Mark::Ok
                                                               : Mark::Failed;
    // The row just pushed, which matches the item just added.
    SetMark(item, m_rows.back(), mark);
}

void CChecksumDlg::SetMark(QTreeWidgetItem* item, Row& row, Mark mark) {
    row.mark = mark;
    std::string_view text;
    switch (mark) {
        case Mark::Ok:
            text = kMarkOkText;
            break;
        case Mark::Failed:
            text = kMarkFailedText;
            break;
        case Mark::Missing:
            text = kMarkMissingText;
            break;
        case Mark::None:
        case Mark::Stopped:
            break;
    }
    item->setText(2, FromView(text));
    // The first mark reveals the column, as when a compare follows a plain fill, and widens the
    // window for it.
    if (m_list->isColumnHidden(2)) {
        m_list->setColumnHidden(2, false);
        GrowForColumns();
    }
    StretchNames();
}

void CChecksumDlg::OnFillDone(unsigned generation) {
    if (generation != m_generation)
        return;
    // The worker's last act was posting this call, so the join waits only for it to return.
    if (m_worker.joinable())
        m_worker.join();
    m_filling = false;
    // Remembered for the status below and for OnSave, which warns before saving a partial list.
    m_stopped = m_watch && m_watch->stop;
    m_progressTimer->stop();
    if (m_progress != nullptr)
        m_progress->hide();
    if (m_stop != nullptr)
        m_stop->hide();
    for (QPushButton* button : {m_save, m_verify}) {
        if (button != nullptr)
            button->setEnabled(true);
    }
    std::size_t ok = 0, failed = 0, missing = 0;
    for (const Row& row : m_rows) {
        ok += row.mark == Mark::Ok ? 1 : 0;
        failed += row.mark == Mark::Failed ? 1 : 0;
        missing += row.mark == Mark::Missing ? 1 : 0;
    }
    // A stop takes precedence over the verify summary; a plain fill that finished shows no status.
    if (m_stopped) {
        std::size_t checksummed = 0;
        for (const Row& row : m_rows)
            checksummed += row.digest ? 1 : 0;
        ShowStatus(
            Counted(kChecksumStoppedText, m_paths.size()).arg(checksummed).arg(m_paths.size()));
    } else if (m_verifying) {
        QString text = FromView(kVerifiedText)
                           .arg(QFileInfo(FileName(m_listName)).fileName())
                           .arg(ok)
                           .arg(failed)
                           .arg(missing);
        if (m_improper > 0)
            text += Counted(kImproperLinesText, m_improper).arg(m_improper);
        ShowStatus(text);
    }
}

void CChecksumDlg::ShowStatus(const QString& text) {
    if (m_status == nullptr)
        return;
    m_status->setText(text);
    // The tooltip holds the whole text in case the label clips it.
    m_status->setToolTip(text);
    m_status->show();
}

void CChecksumDlg::StopFill() {
    if (m_watch)
        m_watch->stop = true;
    if (m_worker.joinable())
        m_worker.join();
    // What the stopped fill still has in the queue is for a generation that has passed.
    ++m_generation;
    m_filling = false;
    if (m_progressTimer != nullptr)
        m_progressTimer->stop();
}

// Bytes across all files: the bar, the percent and, once some are done, the time left.
void CChecksumDlg::ShowProgress() {
    if (m_progress == nullptr || !m_watch)
        return;
    // Clamped to the total because files that could not be sized add nothing to it.
    const double done = static_cast<double>(std::min(m_totalBytes, uint64_t{m_watch->done}));
    const double total = static_cast<double>(m_totalBytes);
    // 30 MB done of 120 MB gives 250 steps, and 250 / 10 gives 25 percent; a total of zero shows
    // 0.
    const int steps = m_totalBytes == 0 ? 0 : static_cast<int>(kBarSteps * done / total);
    m_progress->setValue(steps);
    const int percent = steps / (kBarSteps / 100);
    const double seconds = static_cast<double>(m_clock.elapsed()) / 1000.0;
    // Time left appears only after a second and some bytes: the seconds so far times the bytes
    // left per byte done. At 25 percent after 4 seconds, 4 * 90 / 30 gives 12 seconds.
    if (done > 0 && seconds >= 1.0)
        m_progress->setFormat(Counted(kChecksumTimeLeftText, m_paths.size())
                                  .arg(m_shown)
                                  .arg(m_paths.size())
                                  .arg(percent)
                                  .arg(TimeLeft(seconds * (total - done) / done)));
    else
        m_progress->setFormat(Counted(kChecksumProgressText, m_paths.size())
                                  .arg(m_shown)
                                  .arg(m_paths.size())
                                  .arg(percent));
}

// Builds one compact line per row that has a digest, in list order. With a base folder, paths
// inside it are written relative to it; other paths are written as they are.
std::string CChecksumDlg::ChecksumLines(bool selectedOnly, const QString& base) const {
    std::string lines;
    if (m_list == nullptr)
        return lines;
    // The trailing slash keeps a base of /a/b from matching files under /a/bc.
    const QString prefix = base.isEmpty() ? QString() : QDir(base).absolutePath() + '/';
    for (int i = 0; i < m_list->topLevelItemCount() && static_cast<std::size_t>(i) < m_rows.size();
         ++i) {
        if (selectedOnly && !m_list->topLevelItem(i)->isSelected())
            continue;
        const Row& row = m_rows[static_cast<std::size_t>(i)];
        if (!row.digest)
            continue;
        std::string path = row.path;
        if (!prefix.isEmpty()) {
            const QString absolute = QDir::cleanPath(QFileInfo(FileName(path)).absoluteFilePath());
            if (absolute.startsWith(prefix))
                path = QFile::encodeName(absolute.mid(prefix.size())).toStdString();
        }
        lines += ChecksumLine(*row.digest, path, ChecksumForm::Compact);
        lines += '\n';
    }
    return lines;
}

void CChecksumDlg::OnCopy(bool selectedOnly) {
    const std::string lines = ChecksumLines(selectedOnly);
    // When no selected row has a digest, the clipboard is left as it was.
    if (!lines.empty())
        QApplication::clipboard()->setText(QString::fromStdString(lines));
}

// The checksum texts of the selected rows as the list shows them, one a line.
void CChecksumDlg::OnCopyChecksum() {
    QStringList texts;
    for (int i = 0; i < m_list->topLevelItemCount() && static_cast<std::size_t>(i) < m_rows.size();
         ++i) {
        const Row& row = m_rows[static_cast<std::size_t>(i)];
        if (m_list->topLevelItem(i)->isSelected() && row.digest)
            texts.push_back(QString::fromStdString(ChecksumText(*row.digest)));
    }
    if (!texts.isEmpty())
        QApplication::clipboard()->setText(texts.join('\n'));
}

void CChecksumDlg::OnSave() {
    // After a stopped fill the user must confirm saving a partial list; the default answer is No.
    if (m_stopped) {
        std::size_t notReached = 0;
        for (const Row& row : m_rows)
            notReached += row.mark == Mark::Stopped ? 1 : 0;
        if (QtNotifier::Ask(
                this, FromView(kSaveCaption), Counted(kSaveStoppedText, notReached).arg(notReached),
                {}, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
    }
    const std::optional<std::string> path =
        m_chooser->ChooseSaveFile(std::string(kSuggestedListName));
    if (!path)
        return;
    // Paths are written relative to the list's folder, the folder VerifyList resolves them
    // against.
    const std::string lines = ChecksumLines(false, QFileInfo(FileName(*path)).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed save leaves an existing file as it
    // was.
    QSaveFile file(FileName(*path));
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(lines.data(), static_cast<qint64>(lines.size())) ==
                           static_cast<qint64>(lines.size()) &&
                       file.commit();
    if (!saved)
        QtNotifier::Show(this, QMessageBox::Warning, FromView(kSaveCaption),
                         FromView(kSaveFailedText) + FileName(*path), file.errorString());
}

void CChecksumDlg::OnVerifyList() {
    if (const std::optional<std::string> list = m_chooser->ChooseOpenFile())
        VerifyList(*list);
}

// As `kestrin-cli checksum --check` run in the list's folder: every line read, blank lines
// and "#" comments passed over, other lines that are not checksum lines counted, the paths of
// the others opened relative to that folder.
void CChecksumDlg::VerifyList(const std::string& listPath) {
    if (m_list == nullptr)
        return;
    std::ifstream in(listPath, std::ios::binary);
    if (!in) {
        // Read at once, before later calls can change errno.
        const int error = errno;
        QtNotifier::Show(this, QMessageBox::Warning, FromView(kVerifyCaption),
                         FromView(kOpenFailedText) + FileName(listPath), SystemReason(error));
        return;
    }
    const QDir folder = QFileInfo(FileName(listPath)).absoluteDir();
    std::vector<std::string> paths;
    std::vector<std::optional<Digest>> expected;
    std::size_t improper = 0;
    for (std::string line; std::getline(in, line);) {
        if (IsSkippedListLine(line))
            continue;
        const std::optional<ListedChecksum> listed = ParseChecksumLine(line);
        if (!listed) {
            ++improper;
            continue;
        }
        const QString name = FileName(listed->path);
        // Relative paths resolve against the list's folder and absolute ones stay as they are,
        // converted to local file name bytes.
        paths.push_back(QFile::encodeName(QDir::isAbsolutePath(name) ? name : folder.filePath(name))
                            .toStdString());
        expected.push_back(listed->digest);
    }
    // A list with only blank, comment or improper lines starts nothing and keeps the current rows.
    if (paths.empty()) {
        QtNotifier::Show(this, QMessageBox::Warning, FromView(kVerifyCaption),
                         FromView(kNoChecksumLinesText) + FileName(listPath));
        return;
    }
    // Set only once the list is accepted, so a rejected list leaves the previous verify's data.
    m_listName = listPath;
    m_improper = improper;
    StartFill(std::move(paths), std::move(expected));
}

void CChecksumDlg::OnComparePasted() {
    // Works on the current item, not the whole selection.
    QTreeWidgetItem* item = m_list != nullptr ? m_list->currentItem() : nullptr;
    if (item == nullptr)
        return;
    QInputDialog input(this);
    input.setObjectName("pasteChecksumDialog");
    input.setWindowTitle(FromView(kVerifyCaption));
    input.setLabelText(FromView(kPasteChecksumText).arg(item->text(0)));
    // Prefilled with the clipboard text, where a copied checksum most likely is.
    input.setTextValue(QApplication::clipboard()->text());
    if (input.exec() != QDialog::Accepted)
        return;
    CompareSelected(input.textValue());
}

void CChecksumDlg::CompareSelected(const QString& text) {
    QTreeWidgetItem* item = m_list != nullptr ? m_list->currentItem() : nullptr;
    const int index = item != nullptr ? m_list->indexOfTopLevelItem(item) : -1;
    if (index < 0 || static_cast<std::size_t>(index) >= m_rows.size())
        return;
    Row& row = m_rows[static_cast<std::size_t>(index)];
    // Stopped, missing and failed-to-read rows have no digest; nothing is compared and no message
    // shows.
    if (!row.digest)
        return;
    // Read last byte first; the first-byte-first reading below only tells the user that the text
    // matches in the other byte order, and such a row is still marked Failed.
    const std::optional<Digest> pasted = PastedDigest(text, DigestOrder::LastByteFirst);
    if (!pasted) {
        QtNotifier::Show(this, QMessageBox::Warning, FromView(kVerifyCaption),
                         FromView(kNotAChecksumText) + text.trimmed());
        return;
    }
    const std::optional<Digest> reversed = PastedDigest(text, DigestOrder::FirstByteFirst);
    const bool match = *pasted == *row.digest;
    const bool otherOrder = !match && reversed && *reversed == *row.digest;
    // The mark is set before the message box opens.
    SetMark(item, row, match ? Mark::Ok : Mark::Failed);
    QtNotifier::Show(this, match ? QMessageBox::Information : QMessageBox::Warning,
                     FromView(kVerifyCaption),
                     FromView(match        ? kMatchText
                              : otherOrder ? kOtherOrderText
                                           : kNoMatchText) +
                         FileName(row.path));
}

void CChecksumDlg::OnOK() {
    // The worker is stopped and joined, and its queued results made stale, before the dialog
    // closes.
    StopFill();
    CDialog::OnOK();
}

void CChecksumDlg::OnCancel() {
    StopFill();
    CDialog::OnCancel();
}

}  // namespace kestrin
