#pragma once
// Runs a test body once per vector path this processor offers, with that path forced.
#include <gtest/gtest.h>

#include "runtime/simd_path.h"

namespace orvo::test {

template <class F> void forEachPath(F&& body) {
    SimdPath paths[5];
    int count = availableSimdPaths(paths);
    for (int k = 0; k < count; ++k) {
        ScopedSimdPath forced(paths[k]);
        SCOPED_TRACE(simdPathName(paths[k]));
        body(paths[k]);
    }
}

}  // namespace orvo::test
