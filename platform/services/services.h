#pragma once
// What the game asks of the device: open a URL, identify the platform, the local time, and a
// random generator that tests can seed.
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct LocalTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class Services {
  public:
    // `platformName` empty: this desktop ("linux", "windows" or "macos"). `urlLogPath`: where
    // opened URLs are appended, one a line, instead of being launched. `launch`: hand URLs to
    // the desktop (only in a real window, and only without a URL log).
    Services(std::string platformName, std::string urlLogPath, bool launch, uint64_t seed);

    // Opens a URL. Every URL is also kept in OpenedUrls() for tests.
    void OpenURL(const std::string& url);
    const std::vector<std::string>& OpenedUrls() const { return opened_; }

    // Percent-escapes everything but unreserved characters (A-Z a-z 0-9 - _ . ~).
    static std::string EscapeURL(std::string_view text);

    // "linux", "windows", "macos", "android" or "ios".
    const std::string& PlatformName() const { return platform_; }
    bool IsAndroid() const { return platform_ == "android"; }
    bool IsIOS() const { return platform_ == "ios"; }
    static bool IsKnownPlatform(std::string_view name);

    LocalTime Now() const;
    // Tests pin the clock.
    void SetFixedTime(const LocalTime& t) { fixedTime_ = t, hasFixedTime_ = true; }

    // Uniform integer in [min, max) (max exclusive; min when the range is empty).
    int RandomRange(int min, int max);
    float RandomValue();  // [0, 1)
    void Seed(uint64_t seed) { rng_.seed(seed); }

  private:
    std::string platform_;
    std::string urlLog_;
    bool launch_;
    std::vector<std::string> opened_;
    std::mt19937_64 rng_;
    LocalTime fixedTime_;
    bool hasFixedTime_ = false;
};

}  // namespace platform
