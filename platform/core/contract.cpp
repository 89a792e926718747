// Contract checks: the report, the stop in checked builds, and the capture for tests.
#include "platform/core/contract.h"

#include <cstdio>
#include <cstdlib>

#include "platform/core/log.h"

namespace wf {

namespace {
// The innermost capture, on the main thread only: contracts guard the engine's own calls.
thread_local ContractCapture* capture = nullptr;
}  // namespace

bool contractsStop() {
#ifdef WF_CONTRACTS
    return true;
#else
    return false;
#endif
}

bool contractViolated(const char* condition, const std::string& message, const char* file,
                      int line) {
    std::string text = message + " (" + condition + ", " + file + ":" + std::to_string(line) + ")";
    if (capture) {
        capture->violations_.push_back(text);  // friend access below
        return false;
    }
    Log::error("contract violated: " + text, "core");
    if (contractsStop()) {
        std::fprintf(stderr, "wayfare: contract violated: %s\n", text.c_str());
        std::fflush(stderr);
        std::abort();
    }
    return false;
}

ContractCapture::ContractCapture() : previous_(capture) {
    capture = this;
}
ContractCapture::~ContractCapture() {
    capture = previous_;
}

bool ContractCapture::contains(const std::string& text) const {
    for (auto& v : violations_)
        if (v.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace wf
