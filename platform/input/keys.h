#pragma once
// The keys the game reads, by name. Escape doubles as the phone's back key.
#include <cstdint>
#include <string_view>

namespace platform {

// clang-format off
enum class Key : uint8_t {
    Unknown,
    Escape, Return, Space, Backspace, Tab, Left, Right, Up, Down,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};
// clang-format on

/// The name replay files use: "Escape", "P", "7", "F11"; empty for Unknown.
std::string_view KeyName(Key key);
/// A key by name, ignoring case ("p" and "P" alike); "Back" is Escape. Unknown if none.
Key KeyFromName(std::string_view name);
/// The key an SDL keycode stands for (layout-aware, so "P" is the key that types p).
Key KeyFromSdl(int32_t keycode);

}  // namespace platform
