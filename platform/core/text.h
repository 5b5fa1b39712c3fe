#pragma once
// Small helpers over text that do not depend on the process locale.
#include <string_view>

namespace platform {

/// ASCII white space: space, tab, line feed, vertical tab, form feed, carriage return.
constexpr bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// `s` without the white space around it.
constexpr std::string_view Trimmed(std::string_view s) {
    size_t begin = 0, end = s.size();
    while (begin < end && IsSpace(s[begin])) ++begin;
    while (end > begin && IsSpace(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

}  // namespace platform
