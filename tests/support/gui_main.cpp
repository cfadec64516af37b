// The main of the GUI test programs: an application on Qt's offscreen
// platform, then the tests.
#include <gtest/gtest.h>

#include <cstdlib>

#include "application.h"
#include "file_chooser.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    Application application(argc, argv);
    // No test waits for a user in a file dialog: one that asks without an
    // answer ready gets a cancel.
    set_file_chooser([](Window*) { return std::optional<std::string>(); });
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
