#pragma once
// Product identity and the folders the game writes to.
#include <optional>
#include <string>

namespace platform {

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

// Makes a folder and its parents; false with `error` set when it cannot. These file helpers
// do not log: `error` names the file and the OS reason, and the caller decides how loud to be.
bool MakeDirs(const std::string& path, std::string* error = nullptr);

// Writes `data` to `path` through a new file (`path` + ".tmp") that is synced and renamed over
// the old one; on failure the old file is left as it was.
bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error = nullptr);

// Moves a damaged file to a fresh name beside it ("<path>.damaged-YYYYMMDD-HHMMSS", then "-2",
// "-3", ...), never overwriting anything; `aside` gets the new name.
bool MoveFileAside(const std::string& path, std::string& aside, std::string& error);

bool ReadWholeFile(const std::string& path, std::string& out, std::string* error = nullptr);

}  // namespace platform
