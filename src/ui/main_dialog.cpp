#include "ui/main_dialog.h"

#include "dialogkit/dialog_template.h"
#include "dialogkit/qt_code_page.h"
#include "dialogkit/qt_file_chooser.h"
#include "dialogkit/queued_notifier.h"
#include "dialogkit/resource_table.h"
#include "dialogkit/translation.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"
#include "filecoding/file_list.h"
#include "ui/about_box.h"
#include "ui/checksum_dialog.h"
#include "ui/dialog_texts.h"
#include "ui/progress_dialog.h"
#include "ui/resource.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

namespace kestrin {

namespace {

// The input limit of the password field; the 6..32 rule is the commands' own.
constexpr int kPasswordFieldLimit = 35;

// A run that lasts longer than this gets its progress window; shorter ones end unseen.
constexpr std::chrono::milliseconds kProgressDelay{300};
constexpr std::chrono::milliseconds kProgressInterval{100};

// A text of the program in the user's language.
QString FromView(std::string_view text) {
    return Translated(text);
}

// While it lives, the window takes no input from the user: no clicks, keys, shortcuts, menus
// or drops reach it or its controls. It still paints, and its close box still asks to close.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget& window) : m_window(window) {
        QApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override { QApplication::instance()->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd: {
                auto* widget = qobject_cast<QWidget*>(watched);
                return widget != nullptr && widget->window() == &m_window;
            }
            default:
                return false;
        }
    }

private:
    QWidget& m_window;
};

}  // namespace

CFileCoderDlg::CFileCoderDlg(std::unique_ptr<FileChooser> chooser, QWidget* parent)
    : CDialog(":/dialogs/idd_main.json", parent),
      m_hIcon(LoadResourceIcon(IDR_MAINICON)),
      m_chooser(std::move(chooser)),
      m_notifier(this) {
    if (!m_chooser)
        m_chooser = std::make_unique<QtFileChooser>(this);

    auto* password = qobject_cast<QLineEdit*>(FindControl(*this, IDC_PASSWORD));
    auto* passwordAgain = qobject_cast<QLineEdit*>(FindControl(*this, IDC_PASSWORD_AGAIN));
    for (QLineEdit* edit : {password, passwordAgain}) {
        if (edit != nullptr)
            edit->setValidator(new Cp1251Validator(edit));
    }

    auto route = [this](int id, void (CFileCoderDlg::*handler)()) {
        if (auto* button = qobject_cast<QPushButton*>(FindControl(*this, id)))
            connect(button, &QPushButton::clicked, this, handler);
    };
    route(IDC_ENCODE, &CFileCoderDlg::OnEncode);
    route(IDC_BROWSE, &CFileCoderDlg::OnBrowse);
    route(IDC_DECODE, &CFileCoderDlg::OnDecode);
    route(IDC_CHECKSUM, &CFileCoderDlg::OnChecksum);
    setAcceptDrops(true);
    for (int id : {IDC_FILE_NAMES, IDC_PASSWORD, IDC_PASSWORD_AGAIN}) {
        if (QWidget* field = FindControl(*this, id))
            field->installEventFilter(this);
    }
    // textChanged comes from typing and from a show-direction write alike, as EN_CHANGE does.
    if (auto* fileNames = qobject_cast<QLineEdit*>(FindControl(*this, IDC_FILE_NAMES)))
        connect(fileNames, &QLineEdit::textChanged, this, &CFileCoderDlg::OnChangeFileNames);
}

CFileCoderDlg::~CFileCoderDlg() = default;

void CFileCoderDlg::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_ENCODE, m_encodeButton);
    DDX_Control(dx, IDC_DECODE, m_decodeButton);
    DDX_Text(dx, IDC_PASSWORD, m_password, TextCoding::Cp1251);
    DDV_MaxChars(dx, m_password, kPasswordFieldLimit);
    DDX_Text(dx, IDC_FILE_NAMES, m_fileNames, TextCoding::Utf8);
    DDX_Text(dx, IDC_PASSWORD_AGAIN, m_passwordAgain, TextCoding::Cp1251);
}

bool CFileCoderDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // Window managers here give the program no window menu to add to, so the dialog offers
    // its entry in a menu of its own background.
    m_systemMenu = new QMenu(this);
    m_systemMenu->setObjectName("systemMenu");
    const QString aboutEntry = LoadResourceString(IDS_ABOUT_ENTRY);
    if (!aboutEntry.isEmpty()) {
        m_systemMenu->addSeparator();
        QAction* about = m_systemMenu->addAction(aboutEntry);
        about->setObjectName("aboutAction");
        connect(about, &QAction::triggered, this, [this] { OnSysCommand(IDM_ABOUT, 0); });
    }

    setWindowIcon(m_hIcon);

    // Files given at start take the place of the first choice.
    if (!m_startFiles.empty()) {
        TakeFilesFromOutside(m_startFiles);
        return false;
    }
    // Posted, not called: the chooser opens once the dialog is on screen.
    if (auto* browse = qobject_cast<QPushButton*>(FindControl(*this, IDC_BROWSE)))
        QMetaObject::invokeMethod(browse, &QPushButton::click, Qt::QueuedConnection);

    // True: the base gives the focus to the first tab stop, the file-names field.
    return true;
}

void CFileCoderDlg::contextMenuEvent(QContextMenuEvent* event) {
    if (m_systemMenu != nullptr && !m_systemMenu->isEmpty())
        m_systemMenu->popup(event->globalPos());
}

void CFileCoderDlg::OnSysCommand(unsigned id, std::intptr_t /*param*/) {
    if ((id & 0xFFF0) == IDM_ABOUT) {
        CAboutBox about(this);
        about.DoModal();
        return;
    }
    if ((id & 0xFFF0) == SC_CLOSE)
        close();
}

void CFileCoderDlg::OnEncode() {
    RunBatch(Command::Encode);
}

void CFileCoderDlg::OnDecode() {
    RunBatch(Command::Decode);
}

void CFileCoderDlg::RunBatch(Command command) {
    const CommandTexts& texts = TextsOf(command);
    UpdateData(true);
    if (m_fileNames.empty()) {
        m_notifier.warning(texts.emptyCaption, kNoFileNamesText);
        return;
    }
    if (const auto refusal = CheckPasswords(command, m_password, m_passwordAgain)) {
        RefusePassword(refusal->caption, refusal->text);
        return;
    }
    std::vector<BatchItem> items = PlanBatch(command, SplitFileList(m_fileNames));
    if (const std::optional<Question> question = QuestionFor(command, items)) {
        const QMessageBox::StandardButton answer = QtNotifier::Ask(
            this, question->caption, question->text, question->details,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Cancel)
            return;
        if (answer == QMessageBox::No)
            std::erase_if(items, [](const BatchItem& item) { return item.risk != Risk::None; });
    }
    switch (RunCoding(command, std::move(items))) {
        case RunEnd::Done:
            break;
        case RunEnd::Stopped:
            // The user stopped the batch: it did not complete, so there is no completion box
            // and the commands stay available for another try.
            return;
        case RunEnd::Closing:
            CDialog::OnCancel();
            return;
    }
    m_notifier.information(texts.doneCaption, texts.doneText);
    SetCommandsAvailable(false);
}

CFileCoderDlg::RunEnd CFileCoderDlg::RunCoding(Command command, std::vector<BatchItem> items) {
    m_closeRequested = false;
    QueuedNotifier notifier(this, m_notifier);
    QEventLoop loop;
    CodingRun run(command, std::move(items), m_password, notifier, [&loop] {
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    m_run = &run;

    CProgressDlg progress(command, this);
    connect(&progress, &CProgressDlg::StopAsked, this, [&run] { run.RequestStop(); });
    QElapsedTimer clock;
    clock.start();
    const auto update = [&] {
        const CodingRun::State state = run.Snapshot();
        const std::vector<BatchItem>& all = run.Items();
        const std::string& path =
            all.empty() ? std::string() : all[std::min(state.file, all.size() - 1)].path;
        progress.Update(state, path, static_cast<double>(clock.elapsed()) / 1000.0);
    };
    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, this, [&] {
        update();
        progress.show();
    });
    QTimer updateTimer;
    connect(&updateTimer, &QTimer::timeout, this, update);
    showTimer.start(kProgressDelay);
    updateTimer.start(kProgressInterval);

    const InputBlocker blocker(*this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    run.Start();
    loop.exec();
    QApplication::restoreOverrideCursor();
    m_run = nullptr;
    progress.hide();
    if (m_closeRequested)
        return RunEnd::Closing;
    return run.Stopped() ? RunEnd::Stopped : RunEnd::Done;
}

void CFileCoderDlg::OnCancel() {
    if (m_run == nullptr) {
        CDialog::OnCancel();
        return;
    }
    if (m_closeRequested)
        return;
    const QMessageBox::StandardButton answer =
        QtNotifier::Ask(this, FromView(kStopAndCloseCaption), FromView(kStopAndCloseText), {},
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    if (m_run == nullptr) {
        CDialog::OnCancel();
        return;
    }
    m_closeRequested = true;
    m_run->RequestStop();
}

void CFileCoderDlg::OnOK() {
    if (m_run == nullptr)
        CDialog::OnOK();
}

void CFileCoderDlg::RefusePassword(std::string_view caption, std::string_view text) {
    m_notifier.warning(caption, text);
    m_password.clear();
    m_passwordAgain.clear();
    UpdateData(false);
    FocusPassword();
}

void CFileCoderDlg::FocusPassword() {
    if (QWidget* password = FindControl(*this, IDC_PASSWORD))
        password->setFocus();
}

void CFileCoderDlg::SetCommandsAvailable(bool available) {
    for (QPushButton* button : {m_decodeButton, m_encodeButton}) {
        if (button == nullptr)
            continue;
        if (button->isEnabled() != available)
            button->setEnabled(available);
        button->repaint();
    }
}

void CFileCoderDlg::OnChangeFileNames() {
    SetCommandsAvailable(true);
}

void CFileCoderDlg::OnBrowse() {
    const std::optional<std::vector<std::string>> chosen = m_chooser->ChooseFiles();
    if (!chosen || chosen->empty())
        return;
    TakeFiles(*chosen);
}

void CFileCoderDlg::TakeFiles(const std::vector<std::string>& paths) {
    std::string list;
    for (const std::string& path : paths) {
        if (!list.empty())
            list += ';';
        list += path;
    }
    m_fileNames = list;
    UpdateData(false);
    SetCommandsAvailable(true);
    FocusPassword();
}

void CFileCoderDlg::SetStartFiles(const std::vector<std::string>& paths) {
    m_startFiles = paths;
}

// Files that come from elsewhere than the chooser are taken as a choice is: by their full
// paths, with the folder of the first one as the current directory, where copies go.
void CFileCoderDlg::TakeFilesFromOutside(const std::vector<std::string>& paths) {
    std::vector<std::string> absolute;
    for (const std::string& path : paths) {
        const QString name = QFile::decodeName(QByteArray::fromStdString(path));
        absolute.push_back(QFile::encodeName(QFileInfo(name).absoluteFilePath()).toStdString());
    }
    if (absolute.empty())
        return;
    (void)QDir::setCurrent(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(absolute.front()))).absolutePath());
    TakeFiles(absolute);
}

bool CFileCoderDlg::eventFilter(QObject* watched, QEvent* event) {
    // The fields would take a drop of files as text (their URLs); the dialog takes it instead.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->mimeData() != nullptr && drop->mimeData()->hasUrls()) {
            if (event->type() == QEvent::Drop)
                dropEvent(drop);
            else
                drop->acceptProposedAction();
            return true;
        }
    }
    return CDialog::eventFilter(watched, event);
}

void CFileCoderDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CFileCoderDlg::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (!url.isLocalFile()) {
            m_notifier.warning(kDropCaption,
                               (FromView(kDropRefusedText) + url.toDisplayString()).toStdString());
            return;
        }
        paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    }
    TakeFilesFromOutside(paths);
}

void CFileCoderDlg::OnChecksum() {
    UpdateData(true);
    if (m_fileNames.empty()) {
        m_notifier.warning(kChecksumCaption, kNoFileNamesText);
        return;
    }
    CChecksumDlg checksums(this, m_chooser.get());
    checksums.m_fileNames = m_fileNames;
    checksums.DoModal();
}

}  // namespace kestrin
