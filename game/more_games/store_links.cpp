#include "game/more_games/store_links.h"

namespace Velmora::StoreLinks {

namespace {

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
        auto b = static_cast<unsigned char>(c);
        if (b == 0x20) {
            out += '+';
        } else if (Escaped(b)) {
            out += '%';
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

bool IsOpenable(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("market://"))
        rest = url.substr(9);
    else if (url.starts_with("https://"))
        rest = url.substr(8);
    else
        return false;
    // "https:///store/..." (no host) would leave the device to guess.
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

}  // namespace Velmora::StoreLinks
