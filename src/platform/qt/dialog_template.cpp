/*
 * Reads a dialog template from a JSON file into DialogTemplate and ControlTemplate values, then
 * builds a QDialog from one: font, caption, frame flags, fixed size and one child widget per
 * control. Template sizes and positions are in dialog units; a DialogUnits measured from the
 * dialog's font turns them into pixels with MulDiv rounding. Each created widget carries its
 * control id in a dynamic property, which FindControl reads back to find a control by number.
 * LoadDialogTemplate feeds BuildDialog, and FindControl finds nothing until BuildDialog has run on
 * that dialog.
 */
#include "platform/qt/dialog_template.h"

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <stdexcept>

namespace kestrin {

namespace {

// BuildDialog writes this property and FindControl reads it, so both must use the same name.
constexpr const char* kControlIdProperty = "controlId";

// Every load failure ends here, so callers catch one exception type whose message holds the path
// and the reason.
[[noreturn]] void Malformed(const QString& path, const char* what) {
    throw std::runtime_error("dialog template " + path.toStdString() + ": " + what);
}

// a * b / c rounded to the nearest, halves away from zero, as the dialog manager scales.
int MulDiv(int a, int b, int c) {
    // Multiplying in long long keeps the product of two large ints from overflowing before the
    // division.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    // Adding or subtracting half of c before the truncating division rounds halves away from zero:
    // MulDiv(3, 7, 4) is (21 + 2) / 4 = 5, and MulDiv(-3, 7, 4) is (-21 - 2) / 4 = -5.
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// A missing key or a value that is not an array gives an empty list, and an item that is not a
// string becomes an empty string.
QStringList Strings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

// Exactly four entries are required; an entry that is not a number becomes 0.
QRect RectOf(const QJsonValue& value, const QString& path) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        Malformed(path, "a control needs x, y, width and height");
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

// Widgets are parented to the dialog, which owns and deletes them. An unknown kind gives nullptr,
// which BuildDialog turns into an exception; `pixels` is used only to size an icon.
QWidget* MakeControl(const ControlTemplate& c, QDialog& dialog, const IconLookup& icons,
                     const QSize& pixels) {
    if (c.kind == "edit") {
        auto* edit = new QLineEdit(&dialog);
        edit->setText(c.text);
        if (c.styles.contains("ES_PASSWORD"))
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    if (c.kind == "button") {
        auto* button = new QPushButton(c.text, &dialog);
        // Lets a focused button answer Enter; BuildDialog makes at most one button the dialog's
        // default.
        button->setAutoDefault(true);
        return button;
    }
    if (c.kind == "static") {
        auto* label = new QLabel(c.text, &dialog);
        // Plain text, so characters that look like markup in template text are shown as written.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    }
    if (c.kind == "icon") {
        auto* label = new QLabel(&dialog);
        const QIcon icon = icons ? icons(c.icon) : QIcon();
        if (!icon.isNull())
            label->setPixmap(icon.pixmap(std::min(pixels.width(), pixels.height())));
        return label;
    }
    if (c.kind == "listview") {
        // A flat, unsorted list whose rows stay in insertion order, with no tree decoration or
        // expansion.
        auto* list = new QTreeWidget(&dialog);
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setSortingEnabled(false);
        list->setUniformRowHeights(true);
        list->header()->setStretchLastSection(false);
        return list;
    }
    return nullptr;
}

}  // namespace

// Missing keys take defaults: id 0, font points 8, control id -1, icon 0. The first control that
// fails a check stops the whole load.
DialogTemplate LoadDialogTemplate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Malformed(path, "cannot be read");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // Valid JSON whose top level is an array fails here as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        Malformed(path, "is not a JSON object");
    const QJsonObject o = document.object();

    DialogTemplate t;
    t.name = o["name"].toString();
    t.id = o["id"].toInt();
    t.caption = o["caption"].toString();
    const QJsonArray size = o["size"].toArray();
    if (size.size() != 2)
        Malformed(path, "needs a size of width and height");
    t.size = QSize(size[0].toInt(), size[1].toInt());
    t.fontFace = o["font"].toObject()["face"].toString();
    t.fontPoints = o["font"].toObject()["points"].toInt(8);
    t.styles = Strings(o["styles"]);
    t.exStyles = Strings(o["exStyles"]);
    for (const QJsonValue& value : o["controls"].toArray()) {
        const QJsonObject co = value.toObject();
        ControlTemplate c;
        c.name = co["name"].toString();
        c.id = co["id"].toInt(-1);
        c.kind = co["kind"].toString();
        c.text = co["text"].toString();
        c.styles = Strings(co["styles"]);
        // The rect is checked before the name and kind, so a control with both faults reports the
        // rect.
        c.rect = RectOf(co["rect"], path);
        c.icon = co["icon"].toInt();
        if (c.name.isEmpty() || c.kind.isEmpty())
            Malformed(path, "a control needs a name and a kind");
        // File order is kept; BuildDialog creates the widgets in this order.
        t.controls.push_back(c);
    }
    return t;
}

// The advance of the 52 letters divided by 26 is twice the average width, truncated; adding 1 and
// halving rounds it. For 390 pixels: 390 / 26 = 15, then (15 + 1) / 2 = 8, the average 7.5 rounded
// up.
DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseWidth = (letters / 26 + 1) / 2;
    m_baseHeight = metrics.height();
}

// With base width 7, 50 units is 350 / 4 = 87.5, rounded to 88.
int DialogUnits::X(int units) const {
    return MulDiv(units, m_baseWidth, 4);
}

// With base height 13, 14 units is 182 / 8 = 22.75, rounded to 23.
int DialogUnits::Y(int units) const {
    return MulDiv(units, m_baseHeight, 8);
}

// Each of the four values is scaled and rounded separately.
QRect DialogUnits::Rect(const QRect& units) const {
    return QRect(X(units.x()), Y(units.y()), X(units.width()), Y(units.height()));
}

void BuildDialog(QDialog& dialog, const DialogTemplate& t, const IconLookup& icons) {
    QFont font(t.fontFace);
    font.setPointSize(t.fontPoints);
    font.setStyleHint(QFont::SansSerif);
    dialog.setFont(font);
    dialog.setWindowTitle(t.caption);

    // A fixed frame with a caption and a close box, without minimise or maximise boxes.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint;
    // CustomizeWindowHint removes the default title-bar parts, so each one is added back only when
    // the template's styles ask for it.
    if (t.styles.contains("WS_CAPTION"))
        flags |= Qt::WindowTitleHint;
    if (t.styles.contains("WS_SYSMENU"))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);

    // Measured from the font as set on the dialog, the font its controls inherit, so units match
    // what they draw.
    const DialogUnits units(dialog.font());
    dialog.setFixedSize(units.X(t.size.width()), units.Y(t.size.height()));

    // Once a default is chosen, later BS_DEFPUSHBUTTON buttons stay ordinary auto-default buttons.
    bool defaultTaken = false;
    for (const ControlTemplate& c : t.controls) {
        const QRect rect = units.Rect(c.rect);
        QWidget* widget = MakeControl(c, dialog, icons, rect.size());
        if (widget == nullptr)
            throw std::runtime_error("dialog template " + t.name.toStdString() +
                                     ": unknown control kind " + c.kind.toStdString());
        widget->setObjectName(c.name);
        widget->setProperty(kControlIdProperty, c.id);
        widget->setGeometry(rect);
        // Only WS_TABSTOP controls take focus; the others never do, by Tab or by click.
        widget->setFocusPolicy(c.styles.contains("WS_TABSTOP") ? Qt::StrongFocus : Qt::NoFocus);
        if (c.styles.contains("WS_DISABLED"))
            widget->setEnabled(false);
        // A hidden control still exists and FindControl still finds it.
        if (!c.styles.contains("WS_VISIBLE"))
            widget->hide();
        // The first default button in template order answers Enter while a field has focus.
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button != nullptr && c.styles.contains("BS_DEFPUSHBUTTON") && !defaultTaken) {
            button->setDefault(true);
            defaultTaken = true;
        }
    }
}

// Searches only the dialog's direct children, skips widgets without the property, and returns the
// first match in child order.
QWidget* FindControl(const QWidget& dialog, int id) {
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

}  // namespace kestrin
