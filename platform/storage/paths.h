#pragma once
// Product identity and the folders the game writes to.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace platform {

// The largest file ReadWholeFile takes unless told otherwise: far above any scene or setting.
inline constexpr size_t kMaxReadBytes = size_t(1) << 30;

struct ProductInfo {
    std::string productName = "Dress Up";
    std::string companyName = "Dress Up Studio";
};

// Reads content/settings/product.json ({"productName": ..., "companyName": ...}). A missing
// or damaged file logs a warning and gives the defaults.
ProductInfo LoadProductInfo(const std::string& contentDir);

// The persistent data folder: `override` when given (created if missing), otherwise the
// desktop convention (SDL's preference path for company and product). Empty when no folder
// can be had; an error is logged then. The folder comes back without a trailing '/'.
std::string ResolveDataDir(const std::optional<std::string>& override, const ProductInfo& product);

// Makes a folder and its parents. These file helpers do not log: a failure names the file and
// the OS reason, and the caller decides how loud to be.
Result<> MakeDirs(const std::string& path);

// Writes `data` to `path` through a new file (`path` + ".tmp") that is synced and renamed over
// the old one; every write, the sync and the close are checked, and on failure the new file is
// removed and the old one left as it was. Something at `path` that is not a regular file is
// never replaced.
Result<> WriteFileAtomically(const std::string& path, const std::string& data);

// Moves a damaged file to a fresh name beside it ("<path>.damaged-YYYYMMDD-HHMMSS", then "-2",
// "-3", ...), never overwriting anything; `aside` gets the new name (on failure, the name last
// tried, for the message).
Result<> MoveFileAside(const std::string& path, std::string& aside);

// Reads a regular file whole. Anything else under the name (a FIFO, a folder, a device) is
// refused without waiting on it, as is a file of more than `maxBytes`.
Result<std::string> ReadWholeFile(const std::string& path, size_t maxBytes = kMaxReadBytes);

// Empty when `path` is a regular file or is not there; otherwise what it is, as
// "<path> is a FIFO, not a regular file".
std::string NotRegularFile(const std::string& path);

}  // namespace platform
