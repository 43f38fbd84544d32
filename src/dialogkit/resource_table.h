#pragma once

#include <QIcon>
#include <QString>

namespace kestrin {

// The program's string table and icons, kept in the compiled-in resource ":/strings.json".

// String `id` in the user's language, or an empty string when the table has none.
[[nodiscard]] QString LoadResourceString(int id);

// Icon `id` with every image size the table lists, or a null icon when there is none.
[[nodiscard]] QIcon LoadResourceIcon(int id);

}  // namespace kestrin
