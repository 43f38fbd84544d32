// The dialog template reader on any bytes: a template or its one error, never anything else,
// and every control it gives has a name and a kind.

#include "dialogkit/dialog_template.h"
#include "fuzz_check.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        const kestrin::DialogTemplate t = kestrin::ParseDialogTemplate(json, "fuzz.json");
        for (const kestrin::ControlTemplate& c : t.controls)
            kestrin::fuzz::Require(!c.name.isEmpty() && !c.kind.isEmpty());
    } catch (const std::runtime_error&) {
    }
    return 0;
}
