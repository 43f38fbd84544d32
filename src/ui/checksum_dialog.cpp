#include "ui/checksum_dialog.h"

#include "checksum/checksum_lines.h"
#include "dialogkit/qt_file_chooser.h"
#include "dialogkit/qt_notifier.h"
#include "dialogkit/translation.h"
#include "filecoding/file_list.h"
#include "ui/dialog_texts.h"
#include "ui/resource.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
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
#include <system_error>

namespace kestrin {

namespace {

// Column widths in pixels, not dialog units: the file names' and the least for the checksums.
constexpr int kFileNameWidth = 200;
constexpr int kChecksumWidth = 450;
// The bar counts in thousandths of the bytes to hash.
constexpr int kBarSteps = 1000;
constexpr std::chrono::milliseconds kProgressInterval{100};

// A text of the program in the user's language.
QString FromView(std::string_view text) {
    return Translated(text);
}

QString FileName(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}

// The widest checksum text in `metrics`: eight groups of its widest hex digit.
int ChecksumTextWidth(const QFontMetrics& metrics) {
    QChar widest = '0';
    for (const QChar c : QString("0123456789ABCDEF")) {
        if (metrics.horizontalAdvance(c) > metrics.horizontalAdvance(widest))
            widest = c;
    }
    const QString group(8, widest);
    return metrics.horizontalAdvance(QStringList(8, group).join(' '));
}

}  // namespace

CChecksumDlg::CChecksumDlg(QWidget* owner, FileChooser* chooser)
    : CDialog(":/dialogs/idd_checksums.json", owner), m_chooser(chooser) {
    if (m_chooser == nullptr) {
        m_ownChooser = std::make_unique<QtFileChooser>(this);
        m_chooser = m_ownChooser.get();
    }
    m_progress = qobject_cast<QProgressBar*>(FindControl(*this, IDC_CHECKSUM_PROGRESS));
    m_stop = qobject_cast<QPushButton*>(FindControl(*this, IDC_STOP));
    m_save = qobject_cast<QPushButton*>(FindControl(*this, IDC_SAVE));
    if (m_progress != nullptr) {
        m_progress->setRange(0, kBarSteps);
        m_progress->setTextVisible(true);
    }
    if (m_stop != nullptr) {
        m_stop->setAutoDefault(false);
        connect(m_stop, &QPushButton::clicked, this, [this] {
            if (m_watch)
                m_watch->stop = true;
            m_stop->setEnabled(false);
        });
    }
    if (m_save != nullptr) {
        m_save->setAutoDefault(false);
        connect(m_save, &QPushButton::clicked, this, &CChecksumDlg::OnSave);
    }
    m_progressTimer = new QTimer(this);
    connect(m_progressTimer, &QTimer::timeout, this, &CChecksumDlg::ShowProgress);
}

CChecksumDlg::~CChecksumDlg() {
    StopFill();
}

void CChecksumDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_CHECKSUM_LIST, m_list);
}

bool CChecksumDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_list == nullptr)
        return true;
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({FromView(kFileNameColumnText), FromView(kChecksumColumnText)});
    m_list->setTextElideMode(Qt::ElideMiddle);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    FitColumns();

    m_menu = new QMenu(this);
    m_menu->setObjectName("checksumMenu");
    QAction* copy = m_menu->addAction(FromView(kCopyActionText));
    copy->setObjectName("copyAction");
    // Shown in the menu; the list's own shortcut below does the work.
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] { OnCopy(true); });
    QAction* copyAll = m_menu->addAction(FromView(kCopyAllActionText));
    copyAll->setObjectName("copyAllAction");
    connect(copyAll, &QAction::triggered, this, [this] { OnCopy(false); });
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this, copy](const QPoint& at) {
        copy->setEnabled(!m_list->selectedItems().isEmpty());
        m_menu->popup(m_list->viewport()->mapToGlobal(at));
    });
    auto* copyKey = new QShortcut(QKeySequence::Copy, m_list);
    copyKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(copyKey, &QShortcut::activated, this, [this] { OnCopy(true); });

    FillList();
    return true;
}

// The checksum column takes the whole text in the list's font, 450 pixels at least; the window
// opens wide enough for both columns, as far as the screen allows.
void CChecksumDlg::FitColumns() {
    const int margin = 2 * (m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int checksumWidth =
        std::max(kChecksumWidth, ChecksumTextWidth(m_list->fontMetrics()) + 2 * margin);
    m_list->setColumnWidth(0, kFileNameWidth);
    m_list->setColumnWidth(1, checksumWidth);
    const int needed = kFileNameWidth + checksumWidth + 2 * m_list->frameWidth() +
                       m_list->verticalScrollBar()->sizeHint().width();
    int grow = needed - m_list->width();
    if (const QScreen* screen = this->screen())
        grow = std::min(grow, screen->availableGeometry().width() - frameGeometry().width());
    if (grow > 0)
        resize(width() + grow, height());
}

void CChecksumDlg::FillList() {
    if (m_list == nullptr)
        return;
    StopFill();
    m_list->clear();
    m_rows.clear();
    m_paths = SplitFileList(m_fileNames);
    m_results.assign(m_paths.size(), std::nullopt);
    m_shown = 0;
    m_totalBytes = 0;
    for (const std::string& path : m_paths) {
        std::error_code error;
        const uintmax_t size = std::filesystem::file_size(path, error);
        if (!error)
            m_totalBytes += size;
    }
    m_watch = std::make_unique<Watch>();
    m_filling = true;
    const unsigned generation = ++m_generation;
    if (m_progress != nullptr)
        m_progress->show();
    if (m_stop != nullptr) {
        m_stop->show();
        m_stop->setEnabled(true);
    }
    if (m_save != nullptr)
        m_save->setEnabled(false);
    ShowProgress();
    m_progressTimer->start(kProgressInterval);
    m_worker = std::jthread([this, generation, paths = m_paths, watch = m_watch.get()] {
        const ChecksumReady ready = [this, generation](std::size_t index,
                                                       const FileChecksum& checksum) {
            QMetaObject::invokeMethod(
                this, [this, generation, index, checksum] { OnReady(generation, index, checksum); },
                Qt::QueuedConnection);
        };
        (void)HashFiles(paths, watch, ready);
        QMetaObject::invokeMethod(
            this, [this, generation] { OnFillDone(generation); }, Qt::QueuedConnection);
    });
}

// Rows go in in list order: a result waits until every path before it has had its turn.
void CChecksumDlg::OnReady(unsigned generation, std::size_t index, const FileChecksum& checksum) {
    if (generation != m_generation || index >= m_results.size())
        return;
    m_results[index] = checksum;
    for (; m_shown < m_results.size() && m_results[m_shown]; ++m_shown) {
        const FileChecksum& result = *m_results[m_shown];
        if (result.result != 0)
            continue;
        const std::string& path = m_paths[m_shown];
        auto* item = new QTreeWidgetItem(
            QStringList{FileName(path), QString::fromStdString(ChecksumText(result.digest))});
        item->setToolTip(0, FileName(path));
        m_list->addTopLevelItem(item);
        m_rows.push_back({path, result.digest});
    }
    ShowProgress();
}

void CChecksumDlg::OnFillDone(unsigned generation) {
    if (generation != m_generation)
        return;
    if (m_worker.joinable())
        m_worker.join();
    m_filling = false;
    m_progressTimer->stop();
    if (m_progress != nullptr)
        m_progress->hide();
    if (m_stop != nullptr)
        m_stop->hide();
    if (m_save != nullptr)
        m_save->setEnabled(true);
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

void CChecksumDlg::ShowProgress() {
    if (m_progress == nullptr || !m_watch)
        return;
    const double done = static_cast<double>(std::min(m_totalBytes, uint64_t{m_watch->done}));
    m_progress->setValue(
        m_totalBytes == 0 ? 0
                          : static_cast<int>(kBarSteps * done / static_cast<double>(m_totalBytes)));
    m_progress->setFormat(Translated(kChecksumProgressText, static_cast<long long>(m_paths.size()))
                              .arg(m_shown)
                              .arg(m_paths.size()));
}

std::string CChecksumDlg::ChecksumLines(bool selectedOnly) const {
    std::string lines;
    if (m_list == nullptr)
        return lines;
    for (int i = 0; i < m_list->topLevelItemCount() && static_cast<std::size_t>(i) < m_rows.size();
         ++i) {
        if (selectedOnly && !m_list->topLevelItem(i)->isSelected())
            continue;
        const Row& row = m_rows[static_cast<std::size_t>(i)];
        lines += ChecksumLine(row.digest, row.path, ChecksumForm::Compact);
        lines += '\n';
    }
    return lines;
}

void CChecksumDlg::OnCopy(bool selectedOnly) {
    const std::string lines = ChecksumLines(selectedOnly);
    if (!lines.empty())
        QApplication::clipboard()->setText(
            QString::fromUtf8(lines.data(), qsizetype(lines.size())));
}

void CChecksumDlg::OnSave() {
    const std::optional<std::string> path =
        m_chooser->ChooseSaveFile(std::string(kSuggestedListName));
    if (!path)
        return;
    const std::string lines = ChecksumLines(false);
    QSaveFile file(FileName(*path));
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(lines.data(), static_cast<qint64>(lines.size())) ==
                           static_cast<qint64>(lines.size()) &&
                       file.commit();
    if (!saved)
        QtNotifier::Show(this, QMessageBox::Warning, FromView(kSaveCaption),
                         FromView(kSaveFailedText) + FileName(*path));
}

void CChecksumDlg::OnOK() {
    StopFill();
    CDialog::OnOK();
}

void CChecksumDlg::OnCancel() {
    StopFill();
    CDialog::OnCancel();
}

}  // namespace kestrin
