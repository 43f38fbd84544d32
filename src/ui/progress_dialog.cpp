#include "ui/progress_dialog.h"

#include "dialogkit/translation.h"
#include "filecoding/file_coding.h"
#include "ui/dialog_texts.h"
#include "ui/resource.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace kestrin {

namespace {

// The bar counts in thousandths: a byte count can exceed what an int holds.
constexpr int kBarSteps = 1000;

// A text of the program in the user's language.
QString FromView(std::string_view text) {
    return Translated(text);
}

}  // namespace

QString Megabytes(double bytes) {
    return FromView(kMegabytesText).arg(bytes / 1e6, 0, 'f', 1);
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
    if (state.stopRequested && !m_stopping)
        ShowStopping();
    if (m_fileLabel != nullptr && !m_stopping) {
        const QString name =
            QFile::decodeName(QByteArray::fromStdString(std::string(NamePart(path))));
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
        m_bytesLabel->setText(
            seconds > 0 && done > 0
                ? FromView(kProgressRateText)
                      .arg(Megabytes(done), Megabytes(total), Megabytes(done / seconds))
                : FromView(kProgressBytesText).arg(Megabytes(done), Megabytes(total)));
    }
    if (m_bar != nullptr) {
        m_bar->setValue(
            state.bytesTotal == 0
                ? (state.files == 0 ? 0 : static_cast<int>(kBarSteps * state.file / state.files))
                : static_cast<int>(kBarSteps * static_cast<double>(state.bytesDone) /
                                   static_cast<double>(state.bytesTotal)));
    }
}

}  // namespace kestrin
