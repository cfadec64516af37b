// The coders' two paths, for the tests that compare a coder with its
// definition: as this processor takes them (AVX2 where it has it), then with
// the plain path forced, as a processor without AVX2 takes them.
#pragma once

#include <gtest/gtest.h>

#include "cpu_features.h"

template <class Check>
void on_both_paths(const Check& check) {
    for (bool plain : {false, true}) {
        const ForcedPlainPath path(plain);
        SCOPED_TRACE(plain ? "on the plain path" : "on the processor's own path");
        check();
        if (::testing::Test::HasFatalFailure()) return;
    }
}
