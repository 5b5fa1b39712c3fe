/*
 * Turns a JSON settings file into SimulatorSettings, refusing the whole file at its first problem.
 * ResolveSimulatorSettings picks the path, LoadSimulatorSettings reads the text and
 * ParseSimulatorSettings decodes it, so control passes down that chain and a failure comes back up
 * as a message naming its source. Decoding works on a copy of the caller's settings: Read walks
 * the sections and hands the values to Reader, whose checks either store them or record an error
 * and return false. The copy replaces the caller's settings once all of it has passed.
 */
#include "vendor_sim/ads/simulator_settings.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/json_doc.h"
#include "platform/core/result.h"
#include "platform/storage/paths.h"

namespace platform::ads {

namespace {

using platform::JsonDoc;
using platform::JsonValue;

// Longer than any simulated wait needs; also keeps a typo like 1e9 from freezing an ad.
constexpr double kMaxSeconds = 3600;

// The checks return true when the value is good or the key is absent, and false once error_ is
// set. Callers must stop at the first false: a later failing check would overwrite the message.
class Reader {
  public:
    explicit Reader(const std::string& source) : source_(source) {}
    // What the first check that failed found.
    Failure Failed() const { return platform::Fail(error_); }

    // Returns false so that a check can end with `return Fail(...)`. It hides platform::Fail
    // inside the class, which is why Failed() spells out the namespace. A key may be a dotted
    // path: source "a.json" and key "banner.loadFails" give `a.json: "banner.loadFails": ` and
    // then the reason.
    bool Fail(const std::string& key, const std::string& why) {
        error_ = source_ + ": \"" + key + "\": " + why;
        return false;
    }

    // Only the listed keys may appear in an object, so a misspelt key is not silently ignored.
    bool OnlyKeys(const JsonValue& j, const std::string& where,
                  std::initializer_list<const char*> keys) {
        if (!j.IsObject())
            return where.empty() ? (error_ = source_ + ": expected a JSON object", false)
                                 : Fail(where, "expected an object");
        // By name, so that of two unknown keys the same one is named whatever their order.
        for (const JsonValue& member : j.MembersByName()) {
            std::string key(member.Key());
            bool known = false;
            for (const char* k : keys) known = known || key == k;
            if (!known) {
                std::string list;
                for (const char* k : keys) list += std::string(list.empty() ? "" : ", ") + k;
                return Fail(where.empty() ? key : where + "." + key,
                            "unknown key (expected one of " + list + ")");
            }
        }
        return true;
    }

    bool Seconds(const JsonValue& j, const std::string& where, const char* key, double& out) {
        // An absent key counts as success and leaves `out` alone, which is how a setting keeps its
        // earlier value.
        if (!j.Contains(key)) return true;
        const JsonValue& v = j.Find(key);
        std::string name = where + "." + key;
        if (!v.IsNumber()) return Fail(name, "expected a number of seconds");
        double s = v.AsDouble();
        // Both ends are allowed, so 0 and 3600 pass. NaN needs the isfinite test because it
        // compares false with either bound and would slip through.
        if (!std::isfinite(s) || s < 0 || s > kMaxSeconds)
            return Fail(name, "expected seconds from 0 to 3600, got " + v.Dump());
        out = s;
        return true;
    }

    bool Flag(const JsonValue& j, const std::string& where, const char* key, bool& out) {
        if (!j.Contains(key)) return true;
        if (!j.Find(key).IsBool()) return Fail(where + "." + key, "expected true or false");
        out = j.Find(key).AsBool();
        return true;
    }

    template <class E>
    bool Choice(const JsonValue& j, const std::string& where, const char* key,
                std::initializer_list<std::pair<const char*, E>> names, E& out) {
        if (!j.Contains(key)) return true;
        std::string list;
        for (auto& [n, v] : names) list += std::string(list.empty() ? "\"" : ", \"") + n + "\"";
        const JsonValue& v = j.Find(key);
        if (v.IsString())
            for (auto& [n, value] : names)
                if (v.AsString() == n) return out = value, true;
        return Fail(where + "." + key, "expected " + list + ", got " + v.Dump());
    }

    bool Load(const JsonValue& j, const std::string& where, LoadBehaviour& out,
              double* countdown = nullptr) {
        if (!Seconds(j, where, "loadSeconds", out.loadSeconds)) return false;
        if (!Flag(j, where, "loadFails", out.loadFails)) return false;
        // The banner passes no countdown pointer, and a null one ends the check with true. A stray
        // countdownSeconds there has already been refused by OnlyKeys.
        return !countdown || Seconds(j, where, "countdownSeconds", *countdown);
    }

  private:
    // Held by reference, so the string given to the constructor must outlive the Reader.
    const std::string& source_;
    std::string error_;
};

// Reads every key over `s`; false at the first problem, which `r` keeps.
bool Read(const JsonValue& j, Reader& r, SimulatorSettings& s) {
    // OnlyKeys goes first here and in each section because it also proves that the value is an
    // object before keys are looked up in it.
    if (!r.OnlyKeys(j, "", {"startup", "banner", "interstitial", "rewarded"})) return false;
    if (j.Contains("startup")) {
        const JsonValue& st = j.Find("startup");
        if (!r.OnlyKeys(st, "startup", {"outcome", "seconds"})) return false;
        if (!r.Choice<StartupOutcome>(st, "startup", "outcome",
                                      {{"success", StartupOutcome::Success},
                                       {"failure", StartupOutcome::Failure},
                                       {"silence", StartupOutcome::Silence}},
                                      s.startup))
            return false;
        if (!r.Seconds(st, "startup", "seconds", s.startupSeconds)) return false;
    }
    if (j.Contains("banner")) {
        if (!r.OnlyKeys(j.Find("banner"), "banner", {"loadSeconds", "loadFails"})) return false;
        if (!r.Load(j.Find("banner"), "banner", s.banner)) return false;
    }
    if (j.Contains("interstitial")) {
        const JsonValue& in = j.Find("interstitial");
        if (!r.OnlyKeys(in, "interstitial",
                        {"loadSeconds", "loadFails", "countdownSeconds", "firstAfterSeconds",
                         "minSecondsBetween"}))
            return false;
        if (!r.Load(in, "interstitial", s.interstitial, &s.interstitialCountdownSeconds))
            return false;
        if (!r.Seconds(in, "interstitial", "firstAfterSeconds", s.interstitialFirstAfterSeconds) ||
            !r.Seconds(in, "interstitial", "minSecondsBetween", s.interstitialMinSecondsBetween))
            return false;
    }
    if (j.Contains("rewarded")) {
        const JsonValue& rw = j.Find("rewarded");
        if (!r.OnlyKeys(rw, "rewarded",
                        {"loadSeconds", "loadFails", "countdownSeconds", "outcome"}))
            return false;
        if (!r.Load(rw, "rewarded", s.rewarded, &s.rewardedCountdownSeconds)) return false;
        if (!r.Choice<RewardOutcome>(
                rw, "rewarded", "outcome",
                {{"reward", RewardOutcome::Reward}, {"closedEarly", RewardOutcome::ClosedEarly}},
                s.rewardOutcome))
            return false;
    }
    return true;
}

}  // namespace

Result<> ParseSimulatorSettings(const std::string& text, const std::string& source,
                                SimulatorSettings& out) {
    JsonDoc doc;
    if (Result<> parsed = doc.ParseFile(text); !parsed)
        return platform::Fail(source + ": not valid JSON: " + parsed.error());
    JsonValue j = doc.Root();
    // Starting from the caller's values, not from fresh defaults, makes the text an overlay:
    // {"banner": {"loadFails": true}} changes that one field. `s` may be half updated when Read
    // fails, and is then dropped.
    SimulatorSettings s = out;
    Reader r(source);
    if (!Read(j, r, s)) return r.Failed();
    out = s;
    return Ok();
}

Result<> LoadSimulatorSettings(const std::string& path, SimulatorSettings& out) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return platform::Fail(path + ": no such ad simulator settings file");
    Result<std::string> text = ReadWholeFile(path);
    if (!text)
        return platform::Fail(path +
                              ": cannot read the ad simulator settings file: " + text.error());
    return ParseSimulatorSettings(*text, path, out);
}

Result<> ResolveSimulatorSettings(const std::string& contentDir, const std::string& adsFlag,
                                  SimulatorSettings& out) {
    // A file named by the flag goes straight to the loader, so its absence is a failure, while an
    // absent default file below is a success that leaves `out` unchanged.
    if (!adsFlag.empty()) return LoadSimulatorSettings(adsFlag, out);
    std::filesystem::path file = std::filesystem::path(contentDir) / kDefaultSimulatorSettingsPath;
    std::error_code ec;
    // With an empty contentDir the joined path would be the relative settings/ad_simulator.json,
    // looked up in the working directory, so that case ends before the disk is asked.
    if (contentDir.empty() || !std::filesystem::exists(file, ec)) return Ok();
    return LoadSimulatorSettings(file.string(), out);
}

}  // namespace platform::ads
