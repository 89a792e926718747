// libFuzzer entry point: scene loader. Run by ./run fuzz.
#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
    wf::fuzz::sceneLoader(data, size);
    return 0;
}
