/*
 * Checks a services object built from four arguments: platform name, URL log path, launch flag and
 * random seed. The early tests cover pure functions, the clock and the generator. The Linux tests
 * then follow a URL to one of three ends: a line in the log file, a launch through the desktop
 * opener, or a note in the program log. That a URL was not launched is shown by launching a later
 * marker URL and finding it alone in the opener's output.
 */
#include "platform/services/services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/core/log.h"

namespace fs = std::filesystem;
using platform::Services;

namespace {

// A missing file reads as an empty string, since nothing can be copied from a stream that failed
// to open. WaitForLaunch relies on that while the opener has not yet created its output.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The last case passes its length of 4 because a string built from the bare literal would end at
// the leading NUL and test nothing.
TEST(EscapeURL, KeepsOnlyUnreservedCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"AZaz09-_.~", "AZaz09-_.~"},
        {"a b", "a%20b"},
        {"a+b=c&d", "a%2Bb%3Dc%26d"},
        {"https://x.y/?q=1#f", "https%3A%2F%2Fx.y%2F%3Fq%3D1%23f"},
        {"100%", "100%25"},
        {"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
        {"\xC3\xA9", "%C3%A9"},  // UTF-8 bytes one by one, upper-case hex
        {std::string("\0\n\x7F\xFF", 4), "%00%0A%7F%FF"},
    };
    for (auto& [in, out] : cases) EXPECT_EQ(Services::EscapeURL(in), out) << in;
}

TEST(Platform, KnownNames) {
    const std::pair<const char*, bool> cases[] = {
        {"linux", true},  {"windows", true}, {"macos", true},     {"android", true}, {"ios", true},
        {"Linux", false}, {"", false},       {"mac os x", false}, {"linux ", false}, {"web", false},
    };
    // The match is exact: "Linux" and "linux " with a trailing space are both unknown.
    for (auto& [name, known] : cases) EXPECT_EQ(Services::IsKnownPlatform(name), known) << name;
}

TEST(Platform, GivenNameIsKeptAndEmptyMeansThisDesktop) {
    // The capture starts before the first object is built, so messages from the constructors are
    // caught too.
    platform::ScopedLogCapture log;
    Services android("android", "", false, 1);
    EXPECT_EQ(android.PlatformName(), "android");
    EXPECT_TRUE(android.IsAndroid());
    EXPECT_FALSE(android.IsIOS());
    EXPECT_TRUE(Services("ios", "", false, 1).IsIOS());

    Services desktop("", "", false, 1);
    EXPECT_TRUE(Services::IsKnownPlatform(desktop.PlatformName())) << desktop.PlatformName();
#ifdef __linux__
    EXPECT_EQ(desktop.PlatformName(), "linux");
#endif
    // This has to run before the unknown name below is used, because that one is expected to log a
    // message.
    EXPECT_TRUE(log->Entries().empty());

    // An unknown name is reported once but still kept as given, not replaced by the desktop's
    // name.
    Services odd("toaster", "", false, 1);
    EXPECT_EQ(odd.PlatformName(), "toaster");
    EXPECT_EQ(log->Count("[services] "), 1);
}

TEST(Time, FixedTimeIsReturnedAndLiveTimeIsLocal) {
    Services services("linux", "", false, 1);
    // Taken on both sides, since a second may tick over in between.
    auto local = [] {
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        return tm;
    };
    std::tm before = local();
    platform::LocalTime t = services.Now();
    std::tm after = local();
    auto same = [&](const std::tm& tm) {
        // std::tm counts years from 1900 and months from 0, so February 2024 is held there as 124
        // and 1.
        return t.year == tm.tm_year + 1900 && t.month == tm.tm_mon + 1 && t.day == tm.tm_mday &&
               t.hour == tm.tm_hour && t.minute == tm.tm_min && t.second == tm.tm_sec;
    };
    EXPECT_TRUE(same(before) || same(after));

    // All six values differ, so two swapped fields would show up.
    services.SetFixedTime({2024, 2, 29, 23, 59, 58});
    platform::LocalTime fixed = services.Now();
    EXPECT_EQ(fixed.year, 2024);
    EXPECT_EQ(fixed.month, 2);
    EXPECT_EQ(fixed.day, 29);
    EXPECT_EQ(fixed.hour, 23);
    EXPECT_EQ(fixed.minute, 59);
    EXPECT_EQ(fixed.second, 58);
}

TEST(Random, SameSeedSameSequence) {
    Services a("linux", "", false, 42), b("linux", "", false, 42), c("linux", "", false, 43);
    std::vector<int> seqA, seqB, seqC;
    // The draws are interleaved on purpose: if a and b shared one generator, they would take
    // different parts of its sequence and seqA would not equal seqB.
    for (int i = 0; i < 50; ++i) {
        seqA.push_back(a.RandomRange(0, 1000000));
        seqB.push_back(b.RandomRange(0, 1000000));
        seqC.push_back(c.RandomRange(0, 1000000));
    }
    EXPECT_EQ(seqA, seqB);
    EXPECT_NE(seqA, seqC);

    a.Seed(42);  // reseeding starts the sequence over
    EXPECT_EQ(a.RandomRange(0, 1000000), seqA[0]);

    // Seed 0 asks for a fresh seed, so two such generators do not agree.
    Services r1("linux", "", false, 0), r2("linux", "", false, 0);
    std::vector<int> s1, s2;
    // Eight draws from 2^30 values each make a chance match of two independent sequences about 1
    // in 2^240.
    for (int i = 0; i < 8; ++i) {
        s1.push_back(r1.RandomRange(0, 1 << 30));
        s2.push_back(r2.RandomRange(0, 1 << 30));
    }
    EXPECT_NE(s1, s2);
}

TEST(Random, RangeExcludesMaxAndEmptyRangeGivesMin) {
    Services services("linux", "", false, 7);
    std::set<int> seen;
    // With five possible values, 2000 even draws miss a given one with a chance of 0.8^2000, so
    // the set below can demand all five. The fixed seed keeps the outcome the same from run to
    // run.
    for (int i = 0; i < 2000; ++i) {
        int v = services.RandomRange(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));

    // Equal or reversed bounds return the lower argument. In the last pair, and in the full range
    // further down, the distance between the bounds does not fit in an int, so it cannot be
    // computed in that type without overflow.
    const std::pair<int, int> empty[] = {{5, 5}, {5, 2}, {INT_MAX, INT_MIN}};
    for (auto& [lo, hi] : empty) EXPECT_EQ(services.RandomRange(lo, hi), lo) << lo << " " << hi;
    EXPECT_EQ(services.RandomRange(9, 10), 9);
    for (int i = 0; i < 100; ++i) EXPECT_LT(services.RandomRange(INT_MIN, INT_MAX), INT_MAX);

    float lowest = 1, highest = 0;
    // The chance that 10000 even draws all miss the lowest hundredth is 0.99^10000, about 10^-44,
    // so both ends of the range should be reached.
    for (int i = 0; i < 10000; ++i) {
        float v = services.RandomValue();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lowest = std::min(lowest, v), highest = std::max(highest, v);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}

#ifdef __linux__
// Puts a stand-in desktop URL opener first on PATH that appends each URL it gets to a file,
// so tests can see what was really handed to the desktop.
class OpenURLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/services_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        dir_ = pattern;
        launched_ = dir_ + "/launched.txt";
        const std::string opener = dir_ + "/xdg-open";
        // The stream is a temporary that closes at the end of the statement, so the script is
        // complete before it is made executable. It appends, which keeps the URLs of earlier
        // launches.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << launched_ << "'\n";
        ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
        // Copied at once, because the pointer from getenv may stop being valid after setenv.
        if (const char* path = std::getenv("PATH")) oldPath_ = path;
        setenv("PATH", (dir_ + ":" + oldPath_.value_or("/usr/bin:/bin")).c_str(), 1);
    }
    void TearDown() override {
        // A PATH that was unset is removed again, which is not the same as setting it to an empty
        // string.
        if (oldPath_)
            setenv("PATH", oldPath_->c_str(), 1);
        else
            unsetenv("PATH");
        fs::remove_all(dir_);
    }

    // The opener runs detached, so wait until `url` shows up (or give up after a while).
    std::string WaitForLaunch(const std::string& url) {
        // 500 rounds of 10 ms make about 5 seconds. The newline is part of the search, so a
        // half-written line does not count, nor does a longer URL that starts with this one. The
        // whole text is returned, which lets callers see URLs they did not expect.
        for (int i = 0; i < 500; ++i) {
            std::string text = ReadText(launched_);
            if (text.find(url + "\n") != std::string::npos) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ReadText(launched_);
    }

    std::string dir_, launched_;
    std::optional<std::string> oldPath_;
};

TEST_F(OpenURLTest, UrlLogRecordsUrlsAndLaunchesNothing) {
    const std::string urlLog = dir_ + "/urls.txt";
    platform::ScopedLogCapture log;
    // Launching is allowed here, yet the log path takes precedence over it.
    Services services("linux", urlLog, /*launch=*/true, 1);
    services.OpenURL("https://example.com/a?x=1");
    services.OpenURL("https://example.com/b");
    EXPECT_EQ(ReadText(urlLog), "https://example.com/a?x=1\nhttps://example.com/b\n");
    EXPECT_EQ(services.OpenedUrls(),
              (std::vector<std::string>{"https://example.com/a?x=1", "https://example.com/b"}));

    // A later real launch acts as a marker: by the time it arrives, a wrongly launched URL
    // from above would have arrived too.
    Services launcher("linux", "", /*launch=*/true, 1);
    launcher.OpenURL("https://example.com/marker");
    // Equality, not a search: any other URL in the opener's output fails the test.
    EXPECT_EQ(WaitForLaunch("https://example.com/marker"), "https://example.com/marker\n");
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(OpenURLTest, WithoutWindowOrLogTheUrlIsOnlyNoted) {
    platform::ScopedLogCapture log;
    Services services("linux", "", /*launch=*/false, 1);
    services.OpenURL("https://example.com/quiet");
    EXPECT_EQ(services.OpenedUrls(), std::vector<std::string>{"https://example.com/quiet"});
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Info);
    EXPECT_EQ(log->Entries()[0].message,
              "[services] URL not opened (no window): https://example.com/quiet");

    Services launcher("linux", "", /*launch=*/true, 1);
    launcher.OpenURL("https://example.com/marker");
    EXPECT_EQ(WaitForLaunch("https://example.com/marker"), "https://example.com/marker\n");
}

TEST_F(OpenURLTest, UnopenableUrlLogIsAnError) {
    // A regular file used as a folder makes the open fail with ENOTDIR whatever the user's
    // permissions are. The URL must still appear in OpenedUrls, and the error must name both the
    // log path and the reason.
    std::ofstream(dir_ + "/file") << "x";
    const std::string urlLog = dir_ + "/file/urls.txt";
    platform::ScopedLogCapture log;
    Services services("linux", urlLog, /*launch=*/true, 1);
    services.OpenURL("https://example.com/lost");
    EXPECT_EQ(services.OpenedUrls(), std::vector<std::string>{"https://example.com/lost"});
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Error);
    EXPECT_TRUE(log->Contains(urlLog));
    EXPECT_TRUE(log->Contains(std::strerror(ENOTDIR)));
}
#endif

}  // namespace
