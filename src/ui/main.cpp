#include "platform/signals.h"
#include "ui/file_coder_app.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    kestrin::IgnoreFileSizeSignal();
    try {
        return kestrin::RunDialogProgram(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrin: %s\n", e.what());
        return 1;
    }
}
