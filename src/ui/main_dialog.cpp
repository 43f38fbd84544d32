/*
 * Runs the program's main dialog. File names come from the chooser, the command line or a drop,
 * are refused if they hold ';', and are joined into the file-names field. Encode and Decode check
 * the passwords, plan a batch, ask about files at risk, then run it in RunCoding, whose local
 * event loop keeps painting while the dialog's input is blocked and m_run lets the close box stop
 * it; ReportBatch then says what was done. The password fields get a show/hide toggle, a warning
 * for characters code page 1251 lacks, and filters that keep a shown password off the clipboard.
 */
#include "ui/main_dialog.h"

#include "dialogkit/dialog_template.h"
#include "dialogkit/qt_code_page.h"
#include "dialogkit/qt_file_chooser.h"
#include "dialogkit/queued_notifier.h"
#include "dialogkit/resource_table.h"
#include "filecoding/coding_batch.h"
#include "filecoding/commands.h"
#include "filecoding/file_coding.h"
#include "filecoding/file_list.h"
#include "platform/process.h"
#include "ui/about_box.h"
#include "ui/checksum_dialog.h"
#include "ui/dialog_texts.h"
#include "ui/progress_dialog.h"
#include "ui/qt_text.h"
#include "ui/resource.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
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
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolTip>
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

// The show/hide toggle's picture: an eye, struck through while the password is hidden.
QIcon EyeIcon(const QPalette& palette, bool struck) {
    // Drawn in the palette's text colour, so it follows the field's colours: an outlined eye, a
    // filled pupil, and for a hidden password a diagonal stroke.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette.color(QPalette::Text), 1.5));
    painter.drawEllipse(QRectF(1.5, 4.5, 13, 7));
    painter.setBrush(palette.color(QPalette::Text));
    painter.drawEllipse(QRectF(6, 6, 4, 4));
    if (struck)
        painter.drawLine(QPointF(2, 14), QPointF(14, 2));
    painter.end();
    return QIcon(pixmap);
}

// How many characters of `text` code page 1251 lacks.
int Unmapped(const QString& text) {
    int count = 0;
    for (const QChar c : text) {
        if (!FitsCp1251(QString(c)))
            ++count;
    }
    return count;
}

// While it lives, the window takes no input from the user: no clicks, keys, shortcuts, menus
// or drops reach it or its controls. It still paints, and its close box still asks to close.
class InputBlocker : public QObject {
public:
    // Filters the whole application, since input goes to the control under the mouse or with focus
    // rather than to the window itself; input returns when the blocker is destroyed.
    explicit InputBlocker(QWidget& window) : m_window(window) {
        QApplication::instance()->installEventFilter(this);
    }
    ~InputBlocker() override { QApplication::instance()->removeEventFilter(this); }
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

protected:
    // Swallows the listed events only for widgets whose top-level window is the blocked one; other
    // windows, and events such as paint or close, pass unchanged.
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

// A null chooser is replaced by a QtFileChooser, so m_chooser is never null afterwards. Controls
// are found by ID; one that is missing or of another type is simply left unconnected.
CFileCoderDlg::CFileCoderDlg(std::unique_ptr<FileChooser> chooser, QWidget* parent)
    : CDialog(":/dialogs/idd_main.json", parent),
      m_hIcon(LoadResourceIcon(IDR_MAINICON)),
      m_chooser(std::move(chooser)),
      m_notifier(this) {
    if (!m_chooser)
        m_chooser = std::make_unique<QtFileChooser>(this);

    for (const int id : {IDC_PASSWORD, IDC_PASSWORD_AGAIN}) {
        if (auto* edit = qobject_cast<QLineEdit*>(FindControl(*this, id)))
            SetUpPasswordField(edit);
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

CFileCoderDlg::~CFileCoderDlg() {
    // The passwords live as long as the dialog; their storage goes back wiped.
    Wipe(m_password);
    Wipe(m_passwordAgain);
}

// Passwords move as code page 1251 bytes and file names as UTF-8, in the direction UpdateData
// asks; the password is checked against kPasswordFieldLimit.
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

    // F1 opens the About box, the program's only help; Shift+F10 and the Menu key open the
    // background menu where its entry is.
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, [this] { OnSysCommand(IDM_ABOUT, 0); });
    for (const QKeySequence& key :
         {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)}) {
        auto* menuKey = new QShortcut(key, this);
        connect(menuKey, &QShortcut::activated, this, [this] {
            if (m_systemMenu != nullptr && !m_systemMenu->isEmpty()) {
                QWidget* focus = focusWidget() != nullptr ? focusWidget() : this;
                m_systemMenu->popup(focus->mapToGlobal(QPoint(0, focus->height())));
            }
        });
    }

    // Files given at start take the place of the first choice.
    if (!m_startFiles.empty()) {
        // Sifted with later set, so the warning about refused names is posted and shows over the
        // visible dialog. Returning false keeps the focus where TakeFiles put it, on the password
        // field, and the chooser is not opened even when every start file was refused.
        const std::vector<std::string> taken = RefuseSemicolonNames(m_startFiles, true);
        if (!taken.empty())
            TakeFilesFromOutside(taken);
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
    // The low four bits of the id are ignored in both comparisons; an id matching neither command
    // does nothing.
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

// Each check ends the command with one notice, in this order: an empty list, a password character
// outside 1251, then CheckPasswords's rules; only after them is the batch planned and the question
// asked.
void CFileCoderDlg::RunBatch(Command command) {
    const CommandTexts& texts = TextsOf(command);
    UpdateData(true);
    if (m_fileNames.empty()) {
        m_notifier.warning(texts.emptyCaption, kNoFileNamesText);
        return;
    }
    // A password is coded as typed or not at all: a character that 1251 lacks is refused
    // before the length rule, as kestrin-cli refuses it.
    const auto* passwordField = qobject_cast<QLineEdit*>(FindControl(*this, IDC_PASSWORD));
    const auto* againField = qobject_cast<QLineEdit*>(FindControl(*this, IDC_PASSWORD_AGAIN));
    if (passwordField != nullptr && !FitsCp1251(passwordField->text())) {
        RefusePassword(texts.emptyCaption, kUnmappedPasswordText);
        return;
    }
    // The repeat field's text goes to CheckPasswords only when it fits 1251; otherwise
    // std::nullopt is passed in its place.
    const bool againFits = againField == nullptr || FitsCp1251(againField->text());
    if (const auto refusal = CheckPasswords(
            command, m_password,
            againFits ? std::optional<std::string_view>(m_passwordAgain) : std::nullopt)) {
        RefusePassword(refusal->caption, refusal->text);
        return;
    }
    std::vector<BatchItem> items = PlanBatch(command, SplitFileList(m_fileNames));
    const std::size_t listed = items.size();
    if (const std::optional<Question> question = QuestionFor(command, items)) {
        const QMessageBox::StandardButton answer = QtNotifier::Ask(
            this, question->caption, question->text, question->details,
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::No);
        if (answer == QMessageBox::Cancel)
            return;
        // No drops every item carrying a risk: five listed files of which two would be replaced
        // leave three to run, and skipped becomes 2.
        if (answer == QMessageBox::No)
            std::erase_if(items, [](const BatchItem& item) { return item.risk != Risk::None; });
    }
    const std::size_t skipped = listed - items.size();
    CodingRun::Outcome outcome;
    // Kept because items is moved into RunCoding, while ReportBatch still needs the planned paths
    // in their order, which outcome.stoppedIn indexes.
    const std::vector<BatchItem> planned = items;
    switch (RunCoding(command, std::move(items), outcome)) {
        case RunEnd::Done:
            break;
        case RunEnd::Stopped:
            // The user stopped the batch: it did not complete, so instead of the completion
            // box one box says what was kept, and the commands stay available for another try.
            ReportBatch(command, planned, outcome, skipped);
            return;
        case RunEnd::Closing:
            CDialog::OnCancel();
            return;
    }
    ReportBatch(command, planned, outcome, skipped);
    // Both commands stay disabled until the file-names text changes or TakeFiles fills the field.
    SetCommandsAvailable(false);
}

void CFileCoderDlg::ReportBatch(Command command, const std::vector<BatchItem>& items,
                                const CodingRun::Outcome& outcome, std::size_t skipped) {
    const bool encode = command == Command::Encode;
    const CommandTexts& texts = TextsOf(command);
    // The stopped box needs stoppedIn to index a planned item; otherwise the counts box follows as
    // for a completed batch. Finished adds coded and failed, e.g. 3 coded and 1 failed give 4.
    if (outcome.stoppedIn && *outcome.stoppedIn < items.size()) {
        QtNotifier::Show(this, QMessageBox::Information,
                         FromView(encode ? kEncodeStoppedCaption : kDecodeStoppedCaption),
                         FromView(kStoppedInFileText).arg(FileName(items[*outcome.stoppedIn].path)),
                         FromView(kStoppedCountsText)
                             .arg(outcome.coded + outcome.failed)
                             .arg(outcome.coded)
                             .arg(outcome.failed)
                             .arg(outcome.notStarted));
        return;
    }
    QString counts = FromView(encode ? kEncodeCountsText : kDecodeCountsText)
                         .arg(outcome.coded)
                         .arg(outcome.failed)
                         .arg(skipped);
    // Where the copies went: the current directory for coded copies, beside the coded copy
    // for decoded ones; a file decoded in place made no copy.
    QStringList folders;
    // Every planned item counts, failed ones too; each folder is absolute, resolved against the
    // current directory, and listed once.
    for (const BatchItem& item : items) {
        if (!encode && DecodesInPlace(item.path))
            continue;
        const QString output = FileName(encode ? CodedCopyPath(item.path) : DecodedPath(item.path));
        const QString folder = QFileInfo(output).absolutePath();
        if (!folders.contains(folder))
            folders.push_back(folder);
    }
    // Nothing is added when no file was coded or no folder was found, as when every file was
    // decoded in place.
    if (outcome.coded > 0 && folders.size() == 1)
        counts += '\n' + FromView(kCopiesFolderText).arg(QDir::toNativeSeparators(folders.front()));
    else if (outcome.coded > 0 && folders.size() > 1)
        counts += '\n' + FromView(kCopiesBesideText);
    QtNotifier::Show(this, QMessageBox::Information, FromView(texts.doneCaption),
                     FromView(texts.doneText), counts);
}

// Runs the batch in a local event loop, so the progress window and close box keep working while
// the dialog's input is blocked. m_run points at the stack CodingRun only during this call, which
// OnCancel and OnOK check.
CFileCoderDlg::RunEnd CFileCoderDlg::RunCoding(Command command, std::vector<BatchItem> items,
                                               CodingRun::Outcome& outcome) {
    // Reset first, so a close asked for during an earlier run cannot end this one as Closing.
    m_closeRequested = false;
    QueuedNotifier notifier(this, m_notifier);
    QEventLoop loop;
    // The quit is posted, not called: QEventLoop::exec clears a quit made before it starts, while
    // a posted one is handled once the loop runs, however early the run ends.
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
        // state.file is clamped to the last index, so a count at or past the end still names the
        // last item; no items give an empty path.
        const std::string& path =
            all.empty() ? std::string() : all[std::min(state.file, all.size() - 1)].path;
        progress.Update(state, path, static_cast<double>(clock.elapsed()) / 1000.0);
    };
    QTimer showTimer;
    showTimer.setSingleShot(true);
    // update runs before show, so the window opens with current figures.
    connect(&showTimer, &QTimer::timeout, this, [&] {
        update();
        progress.show();
    });
    QTimer updateTimer;
    connect(&updateTimer, &QTimer::timeout, this, update);
    showTimer.start(kProgressDelay);
    updateTimer.start(kProgressInterval);

    // Set up before Start, so the dialog takes no input from the run's first moment; the busy
    // cursor covers the whole application until the loop ends.
    const InputBlocker blocker(*this);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    run.Start();
    loop.exec();
    QApplication::restoreOverrideCursor();
    m_run = nullptr;
    progress.hide();
    outcome = run.Result();
    // Checked before Stopped, so a run that ends after a close request ends the dialog without a
    // report, whatever it says of itself.
    if (m_closeRequested)
        return RunEnd::Closing;
    return run.Stopped() ? RunEnd::Stopped : RunEnd::Done;
}

// Without a run, cancel closes at once. During one, a repeated request is ignored while the first
// is pending; Yes only sets m_closeRequested and asks the run to stop, and the dialog closes
// later, in RunBatch, once the loop has ended.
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
    // The question runs its own event loop, during which the run may end and m_run be cleared;
    // then there is nothing to stop, so the dialog closes here.
    if (m_run == nullptr) {
        CDialog::OnCancel();
        return;
    }
    m_closeRequested = true;
    m_run->RequestStop();
}

void CFileCoderDlg::OnOK() {
    // Accepting is ignored while a run is in progress.
    if (m_run == nullptr)
        CDialog::OnOK();
}

// Both stored passwords are wiped and written back empty, so after any refusal both fields are
// typed again.
void CFileCoderDlg::RefusePassword(std::string_view caption, std::string_view text) {
    m_notifier.warning(caption, text);
    Wipe(m_password);
    Wipe(m_passwordAgain);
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
    // A choice whose every name is refused is a cancelled one.
    const std::vector<std::string> taken = RefuseSemicolonNames(*chosen);
    if (!taken.empty())
        TakeFiles(taken);
}

// Keeps paths without ';' in their order and lists each refused name on its own line of one
// warning. With later set the warning is posted and shows once the event loop runs; the lambda
// holds its own copy of the text for that.
std::vector<std::string> CFileCoderDlg::RefuseSemicolonNames(const std::vector<std::string>& paths,
                                                             bool later) {
    std::vector<std::string> taken;
    QString refused;
    for (const std::string& path : paths) {
        if (path.find(';') == std::string::npos)
            taken.push_back(path);
        else
            refused += '\n' + FileName(path);
    }
    if (refused.isEmpty())
        return taken;
    const QString text = FromView(kSemicolonText) + refused;
    const auto warn = [this, text] {
        QtNotifier::Show(this, QMessageBox::Warning, FromView(kSemicolonCaption), text,
                         FromView(kSemicolonAdviceText));
    };
    if (later)
        QMetaObject::invokeMethod(this, warn, Qt::QueuedConnection);
    else
        warn();
    return taken;
}

// Dragging is off so a password cannot be dragged out as text. The trailing toggle starts
// unchecked with the struck eye; checking it shows the text and swaps icon, tooltip and label.
void CFileCoderDlg::SetUpPasswordField(QLineEdit* edit) {
    edit->setDragEnabled(false);
    QAction* toggle = edit->addAction(EyeIcon(edit->palette(), true), QLineEdit::TrailingPosition);
    toggle->setObjectName("showPasswordAction");
    toggle->setCheckable(true);
    toggle->setToolTip(FromView(kShowPasswordText));
    toggle->setText(FromView(kShowPasswordText));
    connect(toggle, &QAction::toggled, this, [edit, toggle](bool shown) {
        edit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(EyeIcon(edit->palette(), !shown));
        const QString tip = FromView(shown ? kHidePasswordText : kShowPasswordText);
        toggle->setToolTip(tip);
        toggle->setText(tip);
    });
    // textEdited comes only from the user's edits, not from text the program sets, so a program
    // write never beeps.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] { OnPasswordEdited(edit); });
    // A shown password must not reach the X selection either.
    connect(edit, &QLineEdit::selectionChanged, this, [edit] {
        if (edit->echoMode() != QLineEdit::Normal || !edit->hasSelectedText())
            return;
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection())
            QMetaObject::invokeMethod(
                edit, [clipboard] { clipboard->clear(QClipboard::Selection); },
                Qt::QueuedConnection);
    });
}

// Flags a character that 1251 lacks as soon as it is typed or pasted: a tip at the field and
// the system beep. The field keeps it; the commands refuse the password.
void CFileCoderDlg::OnPasswordEdited(QLineEdit* edit) {
    // The previous count is kept in the field's "unmapped" property, 0 at first. Only a rise beeps
    // and shows the tip, e.g. 1 to 2 after a paste; 2 to 1 changes nothing visible, and the tip
    // goes only when the count reaches 0.
    const int unmapped = Unmapped(edit->text());
    const int before = edit->property("unmapped").toInt();
    edit->setProperty("unmapped", unmapped);
    if (unmapped > before) {
        QApplication::beep();
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())),
                           FromView(kUnmappedPasswordText), edit);
    } else if (unmapped == 0 && before > 0) {
        QToolTip::hideText();
    }
}

// While a password is shown, nothing copies or cuts it out of its field.
bool CFileCoderDlg::FilterPasswordField(QLineEdit* edit, QEvent* event) {
    if (edit->echoMode() != QLineEdit::Normal)
        return false;
    // Both the shortcut override and the key press are swallowed, so neither the field nor any
    // shortcut acts on Copy or Cut.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::ContextMenu) {
        // A standard menu is built with Copy and Cut disabled and shown instead of the field's
        // own; WA_DeleteOnClose frees it after it closes. Text after a tab, where an entry may
        // show its shortcut, is cut off before comparing.
        QMenu* menu = edit->createStandardContextMenu();
        // The field's own entries, known by their names where Qt gives them and by their
        // words otherwise.
        const QString copy = QCoreApplication::translate("QLineEdit", "&Copy");
        const QString cut = QCoreApplication::translate("QLineEdit", "Cu&t");
        for (QAction* action : menu->actions()) {
            const QString text = action->text().section('\t', 0, 0);
            if (action->objectName() == "edit-copy" || action->objectName() == "edit-cut" ||
                text == copy || text == cut)
                action->setEnabled(false);
        }
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return false;
}

// Joined with ';', as SplitFileList reads it back, which is why names holding ';' are refused
// earlier. The list replaces what the field held and re-enables the commands.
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
    // Each name is made absolute against the current directory and turned back into bytes with
    // QFile::encodeName; the directory moves only after all are converted, so relative names
    // resolve against the old one.
    std::vector<std::string> absolute;
    for (const std::string& path : RefuseSemicolonNames(paths)) {
        const QString name = FileName(path);
        absolute.push_back(QFile::encodeName(QFileInfo(name).absoluteFilePath()).toStdString());
    }
    if (absolute.empty())
        return;
    (void)QDir::setCurrent(
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(absolute.front()))).absolutePath());
    TakeFiles(absolute);
}

// Every QLineEdit the dialog filters except the file-names field is a password field. Only drags
// carrying URLs are taken from a field, and a taken Drop goes to dropEvent; others reach the field
// as usual.
bool CFileCoderDlg::eventFilter(QObject* watched, QEvent* event) {
    if (auto* edit = qobject_cast<QLineEdit*>(watched);
        edit != nullptr && edit != FindControl(*this, IDC_FILE_NAMES) &&
        FilterPasswordField(edit, event))
        return true;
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

// One non-local URL refuses the whole drop: a warning names it and none of the files are taken,
// local ones included. Local paths become bytes with QFile::encodeName.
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

// Only an empty list is refused here; the modal checksums window gets the raw ';'-joined list and
// borrows the chooser, and it ends within this call.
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
