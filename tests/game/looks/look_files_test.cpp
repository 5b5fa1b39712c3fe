// The colours file and the saved looks: round trips through a new store (a restart), damaged
// files kept aside and named, looks naming gone or locked items, and writes killed midway.
#include "game/looks/look_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "looks_fixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace Quarn::Looks;
using looks_test::Shipped;

class LookFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/look_files_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    void Put(const std::string& path, const std::string& text) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    std::string Text(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    // The names of the files moved aside next to `path`.
    std::vector<std::string> Aside(const std::string& path) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
            if (e.path().filename().string().rfind(fs::path(path).filename().string() + ".damaged-",
                                                   0) == 0)
                out.push_back(e.path().string());
        return out;
    }

    std::string dir;
};

TEST_F(LookFilesTest, ColoursSurviveARestart) {
    std::map<std::string, std::string> colours = {{"SundressDaisy", "Rose"}, {"Beanie", "Sky"}};
    {
        ColourFile file(dir);
        auto none = file.Load();
        ASSERT_TRUE(none) << none.Message();
        EXPECT_TRUE(none->empty());  // first start: no file, nothing chosen
        ASSERT_TRUE(file.Save(colours));
    }
    EXPECT_EQ(Text(dir + "/colours.json"),
              R"({"version":1,"colours":{"Beanie":"Sky","SundressDaisy":"Rose"}})");
    auto back = ColourFile(dir).Load();
    ASSERT_TRUE(back) << back.Message();
    EXPECT_EQ(*back, colours);

    // Colours of items since dropped, or no longer offered, are left out on use.
    std::vector<std::string> dropped;
    auto known = KnownColours(
        Shipped(), {{"SundressDaisy", "Rose"}, {"Gone", "Sky"}, {"Beanie", "Tartan"}}, &dropped);
    EXPECT_EQ(known, (std::map<std::string, std::string>{{"SundressDaisy", "Rose"}}));
    EXPECT_EQ(dropped, (std::vector<std::string>{"Beanie: Tartan", "Gone: Sky"}));
}

TEST_F(LookFilesTest, LooksSurviveARestartInEverySlot) {
    Look look{{"SundressDaisy", "SkinTan", "Beanie"},
              {{"SundressDaisy", "Lemon"}, {"Beanie", "Sky"}, {"TeeStripes", "Mint"}}};
    {
        LookStore store(dir);
        for (int slot = 1; slot <= kLookSlots; ++slot) {
            EXPECT_FALSE(store.Has(slot));
            auto empty = store.Load(slot, Shipped(), {});
            ASSERT_TRUE(empty) << empty.Message();
            EXPECT_FALSE(*empty);
            ASSERT_TRUE(store.Save(slot, look));
        }
        EXPECT_FALSE(store.Save(0, look));
        EXPECT_FALSE(store.Save(kLookSlots + 1, look));
    }
    EXPECT_EQ(Text(dir + "/looks/look_3.json"),
              R"({"version":1,"items":["Beanie","SkinTan","SundressDaisy"],)"
              R"("colours":{"Beanie":"Sky","SundressDaisy":"Lemon"},"thumbnail":"look_3.png"})");
    LookStore restarted(dir);
    for (int slot = 1; slot <= kLookSlots; ++slot) {
        auto r = restarted.Load(slot, Shipped(), {});
        ASSERT_TRUE(r && *r) << r.Message();
        const LoadedLook& loaded = **r;
        // The essential slots the look leaves empty are filled by their defaults, as the
        // engine would; colours of items not worn are not part of a look.
        Look expected{{"SundressDaisy", "SkinTan", "Beanie", "EyesRound", "IrisesBrown",
                       "BrowsSoft", "LipsNatural", "UnderwearWhite"},
                      {{"SundressDaisy", "Lemon"}, {"Beanie", "Sky"}}};
        EXPECT_EQ(loaded.look, expected);
        EXPECT_EQ(loaded.thumbnail, restarted.ThumbnailPath(slot));
        EXPECT_EQ(loaded.Notice("x"), "");
    }
    Put(restarted.ThumbnailPath(2), "png");
    ASSERT_TRUE(restarted.Delete(2));
    EXPECT_FALSE(restarted.Has(2));
    EXPECT_FALSE(fs::exists(restarted.ThumbnailPath(2)));
    EXPECT_TRUE(restarted.Has(1));
}

TEST_F(LookFilesTest, GoneAndLockedItemsAreLeftOffAndNamed) {
    LookStore store(dir);
    Put(store.FilePath(1),
        R"({"version":1,"items":["TeeHeart","RetiredHat","PrincessGown","JeansBlue","Overalls","SkinTan"],)"
        R"("colours":{"TeeStripes":"Mint","RetiredHat":"Red","SkinTan":"Gold"}})");
    auto r = store.Load(1, Shipped(), {});
    ASSERT_TRUE(r && *r) << r.Message();
    const LoadedLook& l = **r;
    EXPECT_EQ(l.goneItems, std::vector<std::string>{"RetiredHat"});
    EXPECT_EQ(l.lockedItems, std::vector<std::string>{"PrincessGown"});
    EXPECT_EQ(l.clashingItems, std::vector<std::string>{"Overalls"});
    EXPECT_EQ(l.goneColours, std::vector<std::string>{"SkinTan: Gold"});
    EXPECT_TRUE(l.look.items.count("TeeHeart") && l.look.items.count("JeansBlue") &&
                l.look.items.count("SkinTan"));
    EXPECT_FALSE(l.look.items.count("PrincessGown"));
    EXPECT_EQ(l.thumbnail, "");
    EXPECT_EQ(l.Notice("look_1.json"),
              "look_1.json: no longer in the catalogue: RetiredHat; locked, left off: "
              "PrincessGown; needing a slot another item holds, left off: Overalls; colours no "
              "longer offered: SkinTan: Gold");

    // Once unlocked, the same file wears the gown.
    LockState unlocked;
    unlocked.unlocked = {"PrincessGown"};
    auto again = store.Load(1, Shipped(), unlocked);
    ASSERT_TRUE(again && *again);
    EXPECT_TRUE((*again)->look.items.count("PrincessGown"));
    EXPECT_EQ((*again)->lockedItems.size(), 0u);
}

TEST_F(LookFilesTest, DamagedFilesAreKeptAsideAndNamed) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"", "not valid JSON"},
        {"{\"version\":1,\"items\":[\"A\"", "not valid JSON"},
        {"[1]", "not a JSON object"},
        {R"({"items":[]})", "no \"version\""},
        {R"({"version":2,"items":[]})", "version 2, this game reads version 1"},
        {R"({"version":1})", "\"items\" is missing or not a list"},
        {R"({"version":1,"items":["A",7]})", "\"items\" holds 7, not an item name"},
        {R"({"version":1,"items":[],"colours":["Rose"]})", "\"colours\" is not an object"},
        {R"({"version":1,"items":[],"thumbnail":"../../etc/x.png"})", "is not a file name"},
    };
    LookStore store(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Put(store.FilePath(4), c.text);
        auto r = store.Load(4, Shipped(), {});
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(store.FilePath(4) + " is damaged ("), std::string::npos)
            << r.error();
        EXPECT_NE(r.error().find(c.problem), std::string::npos) << r.error();
        EXPECT_NE(r.error().find("kept it as " + store.FilePath(4) + ".damaged-"),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(store.FilePath(4)));
        auto aside = Aside(store.FilePath(4));
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Text(aside[0]), c.text);  // kept byte for byte
        fs::remove(aside[0]);
    }

    // A folder where the file should be: damage, moved aside, never waited on or replaced.
    fs::create_directories(dir + "/colours.json/inner");
    ColourFile colours(dir);
    auto r = colours.Load();
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find(dir + "/colours.json is damaged"), std::string::npos) << r.error();
    EXPECT_TRUE(colours.Save({{"Beanie", "Sky"}}));
    EXPECT_EQ(ColourFile(dir).Load()->at("Beanie"), "Sky");

    Put(dir + "/colours.json", R"({"version":1,"colours":{"Beanie":3}})");
    auto bad = colours.Load();
    ASSERT_FALSE(bad);
    EXPECT_NE(bad.error().find("the colour of \"Beanie\" is not a name"), std::string::npos);
}

// Makes a folder immutable (nothing in it can be renamed or written, even by root) for the
// scope; false where the file system or the process cannot.
class ScopedImmutable {
  public:
    explicit ScopedImmutable(const std::string& dir)
        : fd_(open(dir.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        ok_ = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
              (flags |= FS_IMMUTABLE_FL, ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0);
    }
    ~ScopedImmutable() {
        int flags = 0;
        if (ok_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }

  private:
    int fd_;
    bool ok_ = false;
};

// A damaged file that cannot be moved aside is left as it is, and the store does not write
// over it: the player's old colours are still there to be rescued.
TEST_F(LookFilesTest, ADamagedFileThatCannotBeKeptAsideIsNotWrittenOver) {
    const std::string damaged = "{\"version\":1,\"colours\":{\"Beanie\":";
    Put(dir + "/colours.json", damaged);
    ColourFile colours(dir);
    {
        ScopedImmutable frozen(dir);
        if (!frozen.ok()) GTEST_SKIP() << "cannot make " << dir << " immutable here";
        auto r = colours.Load();
        ASSERT_FALSE(r);
        EXPECT_NE(r.error().find(dir + "/colours.json is damaged (not valid JSON"),
                  std::string::npos);
        EXPECT_NE(r.error().find("cannot be kept aside"), std::string::npos) << r.error();
    }
    auto save = colours.Save({{"Beanie", "Sky"}});
    ASSERT_FALSE(save);
    EXPECT_NE(save.error().find("not written over"), std::string::npos) << save.error();
    EXPECT_EQ(Text(dir + "/colours.json"), damaged);
    // The next start tries again and, with the folder writable, keeps the file aside.
    ColourFile restarted(dir);
    EXPECT_FALSE(restarted.Load());
    EXPECT_EQ(Aside(dir + "/colours.json").size(), 1u);
    EXPECT_TRUE(restarted.Save({{"Beanie", "Sky"}}));
}

// A child saves two looks in turn as fast as it can and is killed at some moment; the file
// is then always one look or the other, never a mix, a stub or missing.
TEST_F(LookFilesTest, AKilledWriteLeavesTheOldOrTheNewLook) {
    Look a{{"SundressDaisy", "SkinTan"}, {{"SundressDaisy", "Rose"}}};
    Look b{{"TeeHeart", "JeansBlue", "Beanie", "Sneakers"}, {{"Beanie", "Mint"}}};
    ASSERT_TRUE(LookStore(dir).Save(1, a));
    const LookCatalogue& cat = Shipped();
    auto loadedA = LookStore(dir).Load(1, cat, {});
    ASSERT_TRUE(loadedA && *loadedA);
    ASSERT_TRUE(LookStore(dir).Save(1, b));
    auto loadedB = LookStore(dir).Load(1, cat, {});
    ASSERT_TRUE(loadedB && *loadedB);
    for (int round = 0; round < 6; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LookStore store(dir);
            for (int i = 0;; ++i) (void)store.Save(1, i % 2 ? a : b);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        auto r = LookStore(dir).Load(1, cat, {});
        ASSERT_TRUE(r && *r) << "round " << round << ": " << r.Message();
        Look now = (**r).look;
        EXPECT_TRUE(now == (*loadedA)->look || now == (*loadedB)->look) << "round " << round;
        EXPECT_TRUE(Aside(LookStore(dir).FilePath(1)).empty());
    }
    // A temporary file the kill left behind is no look and is replaced by the next save.
    Put(LookStore(dir).FilePath(2) + ".tmp", "{\"vers");
    EXPECT_FALSE(LookStore(dir).Has(2));
    ASSERT_TRUE(LookStore(dir).Save(2, a));
    EXPECT_FALSE(fs::exists(LookStore(dir).FilePath(2) + ".tmp"));
}

}  // namespace
