// DataDirLock: flock on a small file in the data folder, with the holder's process id inside
// so the refusal can name it.
#include "platform/store/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/core/log.h"

namespace wf {

namespace {

std::string holderOf(int fd) {
    char buf[32] = {};
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    std::string text(buf, n > 0 ? size_t(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

}  // namespace

std::unique_ptr<DataDirLock> DataDirLock::acquire(const std::filesystem::path& dir,
                                                  std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A read-only folder may still hold the file from an earlier run; a read lock of it works.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        Log::info("data folder " + dir.string() + ": no lock file (" +
                      std::error_code(errno, std::generic_category()).message() +
                      "); not guarding against a second copy of the game",
                  "store");
        return std::unique_ptr<DataDirLock>(new DataDirLock(-1));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        const std::string pid = holderOf(fd);
        ::close(fd);
        if (err == EWOULDBLOCK) {
            error = "another copy of Wayfare" +
                    (pid.empty() ? std::string() : " (process " + pid + ")") +
                    " is already running on the data folder " + dir.string() +
                    "; close it first, or start this one with --data-dir OTHER_FOLDER";
        } else {
            error = "cannot lock the data folder " + dir.string() + ": " +
                    std::error_code(err, std::generic_category()).message();
        }
        return nullptr;
    }
    const std::string mine = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] ssize_t n = ::pwrite(fd, mine.data(), mine.size(), 0);
    }
    return std::unique_ptr<DataDirLock>(new DataDirLock(fd));
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

}  // namespace wf
