#pragma once
// std::from_chars and std::to_chars for floating point, also where the standard library has
// only the integer forms (the web build's libc++): same accepted text, the shortest digits that
// read back as the same value, the same error codes.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

namespace platform {

namespace detail {

// What the public functions do without the standard library's; tests hold them to it.
template <class F>
std::from_chars_result PortableFromChars(const char* first, const char* last, F& out) {
    static_assert(std::is_floating_point_v<F>);
    // strtod reads more than from_chars does: white space, a plus sign, hexadecimal.
    const char* p = first;
    if (p != last && *p == '-') ++p;
    if (p == last || !(*p == '.' || (*p >= '0' && *p <= '9') || *p == 'i' || *p == 'I' ||
                       *p == 'n' || *p == 'N'))
        return {first, std::errc::invalid_argument};
    if (p + 1 < last && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        out = *first == '-' ? -F(0) : F(0);  // from_chars reads the "0" alone
        return {p + 1, std::errc()};
    }
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const F value = std::is_same_v<F, float> ? static_cast<F>(std::strtof(text.c_str(), &end))
                                             : static_cast<F>(std::strtod(text.c_str(), &end));
    const char* stop = first + (end - text.c_str());
    if (stop == first) return {first, std::errc::invalid_argument};
    if (errno == ERANGE && (value == 0 || value == HUGE_VAL || value == -HUGE_VAL ||
                            value == HUGE_VALF || value == -HUGE_VALF))
        return {stop, std::errc::result_out_of_range};
    out = value;
    return {stop, std::errc()};
}

template <class F>
std::to_chars_result PortableToChars(char* first, char* last, F value) {
    static_assert(std::is_floating_point_v<F>);
    // The fewest significant digits that read back as the same value.
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        F back{};
        if (PortableFromChars(buf, buf + n, back).ec == std::errc() && back == value) break;
        if (value != value) break;  // NaN
    }
    if (n <= 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, std::errc()};
}

}  // namespace detail

#if defined(__cpp_lib_to_chars)
template <class F>
std::from_chars_result FloatFromChars(const char* first, const char* last, F& out) {
    return std::from_chars(first, last, out);
}
template <class F>
std::to_chars_result FloatToChars(char* first, char* last, F value) {
    return std::to_chars(first, last, value);
}
#else
template <class F>
std::from_chars_result FloatFromChars(const char* first, const char* last, F& out) {
    return detail::PortableFromChars(first, last, out);
}
template <class F>
std::to_chars_result FloatToChars(char* first, char* last, F value) {
    return detail::PortableToChars(first, last, value);
}
#endif

}  // namespace platform
