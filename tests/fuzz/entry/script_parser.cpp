// libFuzzer entry point: script parser. Run by ./run fuzz.
#include "tests/fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, unsigned long size) {
    wf::fuzz::scriptParser(data, size);
    return 0;
}
