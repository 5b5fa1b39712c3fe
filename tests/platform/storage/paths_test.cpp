/*
 * Tests the file and folder helpers: making folders, reading whole files, replacing a file through
 * a temporary one, and finding the product names and the data folder. The tests share a fixture
 * that gives them a fresh temporary folder and deletes it afterwards. Low-level helpers hand their
 * failure back in a Result, whose text is checked for the path and the reason. The product and
 * data folder functions instead log a message and return defaults or an empty path, so those tests
 * capture the log.
 */
#include "platform/storage/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/core/log.h"
#include "support/full_disk.h"

namespace fs = std::filesystem;

namespace {

// mkdtemp fills in a new folder name for each test, so files left by one test cannot affect
// another.
class PathsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/paths_test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes without the code under test, so a fault there cannot hide in the setup. The temporary
    // stream has closed the file by the time this returns.
    static void WriteRaw(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::string dir_;
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. An
    // empty old_ records that the variable was unset, and the destructor then removes it instead
    // of setting it to an empty string.
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Kept as a pointer, so the name must outlive this object; the tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PathsTest, MakeDirsCreatesParentsAndAcceptsExistingFolders) {
    // The doubled and the trailing slash must not count as folders with empty names.
    const std::string deep = dir_ + "/a/b//c/";
    platform::Result<> made = platform::MakeDirs(deep);
    ASSERT_TRUE(made) << made.error();
    EXPECT_TRUE(fs::is_directory(dir_ + "/a/b/c"));
    EXPECT_TRUE(platform::MakeDirs(deep));
    EXPECT_TRUE(platform::MakeDirs(dir_ + "/a"));
}

TEST_F(PathsTest, MakeDirsFailsOnAFileInTheWay) {
    WriteRaw(dir_ + "/file", "x");
    // The file is once the last part of the path and once a parent in the middle. Both must fail
    // with ENOTDIR, and existing as a file does not count as already made.
    for (const std::string& path : {dir_ + "/file", dir_ + "/file/sub/deeper"}) {
        SCOPED_TRACE(path);
        platform::Result<> made = platform::MakeDirs(path);
        const std::string& error = made.error();
        EXPECT_FALSE(made);
        EXPECT_NE(error.find(dir_ + "/file"), std::string::npos) << error;
        EXPECT_NE(error.find(std::strerror(ENOTDIR)), std::string::npos) << error;
    }
    platform::Result<> unnamed = platform::MakeDirs("");
    EXPECT_FALSE(unnamed);
    EXPECT_FALSE(unnamed.error().empty());
}

TEST_F(PathsTest, WriteAndReadKeepEveryByte) {
    const std::string path = dir_ + "/data.bin";
    // The length of 14 is given explicitly: a string built from the bare literal would stop at the
    // NUL after 9 bytes. The data also holds a line ending that text mode could change and a byte
    // that is not valid UTF-8.
    const std::string first("line\r\nnul\0end\xFF", 14);
    auto write = [](const std::string& p, const std::string& data) {
        platform::Result<> written = platform::WriteFileAtomically(p, data);
        EXPECT_TRUE(written) << written.error();
        return bool(written);
    };
    auto read = [](const std::string& p) {
        platform::Result<std::string> text = platform::ReadWholeFile(p);
        EXPECT_TRUE(text) << text.error();
        // The fallback text turns a failed read into a plain mismatch in the caller, with no
        // access to a missing value.
        return text.value_or("(not read)");
    };
    ASSERT_TRUE(write(path, first));
    // The 5 bytes of "short" follow 14 longer ones, so writing in place without truncating would
    // leave a tail of 9 old bytes.
    ASSERT_TRUE(write(path, "short"));
    EXPECT_EQ(read(path), "short");  // replaced, not overwritten in place
    ASSERT_TRUE(write(path, first));
    EXPECT_EQ(read(path), first);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    // What is read is kept at its size: pictures hold their text for as long as they live.
    const std::string page(3000, 'x');
    ASSERT_TRUE(write(path, page));
    platform::Result<std::string> back = platform::ReadWholeFile(path);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, page);
    // For 3000 bytes the capacity has to stay below 6000.
    EXPECT_LT(back->capacity(), 2 * page.size());

    // A name with no folder part is written in the working folder.
    const auto cwd = fs::current_path();
    fs::current_path(dir_);
    // Checked without an ASSERT, which would return early and leave the whole process in a working
    // folder that TearDown deletes.
    EXPECT_TRUE(write("bare.txt", "here"));
    fs::current_path(cwd);
    EXPECT_TRUE(fs::exists(dir_ + "/bare.txt"));
}

TEST_F(PathsTest, FailedReplaceLeavesNoTemporaryFile) {
    // A folder with content cannot be renamed over; the written temporary must not linger.
    const std::string path = dir_ + "/taken";
    // The inner folder also serves as evidence: it must still be there after the failed write.
    fs::create_directories(path + "/inside");
    platform::Result<> written = platform::WriteFileAtomically(path, "data");
    const std::string& error = written.error();
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(fs::is_directory(path + "/inside"));
}

TEST_F(PathsTest, ReadWholeFileReportsWhatWentWrong) {
    fs::create_directories(dir_ + "/folder");
    const std::pair<std::string, std::string> cases[] = {
        {dir_ + "/missing", std::strerror(ENOENT)},
        {dir_ + "/folder", "is a folder, not a regular file"},
    };
    for (auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        platform::Result<std::string> out = platform::ReadWholeFile(path);
        const std::string& error = out.error();
        EXPECT_FALSE(out);
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

TEST_F(PathsTest, ProductInfoFallsBackPerFieldWithAWarning) {
    // The expected fallbacks are taken from a default-built value, so changing the defaults does
    // not break the table.
    const platform::ProductInfo defaults;
    struct Case {
        const char* name;
        std::optional<std::string> file;  // nullopt: no file at all
        std::string product, company;
        bool warns;
    };
    // A field that is absent falls back silently, while one that is present but unusable warns. In
    // "wrong type" the number 3 gives the default product, yet "Tiny Co" is still taken from the
    // same file.
    const Case cases[] = {
        {"both names", R"({"productName": "Closet", "companyName": "Tiny Co"})", "Closet",
         "Tiny Co", false},
        {"only product", R"({"productName": "Closet"})", "Closet", defaults.companyName, false},
        {"missing file", std::nullopt, defaults.productName, defaults.companyName, true},
        {"not json", "{productName", defaults.productName, defaults.companyName, true},
        {"not an object", R"(["Closet"])", defaults.productName, defaults.companyName, true},
        {"wrong type", R"({"productName": 3, "companyName": "Tiny Co"})", defaults.productName,
         "Tiny Co", true},
        {"empty name", R"({"productName": ""})", defaults.productName, defaults.companyName, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own folder, so "missing file" cannot find a file written by an earlier
        // case.
        const std::string content = dir_ + "/" + c.name;
        fs::create_directories(content + "/settings");
        if (c.file) WriteRaw(content + "/settings/product.json", *c.file);

        platform::ScopedLogCapture log;
        auto info = platform::LoadProductInfo(content);
        EXPECT_EQ(info.productName, c.product);
        EXPECT_EQ(info.companyName, c.company);
        // One warning is expected even where both fields fall back, as with text that is not JSON.
        EXPECT_EQ(log->Count("[paths] "), c.warns ? 1 : 0);
        if (c.warns) {
            EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Warning);
        }
    }
}

TEST_F(PathsTest, OverrideIsCreatedAndReturnedWithoutTrailingSlash) {
    platform::ScopedLogCapture log;
    auto got = platform::ResolveDataDir(dir_ + "/saves/slot/", {});
    EXPECT_EQ(got, dir_ + "/saves/slot");
    EXPECT_TRUE(fs::is_directory(got));
    // Asking again without the slash, for a folder that now exists, must give the same path.
    EXPECT_EQ(platform::ResolveDataDir(dir_ + "/saves/slot", {}), got);
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PathsTest, UnusableOverrideGivesEmptyWithAnError) {
    WriteRaw(dir_ + "/file", "x");
    // An empty override is an error, unlike std::nullopt, which selects the desktop folder. It
    // must not fall through to that default.
    for (const std::string& bad : {dir_ + "/file/saves", std::string()}) {
        SCOPED_TRACE(bad);
        platform::ScopedLogCapture log;
        EXPECT_EQ(platform::ResolveDataDir(bad, {}), "");
        ASSERT_EQ(log->Entries().size(), 1u);
        EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Error);
        EXPECT_TRUE(log->Contains("[paths] "));
    }
}

#ifdef __linux__
// SDL follows the XDG convention on Linux, which lets the test steer where it writes.
TEST_F(PathsTest, DesktopFolderComesFromCompanyAndProduct) {
    ScopedEnv xdg("XDG_DATA_HOME", dir_);
    platform::ProductInfo product{"Closet", "Tiny Co"};
    platform::ScopedLogCapture log;
    auto got = platform::ResolveDataDir(std::nullopt, product);
    // The folders nest company first and product second, the reverse of the order in the
    // initializer above.
    EXPECT_EQ(got, dir_ + "/Tiny Co/Closet");
    EXPECT_TRUE(fs::is_directory(got));
    EXPECT_TRUE(log->Entries().empty());
}

TEST_F(PathsTest, DesktopFolderThatCannotBeMadeGivesEmptyWithAnError) {
    WriteRaw(dir_ + "/file", "x");
    // The base folder is a regular file here, so nothing can be created below it, whatever the
    // user's permissions.
    ScopedEnv xdg("XDG_DATA_HOME", dir_ + "/file");
    platform::ScopedLogCapture log;
    EXPECT_EQ(platform::ResolveDataDir(std::nullopt, {}), "");
    ASSERT_EQ(log->Entries().size(), 1u);
    EXPECT_EQ(log->Entries()[0].level, platform::LogLevel::Error);
    EXPECT_TRUE(log->Contains("[paths] "));
}
#endif

}  // namespace

namespace {

TEST_F(PathsTest, OnlyRegularFilesAreReadAndNothingWaitsOnAFifo) {
    // Set up before the FIFO exists: a plain open of a FIFO for reading blocks until a writer
    // appears, and this test has none.
    test_support::ScopedWatchdog watchdog(20);
    const std::string fifo = dir_ + "/prefs.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    // /dev/null would open and read as empty without an error, so the kind of file has to be
    // checked; waiting for a failed read is not enough.
    const std::pair<std::string, std::string> odd[] = {
        {fifo, fifo + " is a FIFO, not a regular file"},
        {"/dev/null", "/dev/null is a character device, not a regular file"},
    };
    for (auto& [path, why] : odd) {
        SCOPED_TRACE(path);
        platform::Result<std::string> out = platform::ReadWholeFile(path);
        EXPECT_FALSE(out);
        EXPECT_EQ(out.error(), why);
        EXPECT_EQ(platform::NotRegularFile(path), why);
    }
    // An empty answer means there is nothing to object to. A missing file gets it too, so its
    // absence has to be reported by the read itself.
    EXPECT_EQ(platform::NotRegularFile(dir_ + "/missing"), "");

    // A FIFO in the file's place is kept, not replaced; one under the temporary name is never
    // opened (that would wait for a reader).
    platform::Result<> kept = platform::WriteFileAtomically(fifo, "{}");
    EXPECT_FALSE(kept);
    // The text is the refusal from NotRegularFile with a prefix, so the path appears once.
    EXPECT_EQ(kept.error(), "cannot replace " + fifo + " is a FIFO, not a regular file");
    EXPECT_TRUE(fs::is_fifo(fifo));
    const std::string file = dir_ + "/DressUpSaveData";
    ASSERT_EQ(mkfifo((file + ".tmp").c_str(), 0644), 0);
    platform::Result<> written = platform::WriteFileAtomically(file, "saved");
    // A stale FIFO under the temporary name must not block the save: the write succeeds, and
    // afterwards the name is free.
    ASSERT_TRUE(written) << written.error();
    platform::Result<std::string> back = platform::ReadWholeFile(file);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, "saved");
    EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(PathsTest, AFullDiskFailsTheWriteAndKeepsTheOldFile) {
    const std::string path = dir_ + "/prefs.json";
    WriteRaw(path, "old");
    // Declared outside the block so that the result can be examined after the limit has been
    // lifted.
    platform::Result<> written;
    {
        test_support::ScopedFullDisk full(4096);
        // 65536 bytes against a limit of 4096 make the write fail.
        written = platform::WriteFileAtomically(path, std::string(64 * 1024, 'x'));
        EXPECT_FALSE(written);
    }
    const std::string& error = written.error();
    // The error names the temporary file, which shows that the failure came before the real file
    // was touched.
    EXPECT_NE(error.find("cannot write " + path + ".tmp"), std::string::npos) << error;
    platform::Result<std::string> back = platform::ReadWholeFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, "old");
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

// A file of tens of megabytes (a large scene) is read by several threads, each its own part:
// every byte lands where it belongs, whatever the part boundaries, and the limit still holds.
TEST_F(PathsTest, ALargeFileIsReadWholeByteForByte) {
    const std::string path = dir_ + "/large.bin";
    // 17 MiB plus 12345 is 17838137 bytes, an odd number, so the file cannot divide evenly into
    // parts of an even size and the last bytes need correct handling too.
    std::string data((size_t{17} << 20) + 12345, '\0');
    uint64_t x = 88172645463325252u;  // no period a part's size could hide a shift behind
    for (char& c : data) {
        // A xorshift step. The state must start non-zero, because zero would stay zero and fill
        // the file with equal bytes.
        x ^= x << 13, x ^= x >> 7, x ^= x << 17;
        c = static_cast<char>(x);
    }
    WriteRaw(path, data);
    platform::Result<std::string> back = platform::ReadWholeFile(path);
    ASSERT_TRUE(back) << back.error();
    ASSERT_EQ(back->size(), data.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(*back == data);
    platform::Result<std::string> over = platform::ReadWholeFile(path, data.size() - 1);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), path + " is too large (" + std::to_string(data.size()) +
                                " bytes, at most " + std::to_string(data.size() - 1) + ")");
}

TEST_F(PathsTest, ReadWholeFileRefusesAFileAboveItsLimit) {
    const std::string path = dir_ + "/big";
    WriteRaw(path, std::string(100, 'x'));
    // The limit is inclusive: 100 bytes fail at 99 and pass at 100.
    platform::Result<std::string> over = platform::ReadWholeFile(path, 99);
    EXPECT_FALSE(over);
    EXPECT_EQ(over.error(), path + " is too large (100 bytes, at most 99)");
    platform::Result<std::string> at = platform::ReadWholeFile(path, 100);
    ASSERT_TRUE(at) << at.error();
    EXPECT_EQ(at->size(), 100u);
#ifdef __linux__
    // A file whose size is not known up front (it says 0) is read on to its end, or to the
    // limit.
    platform::Result<std::string> status = platform::ReadWholeFile("/proc/self/status");
    ASSERT_TRUE(status) << status.error();
    // rfind with position 0 tests for a prefix. The VmRSS line comes well after the start, so
    // finding it shows that reading went on past the first lines.
    EXPECT_EQ(status->rfind("Name:", 0), 0u);
    EXPECT_NE(status->find("VmRSS:"), std::string::npos) << "read whole";
    platform::Result<std::string> cut = platform::ReadWholeFile("/proc/self/status", 10);
    EXPECT_FALSE(cut);
    // With no size known up front, the message can say just that the limit was passed, not by how
    // much.
    EXPECT_EQ(cut.error(), "/proc/self/status is too large (more than 10 bytes)");
#endif
}

}  // namespace
