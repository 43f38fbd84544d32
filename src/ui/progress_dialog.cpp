/*
 * Turns a coding run's counters into the progress window's text and bar, and formats sizes and
 * remaining time. The constructor loads the window from its template, looks up its labels, bar and
 * Cancel button by name or id (each may be missing, so every use checks for null) and routes
 * Cancel to OnCancel. The owner passes each new State to Update. Once a stop is asked, through
 * Cancel or the run's stopRequested flag, m_stopping keeps the file label on the stopping text and
 * disables Cancel, while the bytes and the bar keep moving.
 */
#include "ui/progress_dialog.h"

#include "filecoding/file_coding.h"
#include "ui/dialog_texts.h"
#include "ui/qt_text.h"
#include "ui/resource.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace kestrin {

namespace {

// The bar counts in thousandths: a byte count can exceed what an int holds.
constexpr int kBarSteps = 1000;

}  // namespace

// The byte count is truncated to qint64 before formatting; a text with no blank is returned as Qt
// wrote it.
QString DataSize(double bytes) {
    // Qt writes the unit in Latin letters in every language; it comes after the last blank.
    QString size = QLocale().formattedDataSize(static_cast<qint64>(bytes));
    const qsizetype blank = size.lastIndexOf(' ');
    if (blank >= 0)
        size = size.left(blank + 1) + Translated(size.mid(blank + 1));
    return size;
}

QString TimeLeft(double seconds) {
    // Rounds to the nearest whole second and clamps negatives to zero: 3725.4 gives 3725, that is
    // 1 hour, 2 minutes and "05", written "1:02:05"; 59.6 rounds to 60 and gives "1:00".
    const auto total = static_cast<long long>(std::max(0.0, seconds) + 0.5);
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const QString secs = QString("%1").arg(total % 60, 2, 10, QChar('0'));
    if (hours > 0)
        return QString("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QChar('0')).arg(secs);
    return QString("%1:%2").arg(minutes).arg(secs);
}

CProgressDlg::CProgressDlg(Command command, QWidget* owner)
    : CDialog(":/dialogs/idd_progress.json", owner) {
    setWindowTitle(
        FromView(command == Command::Encode ? kEncodeProgressCaption : kDecodeProgressCaption));
    m_fileLabel = findChild<QLabel*>("fileLabel", Qt::FindDirectChildrenOnly);
    m_bytesLabel = findChild<QLabel*>("bytesLabel", Qt::FindDirectChildrenOnly);
    m_bar = qobject_cast<QProgressBar*>(FindControl(*this, IDC_PROGRESS_BAR));
    m_cancel = qobject_cast<QPushButton*>(FindControl(*this, IDCANCEL));
    if (m_bar != nullptr)
        m_bar->setRange(0, kBarSteps);
    if (m_cancel != nullptr)
        connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

CProgressDlg::~CProgressDlg() = default;

void CProgressDlg::DoDataExchange(DataExchange& /*dx*/) {}

// m_stopping makes repeated Cancel, Escape or close-box presses emit StopAsked only once.
void CProgressDlg::OnCancel() {
    if (m_stopping)
        return;
    ShowStopping();
    emit StopAsked();
}

void CProgressDlg::ShowStopping() {
    m_stopping = true;
    if (m_cancel != nullptr)
        m_cancel->setEnabled(false);
    if (m_fileLabel != nullptr)
        m_fileLabel->setText(FromView(kStoppingText));
}

void CProgressDlg::Update(const CodingRun::State& state, const std::string& path, double seconds) {
    // A stop asked elsewhere, seen through the run's state, switches the window to stopping as
    // Cancel would, but without emitting StopAsked.
    if (state.stopRequested && !m_stopping)
        ShowStopping();
    if (m_fileLabel != nullptr && !m_stopping) {
        const QString name =
            QFile::decodeName(QByteArray::fromStdString(std::string(NamePart(path))));
        // state.file counts from zero, so the first of 3 files reads 1 of 3; with no files the
        // number is 0. The text is shortened in the middle to the label's width, and the tooltip
        // carries the full path.
        const QString text = FromView(kProgressFileText)
                                 .arg(state.files == 0 ? 0 : state.file + 1)
                                 .arg(state.files)
                                 .arg(name);
        m_fileLabel->setText(
            m_fileLabel->fontMetrics().elidedText(text, Qt::ElideMiddle, m_fileLabel->width()));
        m_fileLabel->setToolTip(QFile::decodeName(QByteArray::fromStdString(path)));
    }
    if (m_bytesLabel != nullptr) {
        const double done = static_cast<double>(state.bytesDone);
        const double total = static_cast<double>(state.bytesTotal);
        // Percent truncates, so 999 of 1000 bytes shows 99. The time left assumes the average rate
        // so far: 30 MB done in 10 s of 90 MB gives 3 MB/s and 20 s, "0:20". With no time passed
        // or nothing done, the shorter text without rate is used.
        const int percent = total > 0 ? static_cast<int>(100 * done / total) : 0;
        const double rate = seconds > 0 ? done / seconds : 0;
        m_bytesLabel->setText(
            rate > 0
                ? FromView(kProgressRateText)
                      .arg(DataSize(done), DataSize(total))
                      .arg(percent)
                      .arg(DataSize(rate), TimeLeft((total - done) / rate))
                : FromView(kProgressBytesText).arg(DataSize(done), DataSize(total)).arg(percent));
    }
    if (m_bar != nullptr) {
        // With no byte total the bar counts files instead: file index 2 of 4 gives 500 of 1000.
        m_bar->setValue(
            state.bytesTotal == 0
                ? (state.files == 0 ? 0 : static_cast<int>(kBarSteps * state.file / state.files))
                : static_cast<int>(kBarSteps * static_cast<double>(state.bytesDone) /
                                   static_cast<double>(state.bytesTotal)));
    }
}

}  // namespace kestrin
