#include "vendor_sim/screenshot/pictures_folder.h"

#include <cstdlib>
#include <string_view>

#include "platform/storage/paths.h"

namespace platform::screenshot {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The value of XDG_PICTURES_DIR="..." in a user-dirs file: "$HOME/..." or an absolute path,
// with backslash escapes inside the quotes. Empty when the line is not there.
std::string PicturesEntry(const std::string& text, const std::string& home) {
    constexpr std::string_view kKey = "XDG_PICTURES_DIR=";
    std::string found;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.starts_with(kKey)) continue;
        line.remove_prefix(kKey.size());
        std::string value;
        bool quoted = !line.empty() && line.front() == '"';
        if (quoted) line.remove_prefix(1);
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (quoted && c == '"') break;
            if (!quoted && (c == ' ' || c == '\t' || c == '\r')) break;
            if (c == '\\' && i + 1 < line.size()) c = line[++i];
            value += c;
        }
        if (value.starts_with("$HOME"))
            value = home + value.substr(5);
        else if (value.starts_with("${HOME}"))
            value = home + value.substr(7);
        // A later line overrides an earlier one, as when the shell sources the file.
        if (!value.empty() && value.front() == '/') found = value;
    }
    return found;
}

}  // namespace

std::string UserPicturesFolder() {
    const std::string home = WithoutTrailingSlashes(Env("HOME"));
    if (home.empty()) return {};
    std::string config = Env("XDG_CONFIG_HOME");
    if (config.empty()) config = home + "/.config";
    std::string entry;
    if (Result<std::string> text = ReadWholeFile(config + "/user-dirs.dirs"))
        entry = PicturesEntry(*text, home);
    entry = WithoutTrailingSlashes(entry);
    // HOME itself is the tool's answer for "not set"; pictures never go loose in HOME.
    if (entry.empty() || entry == home) return home + "/Pictures";
    return entry;
}

Result<std::string> ResolvePicturesFolder(const std::string& override) {
    std::string folder = override.empty() ? UserPicturesFolder() : WithoutTrailingSlashes(override);
    if (folder.empty())
        return Fail("no pictures folder: HOME is not set and no pictures folder was given");
    if (Result<> made = MakeDirs(folder); !made)
        return Fail("cannot use the pictures folder " + folder + ": " + made.error());
    return folder;
}

}  // namespace platform::screenshot
