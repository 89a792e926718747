// DataDirLock: one game per data folder. Two copies on one folder would each keep their own
// cache of the store and overwrite each other's purchases and claims; the second one is refused.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace wf {

class DataDirLock {
  public:
    // Takes the folder's lock file ("wayfare.lock", an advisory flock held while the game runs;
    // the kernel drops it when the process ends, however it ends). nullptr with `error` saying
    // who holds it when another game does. A folder where the lock file cannot be made at all
    // (read-only) is not refused: the store cannot write there either.
    static std::unique_ptr<DataDirLock> acquire(const std::filesystem::path& dir,
                                                std::string& error);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    bool held() const { return fd_ >= 0; }  // false when the folder gave no lock file
    static constexpr const char* kFileName = "wayfare.lock";

  private:
    explicit DataDirLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace wf
