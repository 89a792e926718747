// Contract checks: a programming error (a call the platform's rules forbid, such as
// Engine::flush() from inside a component) is reported through one place. Builds with
// WF_CONTRACTS (the test build) stop at the first one, naming it, so such a fault cannot pass a
// test unseen; other builds log one error line and the caller refuses the call.
//
//   if (!WF_EXPECTS(!inFrame_, "Engine::flush() called during a frame")) return;
//
// Bad data (a scene file, a save) is not a contract violation: it is logged and handled.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wf {

// Reports a violation and returns false, for use in a condition.
bool contractViolated(const char* condition, const std::string& message, const char* file,
                      int line);

// Whether violations stop the process (WF_CONTRACTS builds) when no handler is installed.
bool contractsStop();

// Collects violations instead of stopping, for tests of the refusals themselves.
class ContractCapture {
  public:
    ContractCapture();
    ~ContractCapture();
    ContractCapture(const ContractCapture&) = delete;
    ContractCapture& operator=(const ContractCapture&) = delete;
    const std::vector<std::string>& violations() const { return violations_; }
    bool contains(const std::string& text) const;

  private:
    friend bool contractViolated(const char*, const std::string&, const char*, int);
    std::vector<std::string> violations_;
    ContractCapture* previous_;
};

}  // namespace wf

#define WF_EXPECTS(cond, message) \
    ((cond) ? true : ::wf::contractViolated(#cond, (message), __FILE__, __LINE__))
