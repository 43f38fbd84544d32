#include <exception>
#include <iostream>

#include "cli/run_cli.h"
#include "cli/translation.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    // Before anything is opened: a closed standard descriptor would be taken by a user's file.
    if (!kestrin::KeepStandardDescriptorsOpen())
        return 1;
    // The locale's character type decides how names are escaped and how a typed password is
    // read; its language of messages, the language of kestrin-cli's and the system's messages.
    kestrin::SetUpMessages();
    kestrin::IgnoreFileSizeSignal();
    try {
        return kestrin::RunCli(argc, argv, {std::cin, std::cout, std::cerr, "/dev/tty", 2, 0});
    } catch (const std::exception& e) {
        std::cerr << "kestrin-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "kestrin-cli: " << kestrin::Tr("unexpected failure") << '\n';
    }
    return 1;
}
