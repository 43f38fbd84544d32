#pragma once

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
    QString kind;  // "edit", "button", "static", "icon", "listview"
    QString text;
    QStringList styles;
    QRect rect;
    int icon = 0;  // the icon resource an "icon" control shows
};

// A dialog template as kept in res/dialogs/*.json.
struct DialogTemplate {
    QString name;
    int id = 0;
    QString caption;
    QSize size;  // client area, dialog units
    QString fontFace;
    int fontPoints = 8;
    QStringList styles;
    QStringList exStyles;
    std::vector<ControlTemplate> controls;
};

// Reads a template from a file or a Qt resource path. Throws std::runtime_error when the file
// is missing or is not a well-formed template.
[[nodiscard]] DialogTemplate LoadDialogTemplate(const QString& path);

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

// Gives `dialog` the template's caption, font, fixed size and frame, and creates its controls
// in template order, which is also their tab order. Every control gets the template's name as
// objectName and its id as the "controlId" property.
void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate, const IconLookup& icons);

// The control with `id`, as GetDlgItem finds it, or nullptr.
[[nodiscard]] QWidget* FindControl(const QWidget& dialog, int id);

}  // namespace kestrin
