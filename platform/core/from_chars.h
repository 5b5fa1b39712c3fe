#pragma once
// std::from_chars and std::to_chars for floating point, also where the standard library has
// only the integer forms (the web build's libc++): same accepted text, the shortest digits that
// read back as the same value, the same error codes.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <charconv>
#include <cstdlib>
#include <string>
#include <system_error>
#include <type_traits>

namespace platform {

template <class F>
std::from_chars_result FloatFromChars(const char* first, const char* last, F& out) {
    static_assert(std::is_floating_point_v<F>);
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
    return std::from_chars(first, last, out);
#else
    // strtod reads more than from_chars does: white space, a plus sign, hexadecimal.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' || *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        out = 0;  // from_chars reads the "0" alone
        return {p + 1, std::errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(text.c_str(), &end);
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    if (errno == ERANGE) return {stop, std::errc::result_out_of_range};
    out = static_cast<F>(d);
    return {stop, std::errc()};
#endif
}

template <class F>
std::to_chars_result FloatToChars(char* first, char* last, F value) {
    static_assert(std::is_floating_point_v<F>);
#if defined(__cpp_lib_to_chars) || (defined(__GLIBCXX__) && __GNUC__ >= 11)
    return std::to_chars(first, last, value);
#else
    // The fewest significant digits that read back as the same value.
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (static_cast<F>(std::strtod(buf, nullptr)) == value || value != value) break;
    }
    if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, std::errc()};
#endif
}

}  // namespace platform
