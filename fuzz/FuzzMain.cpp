// A libFuzzer program for one target of FuzzTargets.h, chosen when it is built (TR_FUZZ_TARGET).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

namespace {
const fuzz::Target* target = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    target = fuzz::FindTarget(TR_FUZZ_TARGET);
    if (!target) {
        std::fprintf(stderr, "no fuzz target named %s\n", TR_FUZZ_TARGET);
        std::abort();
    }
    fuzz::Prepare();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    target->run(fuzz::Bytes(data, size));
    return 0;
}
