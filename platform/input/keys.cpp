/*
 * Translates between Key values, their text names and SDL keycodes. One table, indexed by Key and
 * built on first use, serves both name directions: KeyName reads a slot, and KeyFromName scans the
 * slots for a match. SDL codes skip the table and go through range arithmetic or a switch. Input
 * with no match comes back as Key::Unknown or an empty name, not as an error.
 */
#include "platform/input/keys.h"

#include <SDL.h>

#include <array>
#include <string>

namespace platform {

namespace {

constexpr size_t kCount = static_cast<size_t>(Key::Count);

const std::array<std::string, kCount>& Names() {
    static const std::array<std::string, kCount> names = [] {
        std::array<std::string, kCount> n;
        n[size_t(Key::Escape)] = "Escape";
        n[size_t(Key::Return)] = "Return";
        n[size_t(Key::Space)] = "Space";
        n[size_t(Key::Backspace)] = "Backspace";
        n[size_t(Key::Tab)] = "Tab";
        n[size_t(Key::Left)] = "Left";
        n[size_t(Key::Right)] = "Right";
        n[size_t(Key::Up)] = "Up";
        n[size_t(Key::Down)] = "Down";
        // The arithmetic in these loops relies on A to Z, Num0 to Num9 and F1 to F12 being
        // unbroken runs in the enum: i = 2 lands on Key::C. A key added inside a run would shift
        // the names after it.
        for (int i = 0; i < 26; ++i) n[size_t(Key::A) + i] = std::string(1, char('A' + i));
        for (int i = 0; i < 10; ++i) n[size_t(Key::Num0) + i] = std::string(1, char('0' + i));
        for (int i = 0; i < 12; ++i) n[size_t(Key::F1) + i] = "F" + std::to_string(i + 1);
        return n;
    }();
    return names;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::string_view KeyName(Key key) {
    size_t i = static_cast<size_t>(key);
    return i < kCount ? std::string_view(Names()[i]) : std::string_view();
}

Key KeyFromName(std::string_view name) {
    if (name.empty()) return Key::Unknown;
    // The alias is tested apart from the table, so KeyName still gives "Escape" for a key read as
    // "Back".
    if (SameIgnoringCase(name, "Back")) return Key::Escape;
    const auto& names = Names();
    // Starts at 1 to skip Unknown, whose slot is left empty.
    for (size_t i = 1; i < kCount; ++i)
        if (SameIgnoringCase(name, names[i])) return static_cast<Key>(i);
    return Key::Unknown;
}

Key KeyFromSdl(int32_t code) {
    if (code >= SDLK_a && code <= SDLK_z) return static_cast<Key>(size_t(Key::A) + (code - SDLK_a));
    if (code >= SDLK_0 && code <= SDLK_9)
        return static_cast<Key>(size_t(Key::Num0) + (code - SDLK_0));
    if (code >= SDLK_F1 && code <= SDLK_F12)
        return static_cast<Key>(size_t(Key::F1) + (code - SDLK_F1));
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        default:
            return Key::Unknown;
    }
}

}  // namespace platform
