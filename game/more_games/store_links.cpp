/*
 * Builds store addresses and decides which addresses may be opened. The builders escape only the
 * id value and insert the web host as given, so they do not fail on a bad host. Checking is
 * separate: IsValidWebHost judges a host with an optional port, and IsOpenable applies it to the
 * host part of a finished https link.
 */
#include "game/more_games/store_links.h"

namespace Velmora::StoreLinks {

namespace {

// Letters, digits and ( ) * - . _ ~ pass unchanged. A space also returns false, so
// EscapeQueryValue has to handle it before asking here.
bool Escaped(unsigned char b) {
    return b < 0x20 || b > 0x7E || (b >= 0x21 && b <= 0x27) || b == 0x2B || b == 0x2C ||
           b == 0x2F || (b >= 0x3A && b <= 0x40) || (b >= 0x5B && b <= 0x5E) || b == 0x60 ||
           (b >= 0x7B && b <= 0x7D);
}

std::string Https(std::string_view webHost, std::string_view path, std::string_view id) {
    std::string url = "https://";
    url += webHost;
    url += path;
    url += "?id=";
    url += EscapeQueryValue(id);
    return url;
}

}  // namespace

std::string EscapeQueryValue(std::string_view text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Unsigned, because a plain char may be negative for bytes above 0x7F and the shift below
        // would then index outside `hex`.
        auto b = static_cast<unsigned char>(c);
        if (b == 0x20) {
            out += '+';
        } else if (Escaped(b)) {
            out += '%';
            // High half first, in lowercase: "A&B c" becomes "A%26B+c", and "/" becomes "%2f".
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string AppPage(std::string_view packageName) {
    return "market://details?id=" + EscapeQueryValue(packageName);
}

std::string WebPage(std::string_view webHost, std::string_view packageName) {
    return Https(webHost, "/store/apps/details", packageName);
}

std::string DeveloperPage(std::string_view webHost, std::string_view accountName) {
    return Https(webHost, "/store/apps/developer", accountName);
}

std::string DeveloperGamesPage(std::string_view webHost, std::string_view developerId) {
    return Https(webHost, "/store/apps/dev", developerId);
}

platform::Result<> IsValidWebHost(std::string_view host) {
    auto fail = [](std::string text) { return platform::Fail(std::move(text)); };
    std::string_view name = host, port;
    // Splits at the first colon; a second one lands in the port and fails the digit check.
    if (auto colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        // Five digits at most keep the value at 99999 or less, so the sum below cannot overflow.
        if (port.empty() || port.size() > 5)
            return fail("the port must be a number from 1 to 65535");
        unsigned value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return fail("the port must be a number from 1 to 65535");
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value < 1 || value > 65535) return fail("the port must be a number from 1 to 65535");
    }
    if (name.empty()) return fail("the host name is empty");
    if (name.size() > 253) return fail("the host name is longer than 253 characters");
    size_t start = 0;
    // The "<=" gives a trailing dot its own empty last part: for "shop." the second round starts
    // at 5, the size, and is refused. For "shop" start becomes 5, past the size of 4, and the loop
    // ends.
    while (start <= name.size()) {
        size_t end = name.find('.', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view label = name.substr(start, end - start);
        if (label.empty()) return fail("the host name has an empty part between dots");
        if (label.size() > 63) return fail("a part of the host name is longer than 63 characters");
        if (label.front() == '-' || label.back() == '-')
            return fail("a part of the host name begins or ends with a hyphen");
        for (char c : label) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-';
            if (!ok) return fail("a host name holds only letters, digits, dots and hyphens");
        }
        start = end + 1;
    }
    return platform::Ok();
}

bool IsOpenable(std::string_view url) {
    // The prefix is 9 characters long, so something must follow it.
    if (url.starts_with("market://")) return url.size() > 9;
    if (!url.starts_with("https://")) return false;
    std::string_view rest = url.substr(8);
    // The host runs to the path; "https:///store/..." (no host) would leave the device to guess.
    size_t slash = rest.find('/');
    return slash != std::string_view::npos && IsValidWebHost(rest.substr(0, slash));
}

}  // namespace Velmora::StoreLinks
