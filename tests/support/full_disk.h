#pragma once
// A disk that is full past `bytes` for this process: the file-size limit makes every write()
// beyond it fail (EFBIG) as a full disk fails it (ENOSPC), with no mount and no root needed.
// The limit and the signal it would raise are put back at the end of the scope.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>

namespace test_support {

class ScopedFullDisk {
  public:
    explicit ScopedFullDisk(size_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldSignal_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFullDisk() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, oldSignal_);
    }
    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

  private:
    rlimit old_{};
    sighandler_t oldSignal_ = SIG_DFL;
};

// Fails the running test by ending the process if a call does not return in `seconds`: a read
// that waits on a FIFO would otherwise hold the whole suite until its time-out.
class ScopedWatchdog {
  public:
    explicit ScopedWatchdog(unsigned seconds) { alarm(seconds); }
    ~ScopedWatchdog() { alarm(0); }
};

}  // namespace test_support
