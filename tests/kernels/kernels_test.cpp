// Every kernel of every coder's table: its plain entry and its AVX2 one give
// the same bits on every length, start and fill the kernel's check makes
// (kernel_check.h); and each coder's kernels() takes the table the
// processor switch says.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "kernel_check.h"

namespace {

// Runs the checks of every coder's table on both paths and demands equal bits. The tables are made
// once and kept for the whole run, since each test parameter holds a pointer to a check inside
// them. For each case the check makes one call object from a seeded generator; it is restored and
// run on the plain path, restored again and run on the AVX2 path, and the two outputs are
// compared. Two further tests hold the tables themselves to one check per entry and to the right
// choice of path.
const std::vector<KernelTable>& tables() {
    static const std::vector<KernelTable> made = every_kernel_table();
    return made;
}

struct NamedCheck {
    std::string name;  // coder_kernel
    const KernelCheck* check;
};

void PrintTo(const NamedCheck& check, std::ostream* out) { *out << check.name; }

// Both loops go by reference: a pointer to a copied table or check would dangle once the loop
// moved on.
std::vector<NamedCheck> every_check() {
    std::vector<NamedCheck> checks;
    for (const KernelTable& table : tables())
        for (const KernelCheck& check : table.checks) checks.push_back({table.coder + "_" + check.kernel, &check});
    return checks;
}

// The same seed for the same case on every run, so that a failure repeats.
std::uint32_t seed_of(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    // Xor first, then multiply modulo 2^32 (FNV-1a); the cast gives the same hash whether char is
    // signed or not.
    for (char c : text) hash = (hash ^ std::uint8_t(c)) * 16777619u;
    return hash;
}

const char* const no_avx2 =
    "this processor has no AVX2: the plain kernels are all it runs, and the AVX2 ones cannot be compared with them";

class Kernel : public testing::TestWithParam<NamedCheck> {};

TEST_P(Kernel, PlainAndAvx2GiveTheSameBits) {
    if (!cpu_has_avx2()) GTEST_SKIP() << no_avx2;
    const KernelCheck& check = *GetParam().check;
    int failures = 0;
    for (std::size_t at = 0; at < check.lengths.size(); ++at)
        for (std::size_t offset : {0, 1, 3, 7}) {
            if (offset > 0 && !check.misaligned) continue;
            for (Fill fill : every_fill) {
                const std::size_t length = check.lengths[at];
                const std::string shape = "case " + std::to_string(at) + ", length " + std::to_string(length) +
                                          ", offset " + std::to_string(offset) + ", " + fill_name(fill);
                Random random(seed_of(GetParam().name + ", " + shape));
                const auto call = check.make({length, offset, fill, false}, random);
                call->restore();
                call->run(Path::plain);
                const Outputs plain = call->outputs();
                // Puts the inputs back, as a kernel that works in place would otherwise start its
                // AVX2 run from the plain run's results.
                call->restore();
                call->run(Path::avx2);
                const std::string difference = first_difference(plain, call->outputs());
                if (difference.empty()) continue;
                ADD_FAILURE() << check.kernel << ", " << shape << ": " << difference;
                if (++failures == 5) return;
            }
        }
}

INSTANTIATE_TEST_SUITE_P(EveryTable, Kernel, testing::ValuesIn(every_check()),
                         [](const testing::TestParamInfo<NamedCheck>& info) { return info.param.name; });

TEST(KernelTables, EveryEntryHasItsCheck) {
    for (const KernelTable& table : tables()) {
        std::set<std::string> kernels;
        for (const KernelCheck& check : table.checks) kernels.insert(check.kernel);
        EXPECT_EQ(kernels.size(), table.entries) << table.coder << ": a check for each entry of its table";
        // A repeated name shrinks the set: checks a, b, b give 2 against 3 here.
        EXPECT_EQ(kernels.size(), table.checks.size()) << table.coder << ": one check for each entry";
    }
}

TEST(KernelTables, EachCoderTakesTheTableTheSwitchSays) {
    for (const KernelTable& table : tables()) {
        {
            const ForcedPlainPath plain;
            EXPECT_EQ(table.chosen(), table.plain) << table.coder << " with the plain path forced";
        }
        // The inner block has ended the forced plain path before this object is made.
        const ForcedPlainPath own(false);
        EXPECT_EQ(table.chosen(), cpu_has_avx2() ? table.avx2 : table.plain) << table.coder << " on its own path";
    }
}

}  // namespace
