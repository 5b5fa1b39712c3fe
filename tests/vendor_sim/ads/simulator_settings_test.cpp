/*
 * Checks how the ad simulator's settings are parsed from JSON text, loaded from a file and chosen
 * by the program. Parsing fills a SimulatorSettings the caller already holds, so the tests look
 * both at the returned Result and at that struct, after success and after failure. Error texts
 * begin with the source name that was passed in, followed by the dotted key where one applies. The
 * file tests build a directory under /tmp or read from the source tree through DRESSUP_SOURCE_DIR.
 */
#include "vendor_sim/ads/simulator_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

using namespace platform::ads;
using ::testing::HasSubstr;

namespace {

TEST(AdSimulatorSettings, ReadsEveryValueAndKeepsDefaultsForMissingOnes) {
    SimulatorSettings s;
    platform::Result<> read = ParseSimulatorSettings(R"({
        "startup": {"outcome": "silence", "seconds": 31},
        "banner": {"loadFails": true},
        "interstitial": {"loadSeconds": 2.5, "countdownSeconds": 7, "firstAfterSeconds": 60,
                         "minSecondsBetween": 90},
        "rewarded": {"loadSeconds": 0, "loadFails": true, "countdownSeconds": 3, "outcome": "closedEarly"}
    })",
                                                     "test", s);
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(s.startup, StartupOutcome::Silence);
    EXPECT_EQ(s.startupSeconds, 31);
    EXPECT_TRUE(s.banner.loadFails);
    // Compared with a fresh SimulatorSettings, so changing the default does not break this test.
    EXPECT_EQ(s.banner.loadSeconds, SimulatorSettings().banner.loadSeconds);
    EXPECT_EQ(s.interstitial.loadSeconds, 2.5);
    EXPECT_FALSE(s.interstitial.loadFails);
    EXPECT_EQ(s.interstitialCountdownSeconds, 7);
    EXPECT_EQ(s.interstitialFirstAfterSeconds, 60);
    EXPECT_EQ(s.interstitialMinSecondsBetween, 90);
    EXPECT_EQ(s.rewarded.loadSeconds, 0);
    EXPECT_TRUE(s.rewarded.loadFails);
    EXPECT_EQ(s.rewardedCountdownSeconds, 3);
    EXPECT_EQ(s.rewardOutcome, RewardOutcome::ClosedEarly);

    // An empty object is valid input: each section may be left out, and the defaults then stand.
    SimulatorSettings empty;
    ASSERT_TRUE(ParseSimulatorSettings("{}", "test", empty));
    EXPECT_EQ(empty.startup, StartupOutcome::Success);
    EXPECT_EQ(empty.rewardOutcome, RewardOutcome::Reward);
}

TEST(AdSimulatorSettings, NamesWhatIsWrongAndChangesNothing) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each error is matched as a prefix, so an entry may stop early where the rest is a long key
    // list or the JSON parser's own wording.
    const Case cases[] = {
        {"{\"startup\": ", "f.json: not valid JSON: "},
        {"[]", "f.json: expected a JSON object"},
        {R"({"startUp": {}})", "f.json: \"startUp\": unknown key (expected one of startup, banner"},
        {R"({"startup": {"outcome": "ok"}})",
         "f.json: \"startup.outcome\": expected \"success\", \"failure\", \"silence\", got \"ok\""},
        {R"({"startup": {"seconds": -1}})",
         "f.json: \"startup.seconds\": expected seconds from 0 to 3600, got -1"},
        {R"({"startup": 5})", "f.json: \"startup\": expected an object"},
        {R"({"banner": {"loadFails": "yes"}})",
         "f.json: \"banner.loadFails\": expected true or false"},
        {R"({"banner": {"countdownSeconds": 3}})",
         "f.json: \"banner.countdownSeconds\": unknown key"},
        {R"({"interstitial": {"minSecondsBetween": -5}})",
         "f.json: \"interstitial.minSecondsBetween\": expected seconds from 0 to 3600, got -5"},
        {R"({"rewarded": {"firstAfterSeconds": 60}})",
         "f.json: \"rewarded.firstAfterSeconds\": unknown key"},
        {R"({"interstitial": {"loadSeconds": "1"}})",
         "f.json: \"interstitial.loadSeconds\": expected a number of seconds"},
        {R"({"rewarded": {"countdownSeconds": 1e9}})",
         "f.json: \"rewarded.countdownSeconds\": expected seconds from 0 to 3600"},
        {R"({"startup": {"seconds": 1e999}})",
         "f.json: not valid JSON: number overflow parsing '1e999'"},
        {R"({"rewarded": {"outcome": "closed"}})",
         "f.json: \"rewarded.outcome\": expected \"reward\", \"closedEarly\", got \"closed\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimulatorSettings s;
        // 42 is a marker that appears in none of the inputs. If parsing wrote to the struct before
        // finding the error, or reset it to defaults, the last check of the loop would see another
        // number.
        s.startupSeconds = 42;
        platform::Result<> read = ParseSimulatorSettings(c.text, "f.json", s);
        EXPECT_FALSE(read);
        EXPECT_THAT(read.error(), ::testing::StartsWith(c.error));
        EXPECT_EQ(s.startupSeconds, 42) << "left as it was";
    }
}

TEST(AdSimulatorSettings, FilesAndTheProgramsChoiceOfFile) {
    // mkdtemp writes the generated name over the XXXXXX, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ad_settings_XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    SimulatorSettings s;

    // Loading a named file directly fails when it is missing, whereas resolving with an empty flag
    // accepts a missing default file.
    platform::Result<> none = LoadSimulatorSettings((dir / "none.json").string(), s);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.error(), (dir / "none.json").string() + ": no such ad simulator settings file");

    // No flag and no default file: the defaults.
    platform::Result<> defaults = ResolveSimulatorSettings(dir.string(), "", s);
    EXPECT_TRUE(defaults) << defaults.error();
    EXPECT_EQ(s.startup, StartupOutcome::Success);
    // A flag names a file that must exist.
    platform::Result<> gone =
        ResolveSimulatorSettings(dir.string(), (dir / "gone.json").string(), s);
    EXPECT_FALSE(gone);
    EXPECT_THAT(gone.error(), HasSubstr("gone.json: no such ad simulator settings file"));

    // An ofstream does not create directories, so the folder of the default path has to exist
    // before the file is written.
    std::filesystem::create_directories(dir / "settings");
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the next line reads it.
    std::ofstream(dir / kDefaultSimulatorSettingsPath) << R"({"startup": {"outcome": "failure"}})";
    platform::Result<> shipped = ResolveSimulatorSettings(dir.string(), "", s);
    EXPECT_TRUE(shipped) << shipped.error();
    EXPECT_EQ(s.startup, StartupOutcome::Failure);
    // Both files exist now, and Silence instead of Failure shows that the flag wins over the
    // default file.
    std::ofstream(dir / "other.json") << R"({"startup": {"outcome": "silence"}})";
    EXPECT_TRUE(ResolveSimulatorSettings(dir.string(), (dir / "other.json").string(), s));
    EXPECT_EQ(s.startup, StartupOutcome::Silence);
    // Only a missing default file falls back to the defaults; one that is present but malformed is
    // an error.
    std::ofstream(dir / kDefaultSimulatorSettingsPath) << "{oops";
    platform::Result<> broken = ResolveSimulatorSettings(dir.string(), "", s);
    EXPECT_FALSE(broken);
    EXPECT_THAT(broken.error(), HasSubstr("ad_simulator.json: not valid JSON"));
    std::filesystem::remove_all(dir);
}

// 1e999 is beyond what a double can hold (about 1.8e308), so it fails as JSON, before the 0 to
// 3600 range check could apply.
TEST(AdSimulatorSettings, AFileWithANumberBeyondRangeIsAnErrorNamingIt) {
    const std::string path =
        std::string(DRESSUP_SOURCE_DIR) + "/tests/fixtures/hostile/ads_huge_seconds.json";
    SimulatorSettings s;
    platform::Result<> read = LoadSimulatorSettings(path, s);
    EXPECT_FALSE(read);
    EXPECT_EQ(read.error(), path + ": not valid JSON: number overflow parsing '1e999'");
}

// Guards the settings file kept under content/ against edits the parser would refuse, such as a
// misspelt key.
TEST(AdSimulatorSettings, TheShippedFileIsValid) {
    SimulatorSettings s;
    platform::Result<> read = LoadSimulatorSettings(
        std::string(DRESSUP_SOURCE_DIR) + "/content/" + kDefaultSimulatorSettingsPath, s);
    EXPECT_TRUE(read) << read.error();
}

}  // namespace
