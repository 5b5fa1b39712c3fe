// The save file through the save package: the format to the byte, the reading rules, the load
// and save contract, damaged files kept aside, and saves that survive being killed midway.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "game/persistence/saved_properties.h"
#include "platform/core/log.h"
#include "platform/storage/paths.h"
#include "support/full_disk.h"

namespace {

namespace fs = std::filesystem;
using namespace Quarn::SlotDecorator;
namespace save = platform::save;

// What a load handed to its completion. The initial values, EmptyData and zero calls, match no
// outcome expected here, so a completion that never ran cannot pass for a result.
struct Loaded {
    std::optional<SavedProperties> data;
    SaveResult result = SaveResult::EmptyData;
    std::string message;
    int calls = 0;
};

class SaveFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/save_file_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        path = dir + "/DressUpSaveData";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::pair<SaveResult, std::string> Save(const SavedProperties& p, const std::string& where) {
        // This pair stays in place if the completion is never called, and the comparisons in the
        // tests then fail visibly.
        std::pair<SaveResult, std::string> out{SaveResult::EmptyData, "not called"};
        // The completion writes to a local by reference, which works only because it runs before
        // Save returns when the last argument is false.
        save::Save(
            p, where,
            [&](SaveResult r, const std::string& m) {
                out = {r, m};
            },
            false);
        return out;
    }
    Loaded Load(const std::string& where) {
        Loaded l;
        // The record type has to be spelled out, since none of the arguments lets the compiler
        // deduce it.
        save::Load<SavedProperties>(
            where,
            [&](std::optional<SavedProperties> d, SaveResult r, const std::string& m) {
                // Calls are counted rather than flagged, so a completion that ran twice would be
                // noticed.
                l.data = std::move(d), l.result = r, l.message = m, ++l.calls;
            },
            false);
        return l;
    }
    std::string Read(const std::string& where) {
        // A file that cannot be read gives the same empty text as an empty file, so tests that
        // must tell them apart ask fs::exists.
        return platform::ReadWholeFile(where).value_or("");
    }
    // Binary mode keeps the bytes as given, and the temporary stream closes before the function
    // returns, so a load may follow at once.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::vector<std::string> FilesBeside() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        // Directory iteration has no defined order; sorting makes the indexes used by the tests
        // meaningful.
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string dir, path;
    platform::ScopedLogCapture log;
};

// The exact bytes of a default record. Several tests also compare against it to show that a file
// was left untouched or written anew.
const char* kDefaultText =
    R"({"musicVolume":1,"fxVolume":1,"highScore":0,"lives":0,"isRemoveAdsPurchased":false,"equippedItems":[]})";

TEST_F(SaveFileTest, WritesCompactAsciiJsonInFieldOrder) {
    EXPECT_EQ(Save(SavedProperties(), path), std::make_pair(SaveResult::Success, std::string()));
    EXPECT_EQ(Read(path), kDefaultText);

    SavedProperties p;
    // 0.1f is not exactly 0.1; widened to double it would print as 0.10000000149. The file must
    // hold the short form.
    p.musicVolume = 0.1f;
    p.fxVolume = 0.5f;
    p.highScore = -7;
    p.lives = 3;
    p.isRemoveAdsPurchased = true;
    p.equippedItems = {{"Hat", "Crown"},
                       {"Hair", "Crown"},
                       {"Hat_1", "H\xC3\xBCt \xE5\xB8\xBD\xF0\x9F\x8E\xA9 \xFF!"},
                       {"Hat_2", "a\"b\\c\nd\x01"}};
    ASSERT_EQ(Save(p, path).first, SaveResult::Success);
    // Each character outside ASCII (and each stray byte) is one "?".
    EXPECT_EQ(
        Read(path),
        R"({"musicVolume":0.1,"fxVolume":0.5,"highScore":-7,"lives":3,"isRemoveAdsPurchased":true,"equippedItems":[)"
        R"({"slotName":"Hat","itemName":"Crown"},{"slotName":"Hair","itemName":"Crown"},{"slotName":"Hat_1","itemName":"H?t ?? ?!"},)"
        R"({"slotName":"Hat_2","itemName":"a\"b\\c\nd\u0001"}]})");

    Loaded back = Load(path);
    ASSERT_TRUE(back.data);
    EXPECT_FLOAT_EQ(back.data->musicVolume, 0.1f);
    // The replacement loses the original for good: reading back gives the question marks, while
    // the escaped characters of the next name return intact.
    EXPECT_EQ(back.data->equippedItems[2].itemName, "H?t ?? ?!");
    EXPECT_EQ(back.data->equippedItems[3].itemName, "a\"b\\c\nd\x01");
    // A finished save leaves no temporary file next to the real one.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SaveFileTest, ReadsByKeyWithDefaultsAndKeepsWhatItDoesNotUse) {
    struct Case {
        const char* text;
        SavedProperties expected;
    };
    SavedProperties base;
    // Applies a change to a copy of the default record, so each case names only the fields that
    // differ and base stays as it is.
    auto with = [&](auto change) {
        SavedProperties p = base;
        change(p);
        return p;
    };
    // Only itemName is set. The slot name stays missing, which is not the same as empty text: a
    // later save leaves its key out.
    EquippedSlotData noSlot;
    noSlot.itemName = "Crown";
    const Case cases[] = {
        {"{}", base},
        {R"({"musicVolume":0.5,"unknown":[1,{"x":2}],"lives":4})",
         with([](SavedProperties& p) { p.musicVolume = 0.5f, p.lives = 4; })},
        {R"({"equippedItems":null,"highScore":3.0})",
         with([](SavedProperties& p) { p.highScore = 3; })},
        {R"({"equippedItems":[{"itemName":"Crown"},null,{"slotName":"Hat","itemName":null,"extra":1}]})",
         with([&](SavedProperties& p) {
             EquippedSlotData hat;
             hat.slotName = "Hat";
             p.equippedItems = {noSlot, EquippedSlotData(), hat};
         })},
        {"{\"equippedItems\":[{\"slotName\":\"Hat\",\"itemName\":\"H\xC3\xBCt\"}]}",
         with([](SavedProperties& p) {
             p.equippedItems = {{"Hat", "H??t"}};
         })},
        {R"({"fxVolume":1e300})", with([](SavedProperties& p) { p.fxVolume = 3.40282347e38f; })},
        {R"({"highScore":-2147483648,"lives":2147483647})",
         with([](SavedProperties& p) { p.highScore = -2147483647 - 1, p.lives = 2147483647; })},
        // A name given twice is no damage: the last one counts, even over a bad first value.
        {R"({"lives":"many","lives":7,"equippedItems":[{"slotName":"A","slotName":"Hat"}]})",
         with([](SavedProperties& p) {
             p.lives = 7;
             // Starts from a default slot so that itemName stays missing; the two-value form used
             // above would set it. The repeated slotName shows that the last value also wins
             // inside a list element.
             p.equippedItems = {EquippedSlotData()};
             p.equippedItems[0].slotName = "Hat";
         })},
    };
    for (const Case& c : cases) {
        Write(c.text);
        Loaded l = Load(path);
        // Has to be fatal, because the comparison below dereferences the optional.
        ASSERT_TRUE(l.data) << c.text << ": " << l.message;
        EXPECT_EQ(l.result, SaveResult::Success);
        EXPECT_EQ(l.message, "");
        EXPECT_EQ(*l.data, c.expected) << c.text;
    }
    // What the game does not use goes back out as it came in; a missing text stays missing.
    Write(R"({"musicVolume":0.5,"equippedItems":[{"itemName":"Crown"}]})");
    // Record fields missing from the file are written with their defaults, such as fxVolume 1, but
    // the slot's missing slotName gets no key.
    ASSERT_EQ(Save(*Load(path).data, path).first, SaveResult::Success);
    EXPECT_EQ(
        Read(path),
        R"({"musicVolume":0.5,"fxVolume":1,"highScore":0,"lives":0,"isRemoveAdsPurchased":false,"equippedItems":[{"itemName":"Crown"}]})");
}

TEST_F(SaveFileTest, LoadReportsEachOutcomeBeforeReturning) {
    Loaded missing = Load(path);
    EXPECT_EQ(missing.calls, 1);
    EXPECT_FALSE(missing.data);
    EXPECT_EQ(missing.result, SaveResult::Error);
    EXPECT_EQ(missing.message, "File does not exists " + path);

    Write("");
    Loaded empty = Load(path);
    EXPECT_EQ(empty.calls, 1);
    EXPECT_FALSE(empty.data);
    // Success does not promise data: for an empty file the result is Success and the optional is
    // empty, so a caller has to check both.
    EXPECT_EQ(empty.result, SaveResult::Success);
    EXPECT_EQ(empty.message, "");
    EXPECT_TRUE(fs::exists(path)) << "an empty file is no saved data, not damage";

    // A folder where the file should be is reported like a decoding failure and, like damage,
    // moved aside whole, so that the next save can write the file.
    fs::remove(path);
    // The inner folder makes the obstacle non-empty and serves as a mark to recognise it by after
    // the move.
    fs::create_directories(path + "/inside");
    Loaded unreadable = Load(path);
    EXPECT_EQ(unreadable.result, SaveResult::Error);
    EXPECT_EQ(unreadable.message,
              "Deserialization Error: " + path + " is a folder, not a regular file");
    EXPECT_FALSE(fs::exists(path));
    // The new name is not fixed here; any entry that still contains the inner folder proves that
    // the whole tree was moved.
    bool kept = false;
    for (auto& e : fs::directory_iterator(dir))
        kept = kept || fs::is_directory(e.path() / "inside");
    EXPECT_TRUE(kept) << "the folder is kept under another name";
}

TEST_F(SaveFileTest, ADamagedFileIsKeptAsideAndNamedInTheLog) {
    // The text comes from a file because a string built from a plain literal would end at the
    // first NUL.
    platform::Result<std::string> trailingFile = platform::ReadWholeFile(
        std::string(DRESSUP_SOURCE_DIR) + "/tests/fixtures/hostile/save_trailing_nul");
    ASSERT_TRUE(trailingFile);
    const std::string& trailing = *trailingFile;
    // These mark where tolerance ends. 1e999 does not even fit a double, unlike 1e300, which is
    // cut to a float. 2147483648 is one past the 32-bit range and 9223372036854775808 one past the
    // 64-bit range. A 3 in the list is damage where a null is not, and 1 does not pass for true.
    const std::string damaged[] = {
        "{\"equippedItems\":[{\"slotName\":\"Hat\",",
        // A whole record, then a NUL and junk: the reader must not stop there.
        trailing, R"({"musicVolume":1e999})", "[1,2]", "null", R"({"lives":"many"})",
        R"({"highScore":2147483648})", R"({"lives":9223372036854775808})",
        R"({"equippedItems":[3]})", R"({"isRemoveAdsPurchased":1})"};
    for (const std::string& text : damaged) {
        // Starts each case in an empty folder, so the file count below covers this case only. The
        // folder is made again under the same name, so path stays valid.
        fs::remove_all(dir);
        fs::create_directory(dir);
        log->Clear();
        Write(text);
        Loaded l = Load(path);
        EXPECT_FALSE(l.data) << text;
        EXPECT_EQ(l.result, SaveResult::Error) << text;
        EXPECT_EQ(l.message.rfind("Deserialization Error: ", 0), 0u) << l.message;

        std::vector<std::string> files = FilesBeside();
        // Exactly one file means the damaged one was renamed, not copied.
        ASSERT_EQ(files.size(), 1u) << text;
        const std::string& aside = files[0];
        // DressUpSaveData.damaged-YYYYMMDD-HHMMSS
        ASSERT_EQ(aside.rfind("DressUpSaveData.damaged-", 0), 0u) << aside;
        // Comparing lengths checks the shape of the time stamp without depending on the clock.
        EXPECT_EQ(aside.size(), std::string("DressUpSaveData.damaged-20240101-120000").size())
            << aside;
        EXPECT_EQ(Read(dir + "/" + aside), text);
        ASSERT_EQ(log->Entries().size(), 1u);
        EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Warning);
        EXPECT_EQ(log->Entries()[0].message.rfind("[save] " + path + " is damaged (", 0), 0u)
            << log->Entries()[0].message;
        EXPECT_NE(log->Entries()[0].message.find("kept it as " + dir + "/" + aside),
                  std::string::npos);

        // The next save writes a new file; the damaged one stays where it was put.
        ASSERT_EQ(Save(SavedProperties(), path).first, SaveResult::Success);
        EXPECT_EQ(Read(path), kDefaultText);
        EXPECT_EQ(Read(dir + "/" + aside), text);
    }
    // A second damaged file in the same second gets a name of its own.
    Write("{");
    // The text written just before replaces the good save left by the last case. That case's
    // damaged file is still in the folder, so two more make three.
    Load(path);
    Write("{{");
    Load(path);
    std::vector<std::string> files = FilesBeside();
    ASSERT_EQ(files.size(), 3u);
    // Joining the texts gives "{{{" whichever of the two sorts first, and shows that neither
    // overwrote the other.
    EXPECT_EQ(Read(dir + "/" + files[1]) + Read(dir + "/" + files[2]), "{{{");
}

TEST_F(SaveFileTest, AFailedSaveSaysWhyAndLeavesTheOldFile) {
    ASSERT_EQ(Save(SavedProperties(), path).first, SaveResult::Success);

    SavedProperties broken;
    // JSON has no way to write NaN, so the save must fail while building the text, before the
    // existing file is touched.
    broken.musicVolume = std::nanf("");
    EXPECT_EQ(
        Save(broken, path),
        std::make_pair(SaveResult::Error,
                       std::string("Serialization Error: musicVolume is not a finite number")));
    EXPECT_EQ(Read(path), kDefaultText);

    // A regular file used as a folder makes the write itself fail, which is reported with a
    // different prefix from a record that cannot be turned into text.
    std::ofstream(dir + "/plain") << "x";
    auto [result, message] = Save(SavedProperties(), dir + "/plain/DressUpSaveData");
    EXPECT_EQ(result, SaveResult::Error);
    EXPECT_EQ(message.rfind("File Write Error: ", 0), 0u) << message;
    EXPECT_NE(message.find("plain/DressUpSaveData"), std::string::npos) << message;

    EXPECT_EQ(Save(SavedProperties(), "").first, SaveResult::Error);
    EXPECT_EQ(Load("").message, "File does not exists ");
    // A save without a completion still writes.
    fs::remove(path);
    save::Save(SavedProperties(), path, nullptr, false);
    EXPECT_EQ(Read(path), kDefaultText);
}

// A child saves two outfits in turn, as fast as it can, and is killed at a random moment; every
// time, the file must load and hold one of the two outfits whole.
TEST_F(SaveFileTest, KilledInTheMiddleOfSavesTheFileHoldsTheOutfitBeforeOrAfter) {
    SavedProperties full, small;
    // With 222 slots one outfit is far larger than the other, so a cut-off or mixed file would
    // match neither.
    for (int i = 0; i < 222; ++i)
        full.equippedItems.emplace_back("Slot" + std::to_string(i), "Item" + std::to_string(i));
    small.equippedItems = {{"Hat", "Crown"}};
    small.lives = 1;
    // Puts a whole file in place first, so a child killed before its first save completes still
    // leaves something to load.
    ASSERT_EQ(Save(small, path).first, SaveResult::Success);

    // The fixed seed repeats the sequence of delays; where the kill actually lands still depends
    // on scheduling.
    std::mt19937 random(12345);
    int sawFull = 0, sawSmall = 0;
    for (int round = 0; round < 60; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child never leaves this loop, so it cannot go on to run the rest of the test as
            // a second process. It starts with the full outfit and then alternates.
            for (uint64_t n = 0;; ++n) save::Save(n % 2 ? small : full, path, nullptr, false);
        }
        // Waits between 500 and 4499 microseconds, so the kill falls at different points of the
        // saves.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + random() % 4000));
        kill(child, SIGKILL);
        int status = 0;
        // Reaps the child and makes sure it is gone, so nothing is still writing when the file is
        // loaded.
        waitpid(child, &status, 0);
        // Confirms that the signal ended the child; one that had exited by itself would not have
        // tested an interrupted save.
        ASSERT_TRUE(WIFSIGNALED(status));

        // The folder is not cleaned between rounds, so later saves also have to cope with whatever
        // an interrupted one left behind.
        Loaded l = Load(path);
        ASSERT_TRUE(l.data) << "round " << round << ": " << l.message;
        ASSERT_TRUE(*l.data == full || *l.data == small)
            << "round " << round << ": " << Read(path).substr(0, 200);
        (*l.data == full ? sawFull : sawSmall)++;
    }
    EXPECT_GT(sawFull + sawSmall, 0);
    // Setting a damaged file aside logs a warning, so an empty log shows that no round went that
    // way.
    EXPECT_TRUE(log->Entries().empty()) << log->Entries().front().message;
}

}  // namespace

TEST_F(SaveFileTest, AFifoInTheFilesPlaceIsReportedAndKeptWithoutWaitingOnIt) {
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // the watchdog is set up before the load.
    test_support::ScopedWatchdog watchdog(20);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    // Hides the fixture's capture of the same name, so the check on the log below asks this one.
    platform::ScopedLogCapture log;
    Loaded l = Load(path);
    EXPECT_FALSE(l.data);
    EXPECT_EQ(l.result, SaveResult::Error);
    EXPECT_EQ(l.message, "Deserialization Error: " + path + " is a FIFO, not a regular file");
    std::vector<std::string> files = FilesBeside();
    ASSERT_EQ(files.size(), 1u);
    // Looks only at the file type; reading the text back, as other tests do, could wait forever on
    // a FIFO.
    EXPECT_TRUE(fs::is_fifo(dir + "/" + files[0])) << files[0];
    EXPECT_TRUE(log->Contains("kept it as " + dir + "/" + files[0]));
    // With the FIFO moved away the name is free again, and the save creates a regular file there.
    ASSERT_EQ(Save(SavedProperties(), path).first, SaveResult::Success);
    EXPECT_EQ(Read(path), kDefaultText);
}
