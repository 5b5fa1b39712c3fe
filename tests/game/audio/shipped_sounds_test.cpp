// The placeholder sounds made by tools/synth/synth.py and checked in under content/audio/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

struct WavFormat {
    uint16_t tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
};

// The "fmt " chunk of a RIFF WAVE file; all zero when there is none.
WavFormat ReadFormat(const fs::path& path) {
    // A file that cannot be opened leaves this string empty, so the size check below returns the
    // zero format and the test fails on its tag expectation.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WavFormat f;
    // compare() returns nonzero on a difference, so both calls read as "is not". The first 12
    // bytes hold the RIFF id, a size and the WAVE id, and chunks start right after them.
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) return f;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        // The last field read ends 16 bytes into the chunk body, so that many must be present
        // before the copies start.
        if (!bytes.compare(at, 4, "fmt ") && at + 8 + 16 <= bytes.size()) {
            const char* p = bytes.data() + at + 8;
            std::memcpy(&f.tag, p, 2);
            std::memcpy(&f.channels, p + 2, 2);
            std::memcpy(&f.rate, p + 4, 4);
            std::memcpy(&f.bits, p + 14, 2);
            return f;
        }
        // Chunk bodies are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14 bytes,
        // a size of 6 also by 14.
        at += 8 + size + (size & 1);
    }
    return f;
}

TEST(ShippedSoundsTest, TracksAndShutterAreSmallMonoClipsOfTheRightLength) {
    const fs::path audio = fs::path(DRESSUP_SOURCE_DIR) / "content/audio";
    struct Case {
        const char* file;
        double minSeconds, maxSeconds;
    };
    platform::ScopedLogCapture log;
    for (const Case& c :
         {Case{"music/sunny_stroll.wav", 15, 30}, Case{"music/garden_waltz.wav", 15, 30},
          Case{"music/starlit_lullaby.wav", 15, 30}, Case{"sfx/camera_shutter.wav", 0.05, 1}}) {
        SCOPED_TRACE(c.file);
        WavFormat f = ReadFormat(audio / c.file);
        EXPECT_EQ(f.tag, 1) << "integer PCM";
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.rate, 22050u);
        EXPECT_EQ(f.bits, 16);
        auto loaded = platform::AudioClip::LoadAsset((audio / c.file).string());
        // Stops the test at the first clip that fails to load, because the next line dereferences
        // the result; the format mismatches above are reported without stopping.
        ASSERT_TRUE(loaded) << loaded.error();
        auto clip = *loaded;
        EXPECT_GE(clip->Length(), c.minSeconds);
        EXPECT_LE(clip->Length(), c.maxSeconds);
    }
}

}  // namespace
