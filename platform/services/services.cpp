/*
 * Gives game code its platform name, URL opening, clock and random numbers, with settings that
 * replace the real system for repeatable runs. The constructor fixes the platform, URL log and
 * seed. OpenURL() then picks log, launch or a plain log line, Now() prefers a fixed time when one
 * is set, and both random methods draw from one generator, so the order of calls affects their
 * results.
 */
#include "platform/services/services.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/core/log.h"

namespace platform {

namespace {

std::string DesktopPlatform() {
    const std::string name = SDL_GetPlatform();
    if (name == "Linux") return "linux";
    if (name == "Windows") return "windows";
    if (name == "Mac OS X") return "macos";
    // Other names are just lowercased, which turns SDL's "Android" and "iOS" into the spellings
    // IsKnownPlatform() accepts.
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

uint64_t FreshSeed() {
    std::random_device device;
    uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    // The clock is mixed in because std::random_device may be deterministic on some
    // implementations.
    seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // Zero is the "pick one for me" value, so it must not come back as a real seed.
    return seed ? seed : 1;
}

}  // namespace

Services::Services(std::string platformName, std::string urlLogPath, bool launch, uint64_t seed)
    : platform_(platformName.empty() ? DesktopPlatform() : std::move(platformName)),
      urlLog_(std::move(urlLogPath)),
      launch_(launch),
      rng_(seed ? seed : FreshSeed()) {
    // An unknown name is only warned about and stays in use.
    if (!IsKnownPlatform(platform_))
        Log::Warning("[services] unknown platform \"" + platform_ + "\"");
}

void Services::OpenURL(const std::string& url) {
    // Recorded before any attempt, so the list also holds URLs whose logging or launch fails.
    opened_.push_back(url);
    // A log path takes priority over launching: with one set, no browser opens, even if the log
    // can't be written.
    if (!urlLog_.empty()) {
        std::FILE* file = std::fopen(urlLog_.c_str(), "a");
        if (!file) {
            Log::Error("[services] cannot open the URL log " + urlLog_ + ": " +
                       std::strerror(errno));
            return;
        }
        const std::string line = url + '\n';
        bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
        // fclose() is tested first so that the file is closed even after a short write; buffered
        // data may also fail only at this point.
        if (std::fclose(file) != 0 || !written)
            Log::Error("[services] cannot write to the URL log " + urlLog_ + ": " +
                       std::strerror(errno));
        return;
    }
    if (launch_) {
        if (SDL_OpenURL(url.c_str()) != 0)
            Log::Error("[services] cannot open " + url + ": " + SDL_GetError());
        return;
    }
    Log::Info("[services] URL not opened (no window): " + url);
}

// Works byte by byte, so a space becomes %20 and a two-byte UTF-8 character becomes two escapes,
// such as %C3%A9.
std::string Services::EscapeURL(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Where char is signed, a high byte would be negative and index outside `hex` without this
        // cast.
        auto byte = static_cast<unsigned char>(c);
        // Spelled out rather than isalnum(), which follows the locale and may pass high bytes.
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                          (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
    return out;
}

bool Services::IsKnownPlatform(std::string_view name) {
    return name == "linux" || name == "windows" || name == "macos" || name == "android" ||
           name == "ios";
}

LocalTime Services::Now() const {
    if (hasFixedTime_) return fixedTime_;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    LocalTime t;
    // std::tm counts years from 1900 and months from 0, so 124 and 0 mean January 2024.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    return t;
}

int Services::RandomRange(int min, int max) {
    // The upper bound is exclusive: (0, 3) gives 0, 1 or 2. An empty or reversed range returns min
    // without advancing the generator, and past this check max - 1 can't overflow.
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(rng_);
}

float Services::RandomValue() {
    // 24 random bits fill a float's mantissa exactly, so 1.0 can never come out (a float
    // uniform_real_distribution can round up to it).
    return static_cast<float>(rng_() >> 40) * (1.0f / 16777216.0f);
}

}  // namespace platform
