/*
 * Looks up strings and icons by id in a JSON table read once from the compiled-in resources.
 */
#include "dialogkit/resource_table.h"

#include "dialogkit/translation.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kestrin {

namespace {

// The table, read from the resources once.
const QJsonObject& ResourceTable() {
    // A missing or unreadable resource yields an empty table, so every lookup then finds nothing.
    static const QJsonObject root = [] {
        QFile file(":/strings.json");
        if (!file.open(QIODevice::ReadOnly))
            return QJsonObject{};
        return QJsonDocument::fromJson(file.readAll()).object();
    }();
    return root;
}

QJsonObject FindEntry(const char* table, int id) {
    // A linear scan where the first entry with a matching id wins; an entry without an id reads as
    // 0.
    for (const QJsonValue& value : ResourceTable()[table].toArray()) {
        if (value.toObject()["id"].toInt() == id)
            return value.toObject();
    }
    return {};
}

}  // namespace

QString LoadResourceString(int id) {
    return Translated(FindEntry("strings", id)["text"].toString());
}

QIcon LoadResourceIcon(int id) {
    QIcon icon;
    for (const QJsonValue& file : FindEntry("icons", id)["files"].toArray())
        icon.addFile(file.toString());
    return icon;
}

}  // namespace kestrin
