/*
 * Tests the preference store, which holds ints and strings by key in memory and keeps them in a
 * JSON file. Setters change memory and mark the store dirty, Flush writes the file and clears that
 * mark, and Load replaces memory with what the file holds. A file that cannot be used is moved to
 * a new name and the store starts empty, so the tests look at both the folder and the log. One
 * test kills a child process during flushes to check that the file is replaced as a whole.
 */
#include "platform/storage/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "platform/core/log.h"
#include "platform/storage/paths.h"
#include "support/full_disk.h"

namespace fs = std::filesystem;
using platform::PrefStore;

namespace {

// Each test gets its own folder, with path_ as the store's usual place in it. The file itself does
// not exist until a test writes it.
class PrefsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/prefs_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        dir_ = pattern;
        path_ = dir_ + "/prefs.json";
    }
    void TearDown() override { fs::remove_all(dir_); }

    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A failed read is recorded as a test failure and gives an empty string, so the caller can
    // carry on with its comparisons.
    static std::string ReadRaw(const std::string& path) {
        platform::Result<std::string> out = platform::ReadWholeFile(path);
        EXPECT_TRUE(out) << path;
        return out.value_or("");
    }
    // Every name in the folder that a damaged file was moved to.
    std::vector<std::string> AsideFiles() const {
        std::vector<std::string> out;
        for (auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            // rfind with position 0 tests for a prefix, which leaves out prefs.json itself and its
            // temporary file.
            if (name.rfind("prefs.json.damaged-", 0) == 0) out.push_back(entry.path().string());
        }
        return out;
    }

    // Read from the source tree, whose location the build supplies as a macro, so the working
    // folder does not matter.
    static std::string Fixture(const std::string& name) {
        platform::Result<std::string> out = platform::ReadWholeFile(
            std::string(DRESSUP_SOURCE_DIR) + "/tests/fixtures/hostile/" + name);
        EXPECT_TRUE(out) << name;
        return out.value_or("");
    }

    std::string dir_, path_;
};

TEST_F(PrefsTest, IntsAndStringsSurviveFlushAndLoad) {
    PrefStore out(path_);
    out.SetInt("zero", 0);
    out.SetInt("min", INT_MIN);
    out.SetInt("max", INT_MAX);
    out.SetString("empty", "");
    out.SetString("text", "quote \" backslash \\ newline \n tab \t");
    out.SetString("unicode", "h\xC3\xA9llo \xE2\x9C\x93");
    // Slashes, dots and spaces are plain parts of a key and must not be taken as a path into
    // nested values.
    out.SetString("key with spaces/and.dots", "ok");
    out.SetString("became string", "x");
    out.SetInt("became string", 5);  // the last type written wins
    out.SetString("became string", "y");
    out.SetInt("gone", 1);
    // Removed before the first flush, so the key must not reach the file.
    out.DeleteKey("gone");
    EXPECT_TRUE(out.Dirty());
    ASSERT_TRUE(out.Flush());
    EXPECT_FALSE(out.Dirty());

    PrefStore in(path_);
    in.SetInt("stale", 9);  // Load replaces what was in memory
    in.Load();
    EXPECT_EQ(in.GetInt("zero", -1), 0);
    EXPECT_EQ(in.GetInt("min"), INT_MIN);
    EXPECT_EQ(in.GetInt("max"), INT_MAX);
    EXPECT_TRUE(in.HasKey("empty"));
    // A stored empty string is a value: the fallback is for a missing key or one of the other
    // type.
    EXPECT_EQ(in.GetString("empty", "fallback"), "");
    EXPECT_EQ(in.GetString("text"), "quote \" backslash \\ newline \n tab \t");
    EXPECT_EQ(in.GetString("unicode"), "h\xC3\xA9llo \xE2\x9C\x93");
    EXPECT_EQ(in.GetString("key with spaces/and.dots"), "ok");
    EXPECT_EQ(in.GetString("became string"), "y");
    EXPECT_FALSE(in.HasKey("gone"));
    EXPECT_FALSE(in.HasKey("stale"));
    // SetInt had marked this store dirty. Load clears the mark, since memory now matches the file.
    EXPECT_FALSE(in.Dirty());

    // Clearing has to reach the disk as well, or the old keys would return at the next load.
    in.DeleteAll();
    ASSERT_TRUE(in.Flush());
    PrefStore cleared(path_);
    cleared.Load();
    EXPECT_FALSE(cleared.HasKey("max"));
}

TEST_F(PrefsTest, GettersReturnTheFallbackForTheOtherType) {
    PrefStore store;
    store.SetInt("number", 7);
    store.SetString("word", "12");
    EXPECT_EQ(store.GetString("number", "fb"), "fb");
    EXPECT_EQ(store.GetInt("word", -3), -3);  // a numeric string is still a string
    EXPECT_EQ(store.GetInt("missing", 42), 42);
    EXPECT_EQ(store.GetString("missing", "fb"), "fb");
}

TEST_F(PrefsTest, InMemoryStoreFlushesWithoutTouchingTheDisk) {
    // Built without a path, so the store has no file to write. Flush still succeeds and clears the
    // dirty mark, which lets callers treat both kinds of store alike.
    PrefStore store;
    store.SetInt("a", 1);
    platform::Result<> flushed = store.Flush();
    EXPECT_TRUE(flushed);
    EXPECT_FALSE(store.Dirty());
    EXPECT_EQ(flushed.error(), "");
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(PrefsTest, MissingFileIsAnEmptyStoreWithoutMessages) {
    platform::ScopedLogCapture log;
    PrefStore store(path_);
    // No file is the normal state of a first start, not damage: nothing is logged, moved or
    // created.
    store.Load();
    EXPECT_FALSE(store.HasKey("anything"));
    EXPECT_TRUE(log->Entries().empty());
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(PrefsTest, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The store takes one flat object of ints and strings, so valid JSON of another shape counts
    // as damage too. 3000000000 is above the int maximum of 2147483647 and must not wrap, and
    // 1e999 is beyond the largest double, about 1.8e308. The binary case passes its length of 4
    // because it starts with a NUL.
    const std::pair<const char*, std::string> cases[] = {
        {"not json", "{\"volume\": 3,"},
        {"empty file", ""},
        {"binary", std::string("\x00\xFF{}", 4)},
        {"array", "[1, 2]"},
        {"bare string", "\"volume\""},
        {"float", "{\"volume\": 0.5}"},
        {"bool", "{\"volume\": true}"},
        {"null", "{\"volume\": null}"},
        {"nested", "{\"volume\": {\"music\": 1}}"},
        {"too big for int", "{\"volume\": 3000000000}"},
        {"too small for int", "{\"volume\": -3000000000}"},
        {"beyond the double range", "{\"volume\": 1e999}"},
        // The JSON reader stops at a NUL as at the end: what follows must still count.
        {"a NUL and junk after the document", Fixture("prefs_trailing_nul.json")},
    };
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Clears the copy left by the previous case so that exactly one is expected below. The
        // names are collected before the first removal, so the folder does not change while it is
        // being listed.
        for (auto& f : AsideFiles()) fs::remove(f);
        WriteRaw(path_, bytes);

        platform::ScopedLogCapture log;
        PrefStore store(path_);
        store.Load();

        EXPECT_FALSE(store.HasKey("volume"));
        // The damaged file is moved, not copied, which leaves its old place free for the next
        // flush.
        EXPECT_FALSE(fs::exists(path_));
        auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // The copy must be identical to the last byte, so that whatever it still holds can be
        // recovered by hand.
        EXPECT_EQ(ReadRaw(aside[0]), bytes);
        ASSERT_EQ(log->Entries().size(), 1u);
        EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Warning);
        EXPECT_TRUE(log->Contains(path_));
        EXPECT_TRUE(log->Contains(aside[0]));
        EXPECT_EQ(log->Entries()[0].message.rfind("[prefs] ", 0), 0u);

        // The store is usable afterwards and writes a fresh file in the old place.
        store.SetInt("volume", 2);
        ASSERT_TRUE(store.Flush());
        PrefStore again(path_);
        again.Load();
        EXPECT_EQ(again.GetInt("volume"), 2);
    }
}

TEST_F(PrefsTest, RepeatedDamageNeverOverwritesAnEarlierCopy) {
    // Within one second the timestamped name repeats, so later copies need "-2", "-3".
    std::set<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        // Different text in each round makes an overwritten copy visible as a missing entry in the
        // set.
        std::string bytes = "damaged #" + std::to_string(i);
        expected.insert(bytes);
        WriteRaw(path_, bytes);
        platform::ScopedLogCapture log;
        PrefStore store(path_);
        store.Load();
    }
    std::set<std::string> kept;
    for (auto& f : AsideFiles()) kept.insert(ReadRaw(f));
    // Contents and count are compared but not the names, because the clock may move to the next
    // second between rounds.
    EXPECT_EQ(AsideFiles().size(), 3u);
    EXPECT_EQ(kept, expected);
}

TEST_F(PrefsTest, FlushIntoAnUnwritablePlaceFailsAndKeepsTheOldFile) {
    // Tests run as root, so permissions cannot block a write; a file where a folder should
    // be, or a folder where the temporary file should go, can.
    struct Case {
        const char* name;
        std::string storePath;
        std::string blocker;  // made a folder (with content) before flushing
        const char* reason;
    };
    const std::string notADir = dir_ + "/plain-file";
    WriteRaw(notADir, "I am a file");
    // The first case cannot create anything below a regular file. In the second the target is free
    // but its temporary name is a folder, and the content inside keeps that folder from being
    // removed as if it were an empty leftover.
    const Case cases[] = {
        {"parent is a regular file", notADir + "/prefs.json", "", std::strerror(ENOTDIR)},
        {"temporary name is taken by a folder", path_, path_ + ".tmp", std::strerror(EISDIR)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, so the check at the end compares against a known old
        // version.
        WriteRaw(path_, "{\"old\": 1}\n");
        if (!c.blocker.empty()) fs::create_directories(c.blocker + "/inside");

        platform::ScopedLogCapture log;
        PrefStore store(c.storePath);
        store.SetInt("new", 2);
        platform::Result<> flushed = store.Flush();
        const std::string& error = flushed.error();
        EXPECT_FALSE(flushed);
        EXPECT_TRUE(store.Dirty());  // still unsaved, a later flush may succeed
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        ASSERT_EQ(log->Count("[prefs] "), 1);
        EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Error);
        EXPECT_TRUE(log->Contains(c.storePath));
        EXPECT_TRUE(log->Contains(c.reason));
        EXPECT_EQ(ReadRaw(path_), "{\"old\": 1}\n");

        // Takes the blocker away again so that a further case would start without it.
        if (!c.blocker.empty()) fs::remove_all(c.blocker);
    }
}

TEST_F(PrefsTest, InvalidUtf8IsSavedInsteadOfLosingTheStore) {
    platform::ScopedLogCapture log;
    PrefStore store(path_);
    store.SetInt("level", 4);
    store.SetString("name", "bad \xFF byte");
    ASSERT_TRUE(store.Flush());
    // The caller is told once about the changed text, while the flush itself succeeds.
    EXPECT_EQ(log->Count("UTF-8"), 1);

    PrefStore in(path_);
    in.Load();
    EXPECT_EQ(in.GetInt("level"), 4);
    // The byte FF cannot occur in UTF-8 and comes back as U+FFFD, the replacement character,
    // stored as EF BF BD. The text around it and the other key are unharmed.
    EXPECT_EQ(in.GetString("name"), "bad \xEF\xBF\xBD byte");
}

// A store killed at any moment during a flush leaves one complete version of the file.
TEST_F(PrefsTest, KilledMidFlushLeavesAWholeOldOrNewFile) {
    // 2000 values of more than 200 characters make over 400000 bytes, so a flush lasts long enough
    // to be hit. Both versions have the same keys and lengths and differ in the tag letter, so a
    // mixture could not be told by size, just by comparing bytes.
    auto fill = [](PrefStore& store, char tag) {
        for (int i = 0; i < 2000; ++i)
            store.SetString("key" + std::to_string(i), std::string(200, tag) + std::to_string(i));
    };
    // The exact bytes each version has on disk.
    std::string bytesA, bytesB;
    {
        PrefStore a(dir_ + "/a.json"), b(dir_ + "/b.json");
        fill(a, 'A');
        fill(b, 'B');
        ASSERT_TRUE(a.Flush());
        ASSERT_TRUE(b.Flush());
        bytesA = ReadRaw(dir_ + "/a.json");
        bytesB = ReadRaw(dir_ + "/b.json");
        ASSERT_NE(bytesA, bytesB);
    }

    // Kills are spread over a few flush lengths so they land at every stage of a flush,
    // however fast this disk syncs.
    long long flushUs = 1;
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        {
            // Puts version A back at the start of a round. A killed child may have left its
            // temporary file behind, so this flush also shows that such a leftover does not block
            // the next save.
            PrefStore start(path_);
            fill(start, 'A');
            auto t0 = std::chrono::steady_clock::now();
            ASSERT_TRUE(start.Flush());
            auto took = std::chrono::steady_clock::now() - t0;
            flushUs = std::max<long long>(
                flushUs, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
        }
        // With a flush of 5000 microseconds the delay lies between 0 and 16000. The extra 1000
        // keeps a useful spread when flushes are very short.
        std::uniform_int_distribution<long long> delayUs(0, 3 * flushUs + 1000);
        pid_t child = fork();
        ASSERT_GE(child, 0) << std::strerror(errno);
        if (child == 0) {
            PrefStore store(path_);
            // Starts with B because the file holds A, so the first flush already changes it. The
            // loop has no normal end: the child runs until it is killed or a flush fails.
            for (bool useB = true;; useB = !useB) {
                fill(store, useB ? 'B' : 'A');
                // _exit skips exit handlers and the flushing of inherited output buffers. The
                // child must not return into the test framework either, where TearDown would
                // delete the folder the parent is still using.
                if (!store.Flush()) _exit(1);
            }
        }
        usleep(static_cast<useconds_t>(delayUs(rng)));
        // kill also succeeds on a child that has ended but has not been waited for, so an early
        // exit shows up in the status below and not here.
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        // Waiting also guarantees that the child is gone before the file is read.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Anything but our kill means the child stopped on its own, e.g. a failed flush.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

        std::string bytes = ReadRaw(path_);
        // Compared inside EXPECT-style truth checks, with the size as the message, so a failure
        // does not print two texts of 400000 bytes.
        ASSERT_TRUE(bytes == bytesA || bytes == bytesB) << "file has " << bytes.size() << " bytes";

        platform::ScopedLogCapture log;
        PrefStore loaded(path_);
        loaded.Load();
        EXPECT_TRUE(log->Entries().empty());
        // This is the last key that fill sets, and its first character is the tag, so the loaded
        // store must agree with the version found on disk.
        EXPECT_EQ(loaded.GetString("key1999").front(), bytes == bytesA ? 'A' : 'B');
    }
}

}  // namespace

namespace {

TEST_F(PrefsTest, AFifoInTheFilesPlaceIsKeptAsideWithoutWaitingOnIt) {
    // Set up first, since a plain open of the FIFO for reading would block with no writer around.
    test_support::ScopedWatchdog watchdog(20);
    ASSERT_EQ(mkfifo(path_.c_str(), 0644), 0) << std::strerror(errno);
    platform::ScopedLogCapture log;
    PrefStore store(path_);
    store.Load();
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 1u);
    // Moving it is a rename, which needs no open and keeps its kind. Copying the contents would
    // have to read from it and wait.
    EXPECT_TRUE(fs::is_fifo(aside[0])) << "kept, under a new name";
    ASSERT_EQ(log->Entries().size(), 1u);
    // The reason in brackets is the reader's own error text, so the path appears twice in the
    // message.
    EXPECT_EQ(log->Entries()[0].message, "[prefs] " + path_ + " is damaged (" + path_ +
                                             " is a FIFO, not a regular file); kept as " +
                                             aside[0] + ", starting with empty preferences");
    store.SetInt("volume", 2);
    ASSERT_TRUE(store.Flush());
    // The flush creates a new regular file, as the FIFO no longer occupies the name.
    EXPECT_TRUE(fs::is_regular_file(path_));
}

}  // namespace
