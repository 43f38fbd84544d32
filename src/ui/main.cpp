#include "platform/process.h"
#include "ui/file_coder_app.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would be taken by a user's file.
    if (!kestrin::KeepStandardDescriptorsOpen())
        return 1;
    kestrin::IgnoreFileSizeSignal();
    // The dialog holds what is typed in its password fields (and the toolkit its own copies of
    // them) for as long as it runs: no core, and no reading of its memory by other processes.
    const kestrin::SecretHeld secrets;
    try {
        return kestrin::RunDialogProgram(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kestrin: %s\n", e.what());
        return 1;
    }
}
