// The switch that sends every coder down its plain path.
#include "cpu_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

TEST(PlainPathSwitch, TheGuardForcesAndPutsBackWhatItFound) {
    // The force may already be on when the test starts, for instance from the environment, so the
    // end is compared with this reading and not with false.
    const bool before = plain_path_forced();
    {
        const ForcedPlainPath plain;
        EXPECT_TRUE(plain_path_forced());
        EXPECT_FALSE(use_avx2());
        {
            // A guard built with false lifts the outer guard's force. When it ends it must put
            // back true, the state it found, and not the state from before both guards.
            const ForcedPlainPath own(false);
            EXPECT_FALSE(plain_path_forced());
            EXPECT_EQ(use_avx2(), cpu_has_avx2());
        }
        EXPECT_TRUE(plain_path_forced());
    }
    EXPECT_EQ(plain_path_forced(), before);
}

TEST(PlainPathSwitch, TheEnvironmentSetsItWhenTheProgramStarts) {
    // Each case runs in a fresh copy of this program, which reads the
    // variable at its first question.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // A child that was merely forked would inherit an answer this process has already read, so
    // each value needs the style that runs the program again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const saved = std::getenv("VORK_FORCE_PLAIN");
    // Copied before the first setenv, which may invalidate the pointer getenv returned.
    const std::optional<std::string> kept = saved ? std::optional<std::string>(saved) : std::nullopt;
    for (const char* value : {"1", "0", "", "yes"}) {
        setenv("VORK_FORCE_PLAIN", value, 1);
        // Only "1" forces the plain path; "0", the empty string and "yes" leave it off.
        const int forced = std::string(value) == "1" ? 0 : 1;
        EXPECT_EXIT(std::exit(plain_path_forced() ? 0 : 1), testing::ExitedWithCode(forced), "") << '"' << value << '"';
    }
    unsetenv("VORK_FORCE_PLAIN");
    EXPECT_EXIT(std::exit(plain_path_forced() ? 0 : 1), testing::ExitedWithCode(1), "") << "unset";
    if (kept) setenv("VORK_FORCE_PLAIN", kept->c_str(), 1);
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
