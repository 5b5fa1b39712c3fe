#pragma once
// Shared by the fuzz targets: a private scratch folder per process, input written to a file in
// it (the readers under test take files, as the game does), and a quiet log.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/core/log.h"

namespace fuzz {

inline const std::string& ScratchDir() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/dressup-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        platform::Log::SetTerminalEnabled(false);
        return std::string(pattern);
    }();
    return dir;
}

// Writes the input to `name` in the scratch folder and gives its path.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    std::string path = ScratchDir() + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    return path;
}

// Empties the scratch folder but for `keep` (damaged files are moved aside under new names).
inline void ClearScratch(const std::string& keep = {}) {
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator(ScratchDir(), ec))
        if (e.path().filename() != keep) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace fuzz
