#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A broken one is a finding: libFuzzer saves the input that
// broke it, as it does for a crash.
inline void Require(bool Holds, const char* Property) {
    if (!Holds) {
        std::fprintf(stderr, "property broken: %s\n", Property);
        std::abort();
    }
}
