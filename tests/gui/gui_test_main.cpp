#include <QApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    // Headless unless the caller chose a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // A home of the run's own, so that a test can see what the program would leave in a
    // user's, and nothing lands in the real one.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("kestrin-ui-home-" + std::to_string(::getpid()));
    std::filesystem::create_directory(home);
    setenv("HOME", home.c_str(), 1);
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        unsetenv(variable);
    int status = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName("kestrin");
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return status;
}
