#include "dialogkit/dialog_template.h"

#include "dialogkit/translation.h"

#include <QDialog>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kestrin {

namespace {

constexpr const char* kControlIdProperty = "controlId";
// Where a control stands at the template's size, in pixels, and the edges it follows.
constexpr const char* kBaseGeometryProperty = "templateGeometry";
constexpr const char* kAnchorsProperty = "templateAnchors";
// The client size of the template in pixels, on a dialog that may be resized.
constexpr const char* kBaseSizeProperty = "templateSize";

[[noreturn]] void Malformed(const QString& path, const char* what) {
    throw std::runtime_error("dialog template " + path.toStdString() + ": " + what);
}

// a * b / c rounded to the nearest, halves away from zero, as the dialog manager scales.
int MulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

QStringList Strings(const QJsonValue& value) {
    QStringList list;
    for (const QJsonValue& item : value.toArray())
        list << item.toString();
    return list;
}

QRect RectOf(const QJsonValue& value, const QString& path) {
    const QJsonArray a = value.toArray();
    if (a.size() != 4)
        Malformed(path, "a control needs x, y, width and height");
    return QRect(a[0].toInt(), a[1].toInt(), a[2].toInt(), a[3].toInt());
}

Qt::Edges AnchorsOf(const QJsonValue& value, const QString& path) {
    if (value.isUndefined())
        return Qt::LeftEdge | Qt::TopEdge;
    Qt::Edges edges;
    for (const QString& edge : Strings(value)) {
        if (edge == "left")
            edges |= Qt::LeftEdge;
        else if (edge == "top")
            edges |= Qt::TopEdge;
        else if (edge == "right")
            edges |= Qt::RightEdge;
        else if (edge == "bottom")
            edges |= Qt::BottomEdge;
        else
            Malformed(path, "an anchor is left, top, right or bottom");
    }
    return edges;
}

// One axis of a control that follows its anchors: `near` and `far` are the anchored edges,
// `grown` how much the dialog grew along the axis.
void Follow(int& position, int& length, bool near, bool far, int grown) {
    if (near && far)
        length += grown;
    else if (far)
        position += grown;
    else if (!near)
        position += grown / 2;
}

QWidget* MakeControl(const ControlTemplate& c, QDialog& dialog, const IconLookup& icons,
                     const QSize& pixels) {
    if (c.kind == "edit") {
        auto* edit = new QLineEdit(&dialog);
        // Qt's default cuts any text, typed or set, at 32,767 characters.
        edit->setMaxLength(std::numeric_limits<int>::max());
        edit->setText(c.text);
        if (c.styles.contains("ES_PASSWORD"))
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    if (c.kind == "button") {
        auto* button = new QPushButton(c.text, &dialog);
        button->setAutoDefault(true);
        return button;
    }
    if (c.kind == "static") {
        auto* label = new QLabel(c.text, &dialog);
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
        auto* list = new QTreeWidget(&dialog);
        list->setRootIsDecorated(false);
        list->setItemsExpandable(false);
        list->setSortingEnabled(false);
        list->setUniformRowHeights(true);
        list->header()->setStretchLastSection(false);
        return list;
    }
    if (c.kind == "progress") {
        auto* bar = new QProgressBar(&dialog);
        bar->setTextVisible(false);
        return bar;
    }
    return nullptr;
}

// A control as placed: where the template puts it in pixels (`original`), and where it goes
// (`rect`), wider when its translated text needs it.
struct Placed {
    QWidget* widget;
    QRect rect;
    QRect original;
    bool translated;
};

// The width a button needs for `text` in its font, its frame and margins included.
int ButtonWidth(const QWidget& button, const QString& text) {
    const QStyle* style = button.style();
    return button.fontMetrics().horizontalAdvance(StripMnemonic(text)) +
           2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button) +
           2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button);
}

// Makes room for controls that grew: a control that now reaches into a later one on its row
// (their heights overlap) pushes that one to the right, keeping the template's gap, and
// controls that started at the same left edge (a column of fields) keep it in common; this
// repeats until nothing moves. The dialog grows to keep its right margin beyond the controls.
// Returns the dialog's size.
QSize MakeRoom(std::vector<Placed>& placed, QSize size) {
    for (bool moved = true; moved;) {
        moved = false;
        for (Placed& left : placed) {
            for (Placed& right : placed) {
                const bool sameRow = left.original.top() <= right.original.bottom() &&
                                     right.original.top() <= left.original.bottom();
                const int gap = right.original.left() - left.original.right() - 1;
                if (&left == &right || !sameRow || gap < 0)
                    continue;
                if (const int overlap = left.rect.right() + 1 + gap - right.rect.left();
                    overlap > 0) {
                    right.rect.translate(overlap, 0);
                    moved = true;
                }
            }
        }
        for (Placed& p : placed) {
            for (const Placed& q : placed) {
                const int shift = q.rect.left() - q.original.left();
                if (q.original.left() == p.original.left() &&
                    p.rect.left() - p.original.left() < shift) {
                    p.rect.moveLeft(p.original.left() + shift);
                    moved = true;
                }
            }
        }
    }
    int margin = size.width();
    int reach = 0;
    for (const Placed& p : placed) {
        margin = std::min(margin, size.width() - p.original.right() - 1);
        reach = std::max(reach, p.rect.right() + 1);
    }
    size.setWidth(std::max(size.width(), reach + std::max(margin, 0)));
    return size;
}

}  // namespace

DialogTemplate LoadDialogTemplate(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Malformed(path, "cannot be read");
    return ParseDialogTemplate(file.readAll(), path);
}

DialogTemplate ParseDialogTemplate(const QByteArray& json, const QString& path) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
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
    // "font" and "exStyles" are the design's and stay in the files; the dialog takes the
    // desktop's font (see BuildDialog) and has no use for extended styles.
    t.styles = Strings(o["styles"]);
    for (const QJsonValue& value : o["controls"].toArray()) {
        const QJsonObject co = value.toObject();
        ControlTemplate c;
        c.name = co["name"].toString();
        c.id = co["id"].toInt(-1);
        c.kind = co["kind"].toString();
        c.text = co["text"].toString();
        c.styles = Strings(co["styles"]);
        c.rect = RectOf(co["rect"], path);
        c.icon = co["icon"].toInt();
        c.buddy = co["buddy"].toString();
        c.accessibleName = co["accessibleName"].toString();
        c.anchors = AnchorsOf(co["anchors"], path);
        if (c.name.isEmpty() || c.kind.isEmpty())
            Malformed(path, "a control needs a name and a kind");
        t.controls.push_back(c);
    }
    return t;
}

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    m_baseWidth = (letters / 26 + 1) / 2;
    m_baseHeight = metrics.height();
}

int DialogUnits::X(int units) const {
    return MulDiv(units, m_baseWidth, 4);
}

int DialogUnits::Y(int units) const {
    return MulDiv(units, m_baseHeight, 8);
}

QRect DialogUnits::Rect(const QRect& units) const {
    return QRect(X(units.x()), Y(units.y()), X(units.width()), Y(units.height()));
}

void BuildDialog(QDialog& dialog, const DialogTemplate& t, const IconLookup& icons) {
    dialog.setWindowTitle(Translated(t.caption));

    // A frame with a caption and a close box, without minimise or maximise boxes.
    const bool resizable = t.styles.contains("WS_THICKFRAME");
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (!resizable)
        flags |= Qt::MSWindowsFixedSizeDialogHint;
    if (t.styles.contains("WS_CAPTION"))
        flags |= Qt::WindowTitleHint;
    if (t.styles.contains("WS_SYSMENU"))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    dialog.setWindowFlags(flags);

    const DialogUnits units(dialog.font());
    const QFontMetrics metrics(dialog.font());
    std::vector<Placed> placed;
    bool defaultTaken = false;
    for (const ControlTemplate& source : t.controls) {
        ControlTemplate c = source;
        c.text = Translated(source.text);
        QRect rect = units.Rect(c.rect);
        // A template's label fits its text in the template's font; in a wider desktop font it
        // takes the room its text needs rather than lose the end of it.
        if (c.kind == "static")
            rect.setWidth(std::max(rect.width(), metrics.horizontalAdvance(StripMnemonic(c.text))));
        QWidget* widget = MakeControl(c, dialog, icons, rect.size());
        if (widget == nullptr)
            throw std::runtime_error("dialog template " + t.name.toStdString() +
                                     ": unknown control kind " + c.kind.toStdString());
        // A translated button takes the room its text needs.
        const bool translated = c.text != source.text;
        if (c.kind == "button" && translated)
            rect.setWidth(std::max(rect.width(), ButtonWidth(*widget, c.text)));
        placed.push_back({widget, rect, units.Rect(c.rect), translated});
        widget->setObjectName(c.name);
        widget->setProperty(kControlIdProperty, c.id);
        widget->setProperty(kAnchorsProperty, static_cast<int>(c.anchors.toInt()));
        widget->setFocusPolicy(c.styles.contains("WS_TABSTOP") ? Qt::StrongFocus : Qt::NoFocus);
        if (c.styles.contains("WS_DISABLED"))
            widget->setEnabled(false);
        if (!c.styles.contains("WS_VISIBLE"))
            widget->hide();
        // The first default button in template order answers Enter while a field has focus.
        if (auto* button = qobject_cast<QPushButton*>(widget);
            button != nullptr && c.styles.contains("BS_DEFPUSHBUTTON") && !defaultTaken) {
            button->setDefault(true);
            defaultTaken = true;
        }
    }

    QSize size(units.X(t.size.width()), units.Y(t.size.height()));
    if (std::any_of(placed.begin(), placed.end(), [](const Placed& p) { return p.translated; }))
        size = MakeRoom(placed, size);
    for (const Placed& p : placed) {
        p.widget->setGeometry(p.rect);
        p.widget->setProperty(kBaseGeometryProperty, p.rect);
    }
    if (resizable) {
        dialog.setMinimumSize(size);
        dialog.resize(size);
        dialog.setProperty(kBaseSizeProperty, size);
    } else {
        dialog.setFixedSize(size);
    }

    for (const ControlTemplate& c : t.controls) {
        auto* widget = dialog.findChild<QWidget*>(c.name, Qt::FindDirectChildrenOnly);
        QString name = Translated(c.accessibleName);
        if (name.isEmpty() && c.kind != "edit")
            name = StripMnemonic(Translated(c.text));
        for (const ControlTemplate& label : t.controls) {
            if (label.buddy != c.name)
                continue;
            if (name.isEmpty())
                name = StripMnemonic(Translated(label.text));
            if (auto* labelWidget =
                    dialog.findChild<QLabel*>(label.name, Qt::FindDirectChildrenOnly))
                labelWidget->setBuddy(widget);
        }
        widget->setAccessibleName(name);
    }
}

void ReflowControls(QDialog& dialog) {
    const QVariant base = dialog.property(kBaseSizeProperty);
    if (!base.isValid())
        return;
    const int grownX = dialog.width() - base.toSize().width();
    const int grownY = dialog.height() - base.toSize().height();
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant geometry = child->property(kBaseGeometryProperty);
        if (!geometry.isValid())
            continue;
        const Qt::Edges anchors = Qt::Edges::fromInt(child->property(kAnchorsProperty).toUInt());
        QRect rect = geometry.toRect();
        int x = rect.x(), y = rect.y(), width = rect.width(), height = rect.height();
        Follow(x, width, anchors & Qt::LeftEdge, anchors & Qt::RightEdge, grownX);
        Follow(y, height, anchors & Qt::TopEdge, anchors & Qt::BottomEdge, grownY);
        child->setGeometry(x, y, width, height);
    }
}

QString StripMnemonic(const QString& text) {
    QString stripped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        stripped += text[i];
    }
    return stripped;
}

QWidget* FindControl(const QWidget& dialog, int id) {
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

}  // namespace kestrin
