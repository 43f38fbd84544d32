#pragma once

#include <QByteArray>
#include <QFont>
#include <QIcon>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QDialog;
class QWidget;

namespace kestrin {

// One control of a dialog template. Positions and sizes are in dialog units.
struct ControlTemplate {
    QString name;  // identifier such as "IDC_PASSWORD", or a name of its own for a static
    int id = -1;   // -1 for statics that the code never looks up
    QString kind;  // "edit", "button", "static", "icon", "listview", "progress"
    QString text;  // "&" marks the mnemonic letter of a button or a label ("&&" is an "&")
    QStringList styles;
    QRect rect;
    int icon = 0;            // the icon resource an "icon" control shows
    QString buddy;           // a label's field: the control its mnemonic focuses
    QString accessibleName;  // what screen readers call it, when its text does not say
    // The dialog edges the control keeps its distance to when a resizable dialog changes size:
    // both of a pair stretch it, one moves it with that edge, neither keeps it centred.
    Qt::Edges anchors = Qt::LeftEdge | Qt::TopEdge;
};

// A dialog template as kept in res/dialogs/*.json.
struct DialogTemplate {
    QString name;
    int id = 0;
    QString caption;
    QSize size;          // client area, dialog units
    QStringList styles;  // "WS_THICKFRAME" makes the frame resizable
    std::vector<ControlTemplate> controls;
};

// Reads a template from a file or a Qt resource path. Throws std::runtime_error when the file
// is missing or is not a well-formed template.
[[nodiscard]] DialogTemplate LoadDialogTemplate(const QString& path);
// The same from the file's bytes; `path` names the template in the error's text.
[[nodiscard]] DialogTemplate ParseDialogTemplate(const QByteArray& json, const QString& path);

// Dialog units to pixels for a font, by the rule of the Windows dialog manager: the base
// width is the average width of the 52 Latin letters, rounded; the base height the font's
// line height. x pixels = x units * base width / 4, y pixels = y units * base height / 8,
// each rounded to the nearest pixel.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    DialogUnits(int baseWidth, int baseHeight) : m_baseWidth(baseWidth), m_baseHeight(baseHeight) {}
    [[nodiscard]] int X(int units) const;
    [[nodiscard]] int Y(int units) const;
    [[nodiscard]] QRect Rect(const QRect& units) const;
    [[nodiscard]] int BaseWidth() const { return m_baseWidth; }
    [[nodiscard]] int BaseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth;
    int m_baseHeight;
};

// Finds an icon resource by its number; a null icon when there is none.
using IconLookup = std::function<QIcon(int)>;

// Gives `dialog` the template's caption, size and frame, and creates its controls in template
// order, which is also their tab order. Dialog units are those of the dialog's font, the
// desktop's (the application font), so the dialog scales with the desktop's font size as it
// would with a template font of that size; the template's own font is not used, and a label
// too narrow for its text in that font is widened to fit it. The frame is
// fixed, or with "WS_THICKFRAME" resizable down to the template's size. Every control gets
// the template's name as objectName and its id as the "controlId" property; a label is linked
// to its buddy field; every control gets an accessible name: its own, else its text without
// the mnemonic mark, else (a field) its label's. Edits take text of any length.
// Caption, texts and accessible names are shown in the user's language (see Translated); a
// button whose translated text needs more room grows, pushing what follows on its row to the
// right and the dialog wider. Untranslated, the geometry is the template's.
void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const IconLookup& icons);

// Places the controls of a dialog that BuildDialog made for its present size, by their
// anchors. Does nothing for a dialog of its template's size.
void ReflowControls(QDialog& dialog);

// `text` without its mnemonic marks: "E&xit" gives "Exit", "a && b" gives "a & b".
[[nodiscard]] QString StripMnemonic(const QString& text);

// The control with `id`, as GetDlgItem finds it, or nullptr.
[[nodiscard]] QWidget* FindControl(const QWidget& dialog, int id);

}  // namespace kestrin
