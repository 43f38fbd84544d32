#include <exception>
#include <iostream>

#include "cli/run_cli.h"
#include "cli/translation.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
    kestrin::IgnoreFileSizeSignal();
    kestrin::SetUpMessages();
    try {
        return kestrin::RunCli(argc, argv, {std::cin, std::cout, std::cerr, "/dev/tty", 2});
    } catch (const std::exception& e) {
        std::cerr << "kestrin-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "kestrin-cli: " << kestrin::Tr("unexpected failure") << '\n';
    }
    return 1;
}
