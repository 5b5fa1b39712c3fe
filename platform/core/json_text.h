#pragma once
// Parsing a whole outside file's text as one JSON document, for the readers built on the general
// JSON library: every way the text can be wrong comes back as a message, never as an exception.
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

namespace platform {

// False with `error` set when `text` is not exactly one JSON document. The library stops at a
// NUL byte as at the end of the text, so a document followed by a NUL and junk would pass: any
// NUL counts as damage here. Numbers beyond the double range (1e999) are errors too.
template <class Json>
bool ParseJsonText(std::string_view text, Json& out, std::string& error) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        const auto at = static_cast<const char*>(nul) - text.data();
        error = "a NUL byte at offset " + std::to_string(at) + " (content after the document)";
        return false;
    }
    try {
        out = Json::parse(text.begin(), text.end());
        return true;
    } catch (const std::exception& e) {
        // The library's "[json.exception.parse_error.101] " tells a reader nothing.
        error = e.what();
        if (error.starts_with("[json.exception.")) {
            if (auto end = error.find("] "); end != std::string::npos) error.erase(0, end + 2);
        }
        return false;
    }
}

}  // namespace platform
