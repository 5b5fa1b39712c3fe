#include "platform/storage/paths.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/core/huge_pages.h"
#include "platform/core/json_doc.h"
#include "platform/core/log.h"
#include "platform/core/parts.h"
#include "platform/web/web.h"

namespace platform {

namespace {

Failure OsFail(const std::string& what, const std::string& path, int err) {
    return Fail(what + " " + path + ": " + std::strerror(err));
}

std::string ParentDir(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string StripTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ProductInfo LoadProductInfo(const std::string& contentDir) {
    ProductInfo info;
    const std::string path = contentDir + "/settings/product.json";
    Result<std::string> text = ReadWholeFile(path);
    if (!text) {
        Log::Warning("[paths] no product file, using the default names: " + text.error());
        return info;
    }
    JsonDoc doc;
    JsonValue json;
    if (doc.ParseFile(std::move(text).value())) json = doc.Root();
    if (!json.IsObject()) {
        Log::Warning("[paths] " + path + " is not a JSON object; using the default names");
        return info;
    }
    // Each name is taken on its own, so one bad field does not throw away the other.
    auto take = [&](const char* key, std::string& into) {
        JsonValue it = json.Find(key);
        if (!it) return;
        if (!it.IsString() || it.AsString().empty()) {
            Log::Warning("[paths] " + path + ": \"" + key +
                         "\" must be a non-empty string; using the default");
            return;
        }
        into = std::string(it.AsString());
    };
    take("productName", info.productName);
    take("companyName", info.companyName);
    return info;
}

std::string ResolveDataDir(const std::optional<std::string>& override, const ProductInfo& product) {
    if (override) {
        if (override->empty()) {
            Log::Error("[paths] the data folder given is empty");
            return {};
        }
        std::string dir = StripTrailingSlashes(*override);
        if (Result<> made = MakeDirs(dir); !made) {
            Log::Error("[paths] cannot use the data folder: " + made.error());
            return {};
        }
        return dir;
    }
    char* pref = SDL_GetPrefPath(product.companyName.c_str(), product.productName.c_str());
    if (!pref) {
        Log::Error(std::string("[paths] no data folder for \"") + product.productName +
                   "\": " + SDL_GetError());
        return {};
    }
    std::string dir = StripTrailingSlashes(pref);
    SDL_free(pref);
    return dir;
}

Result<> MakeDirs(const std::string& path) {
    if (path.empty()) return Fail("cannot make a folder with an empty name");
    // Walk every prefix ending before a '/', then the whole path.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        if (path[pos - 1] == '/') continue;
        const std::string part = path.substr(0, pos);
        if (::mkdir(part.c_str(), 0755) == 0) continue;
        int err = errno;
        struct stat st;
        if (err == EEXIST && ::stat(part.c_str(), &st) == 0) {
            if (S_ISDIR(st.st_mode)) continue;
            err = ENOTDIR;
        }
        return OsFail("cannot make folder", part, err);
    }
    return Ok();
}

Result<> WriteFileAtomically(const std::string& path, const std::string& data) {
    const std::string temp = path + ".tmp";
    // Whatever stands in the file's place that is not a file (a FIFO, a folder) is kept.
    if (std::string odd = NotRegularFile(path); !odd.empty()) return Fail("cannot replace " + odd);
    // A fresh temporary file: O_EXCL after the unlink, so a FIFO or a link left under its name
    // is never opened (a FIFO would block the write forever).
    if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return OsFail("cannot remove", temp, errno);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return OsFail("cannot create", temp, errno);

    // The data must be on the disk before the rename makes it the file, or a crash could leave
    // the new name pointing at an empty file.
    if (!WriteAll(fd, data)) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return OsFail("cannot write", temp, err);
    }
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return OsFail("cannot sync", temp, err);
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return OsFail("cannot close", temp, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return OsFail("cannot replace", path, err);
    }

    // Syncing the folder makes the rename itself survive a power cut.
    const std::string dir = ParentDir(path);
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return OsFail("cannot open folder", dir, errno);
    int syncResult = ::fsync(dirFd);
    int err = errno;
    ::close(dirFd);
    // Some file systems cannot sync a folder at all (EINVAL); the file is in place regardless.
    if (syncResult != 0 && err != EINVAL) return OsFail("cannot sync folder", dir, err);
    // In a browser the folder lives in memory: the change must also reach the page's storage.
    return KeepFileChange(path, /*removed=*/false);
}

std::string NotRegularFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    if (S_ISREG(st.st_mode)) return {};
    const char* kind = S_ISDIR(st.st_mode)    ? "a folder"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                                              : "not a regular file";
    return path + " is " + kind + ", not a regular file";
}

namespace {

// A scene of tens of megabytes is copied out of the page cache faster by several threads, each
// into its own part of `data`; the bytes read, all of `data`, or 0 when any part came up short
// or failed (the caller then reads the file from the start in the one loop, which says why).
constexpr size_t kReadInParallelFrom = size_t{16} << 20;

size_t ReadInParallel(int fd, std::string& data) {
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    if (threads < 2) return 0;
    std::atomic<bool> whole{true};
    RunInParts(threads, [&](size_t t, bool) {
        size_t at = data.size() * t / threads;
        const size_t to = data.size() * (t + 1) / threads;
        while (at < to) {
            ssize_t n = ::pread(fd, data.data() + at, to - at, static_cast<off_t>(at));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return whole.store(false);
            at += static_cast<size_t>(n);
        }
    });
    return whole ? data.size() : 0;
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path, size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer forever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return OsFail("cannot open", path, errno);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        return OsFail("cannot read", path, err);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        std::string odd = NotRegularFile(path);
        return Fail(odd.empty() ? path + " is not a regular file" : odd);
    }
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        ::close(fd);
        return Fail(path + " is too large (" + std::to_string(st.st_size) + " bytes, at most " +
                    std::to_string(maxBytes) + ")");
    }
    std::string data;
    // One read of the whole file when its size is known (a scene may be megabytes); a file that
    // grows meanwhile is read on to the limit. Whether more follows is asked into a small
    // buffer, so a file read whole is never grown (and zeroed) to twice its size to find out.
    data.reserve(static_cast<size_t>(st.st_size));
    PreferHugePages(data.data(), data.capacity());
    data.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    if (data.size() >= kReadInParallelFrom && !kWebBuild) {
        // The loop below goes on from the file offset: past what the threads read, or from the
        // start when they came up short.
        done = ReadInParallel(fd, data);
        if (::lseek(fd, static_cast<off_t>(done), SEEK_SET) < 0) {
            int err = errno;
            ::close(fd);
            return OsFail("cannot read", path, err);
        }
    }
    char probe[4096];
    for (;;) {
        bool full = done == data.size();
        char* into = full ? probe : data.data() + done;
        size_t room = full ? sizeof probe : data.size() - done;
        ssize_t n = ::read(fd, into, room);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return OsFail("cannot read", path, err);
        }
        if (n == 0) break;
        if (full) {
            if (data.size() + static_cast<size_t>(n) > maxBytes) {
                ::close(fd);
                return Fail(path + " is too large (more than " + std::to_string(maxBytes) +
                            " bytes)");
            }
            data.append(probe, static_cast<size_t>(n));
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    data.resize(done);
    // A file that grew while read may hold spare capacity; pictures keep their text for life.
    if (data.capacity() > data.size() + data.size() / 8) data.shrink_to_fit();
    return data;
}

namespace {

// Unsure answers count as "exists", so a name in doubt is never taken over.
bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &tm);
    return buffer;
}

// Moves a damaged file to a fresh name beside it. link() refuses an existing name, so even a
// name that appears between the check and the move is never overwritten; rename() is the
// fallback for file systems without hard links.
Result<> MoveFileAsideImpl(const std::string& path, std::string& aside) {
    const std::string base = path + ".damaged-" + Timestamp();
    for (int n = 1; n < 1000; ++n) {
        aside = n == 1 ? base : base + "-" + std::to_string(n);
        if (Exists(aside)) continue;
        if (::link(path.c_str(), aside.c_str()) == 0) {
            if (::unlink(path.c_str()) == 0) return Ok();
            return Fail(std::string("cannot remove the old name: ") + std::strerror(errno));
        }
        if (errno == EEXIST) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) return Ok();
        return Fail(std::strerror(errno));
    }
    return Fail("no free name");
}

}  // namespace

Result<> MoveFileAside(const std::string& path, std::string& aside) {
    if (Result<> moved = MoveFileAsideImpl(path, aside); !moved) return moved;
    if (Result<> kept = KeepFileChange(aside, false); !kept) return kept;
    return KeepFileChange(path, /*removed=*/true);
}

}  // namespace platform
