/*
 * Builds sound files in memory, so the tests need no stored assets: WavBytes lays out a WAV byte
 * by byte, and OggVorbisBytes runs a real encoder when the machine has one. Both make a 440 Hz
 * sine at 0.3 of full scale and return the bytes, which callers may cut short before WriteFile
 * puts them on disk. ScopedEnv stands apart from these; it lets a test choose SDL's driver through
 * the environment, and so must be set before SDL's audio starts.
 */
#pragma once
// Sound files made in code for the audio tests, and an environment variable set for a scope.
#include <dlfcn.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

namespace audio_test {

// A tone as a PCM WAV file (8 or 16 bit integer, or 32 bit float).
inline std::string WavBytes(double seconds, int rate = 22050, int channels = 1, int bits = 16) {
    // Rounded to the nearest frame: 0.25 s at 22050 Hz is 5512.5, which gives 5513 frames. Zero
    // seconds gives a valid header with no samples.
    const uint32_t frames = static_cast<uint32_t>(std::lround(seconds * rate));
    // For those 5513 frames in 16 bit mono, data is 5513 * 1 * 2 = 11026 bytes.
    const uint32_t bytesPerSample = bits / 8, data = frames * channels * bytesPerSample;
    std::string out;
    // WAV numbers are little-endian, so the low byte goes first whatever the host's byte order;
    // u32 does the same with its two halves.
    auto u16 = [&](uint32_t v) { out += char(v & 0xff), out += char(v >> 8 & 0xff); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    out += "RIFF";
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data chunk's header make 36, plus the samples.
    u32(36 + data);
    out += "WAVEfmt ";
    u32(16);
    u16(bits == 32 ? 3 : 1);  // 3: IEEE float
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 44100 and 2 for 22050 Hz mono at 16 bit.
    u32(rate * channels * bytesPerSample);
    u16(channels * bytesPerSample);
    u16(bits);
    out += "data";
    u32(data);
    for (uint32_t i = 0; i < frames; ++i) {
        double s = 0.3 * std::sin(2 * M_PI * 440 * i / rate);
        for (int c = 0; c < channels; ++c) {
            // 8 bit WAV samples are unsigned around 128, so the tone runs from 89 to 166; the
            // wider formats are signed around 0.
            if (bits == 8)
                out += char(static_cast<uint8_t>(128 + s * 127));
            else if (bits == 16)
                u16(static_cast<uint16_t>(static_cast<int16_t>(s * 32767)));
            else {
                float f = static_cast<float>(s);
                // Copies the float's bits unchanged into an integer so that u32 can write them in
                // order.
                uint32_t raw;
                std::memcpy(&raw, &f, 4);
                u32(raw);
            }
        }
    }
    return out;
}

// Replaces an existing file; the folder must exist. The temporary stream closes before the
// function returns, so the file can be read at once.
inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// An Ogg Vorbis tone, encoded by the system's libvorbisenc reached at run time (the test
// binary does not link it). Empty when that library is not there.
inline std::string OggVorbisBytes(double seconds, int rate = 22050) {
    void* lib = dlopen("libvorbisenc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return {};
// The headers give each function's type through decltype, which needs no linking. dlsym also
// searches the libraries this one depends on, so the vorbis and ogg functions are found through
// the same handle.
#define AUDIO_TEST_FN(name) auto name##_ = reinterpret_cast<decltype(&name)>(dlsym(lib, #name))
    AUDIO_TEST_FN(vorbis_info_init);
    AUDIO_TEST_FN(vorbis_encode_init_vbr);
    AUDIO_TEST_FN(vorbis_comment_init);
    AUDIO_TEST_FN(vorbis_analysis_init);
    AUDIO_TEST_FN(vorbis_block_init);
    AUDIO_TEST_FN(vorbis_analysis_headerout);
    AUDIO_TEST_FN(vorbis_analysis_buffer);
    AUDIO_TEST_FN(vorbis_analysis_wrote);
    AUDIO_TEST_FN(vorbis_analysis_blockout);
    AUDIO_TEST_FN(vorbis_analysis);
    AUDIO_TEST_FN(vorbis_bitrate_addblock);
    AUDIO_TEST_FN(vorbis_bitrate_flushpacket);
    AUDIO_TEST_FN(vorbis_block_clear);
    AUDIO_TEST_FN(vorbis_dsp_clear);
    AUDIO_TEST_FN(vorbis_comment_clear);
    AUDIO_TEST_FN(vorbis_info_clear);
    AUDIO_TEST_FN(ogg_stream_init);
    AUDIO_TEST_FN(ogg_stream_packetin);
    AUDIO_TEST_FN(ogg_stream_pageout);
    AUDIO_TEST_FN(ogg_stream_flush);
    AUDIO_TEST_FN(ogg_stream_clear);
#undef AUDIO_TEST_FN
    if (!vorbis_info_init_ || !vorbis_encode_init_vbr_ || !ogg_stream_init_ || !ogg_stream_clear_) {
        dlclose(lib);
        return {};
    }
    std::string out;
    // A page points into the stream's own memory, so it is copied out before the next call on the
    // stream.
    auto write = [&](const ogg_page& page) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    vorbis_info vi;
    vorbis_comment vc;
    vorbis_dsp_state vd;
    vorbis_block vb;
    ogg_stream_state os;
    ogg_page page;
    ogg_packet packet, comments, codebooks;
    vorbis_info_init_(&vi);
    // One channel, variable bit rate at quality 0.2.
    vorbis_encode_init_vbr_(&vi, 1, rate, 0.2f);
    vorbis_comment_init_(&vc);
    vorbis_analysis_init_(&vd, &vi);
    vorbis_block_init_(&vd, &vb);
    ogg_stream_init_(&os, 1234);
    vorbis_analysis_headerout_(&vd, &vc, &packet, &comments, &codebooks);
    // A decoder needs the three header packets first and in this order. The flush after them
    // closes their page, so audio starts on a new one.
    ogg_stream_packetin_(&os, &packet);
    ogg_stream_packetin_(&os, &comments);
    ogg_stream_packetin_(&os, &codebooks);
    while (ogg_stream_flush_(&os, &page)) write(page);

    const int frames = static_cast<int>(std::lround(seconds * rate));
    // Room for the whole tone at once, one array per channel; mono fills just the first.
    float** buffer = vorbis_analysis_buffer_(&vd, frames);
    for (int i = 0; i < frames; ++i)
        buffer[0][i] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * i / rate));
    vorbis_analysis_wrote_(&vd, frames);
    // Zero samples marks the end of the input, which lets the encoder release its last blocks.
    vorbis_analysis_wrote_(&vd, 0);
    while (vorbis_analysis_blockout_(&vd, &vb) == 1) {
        vorbis_analysis_(&vb, nullptr);
        vorbis_bitrate_addblock_(&vb);
        // Pageout gives a page only once enough data has gathered; the flush after the loops
        // writes whatever remains.
        while (vorbis_bitrate_flushpacket_(&vd, &packet)) {
            ogg_stream_packetin_(&os, &packet);
            while (ogg_stream_pageout_(&os, &page)) write(page);
        }
    }
    while (ogg_stream_flush_(&os, &page)) write(page);
    // The state is cleared in the reverse order of its setup, and before dlclose, because these
    // functions live in the library.
    ogg_stream_clear_(&os);
    vorbis_block_clear_(&vb);
    vorbis_dsp_clear_(&vd);
    vorbis_comment_clear_(&vc);
    vorbis_info_clear_(&vi);
    dlclose(lib);
    return out;
}

// Sets (or, with no value, removes) an environment variable; puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // Copied before the variable changes, since getenv's pointer may not survive setenv.
        if (const char* old = std::getenv(name_.c_str())) old_ = old;
        if (value)
            setenv(name_.c_str(), value->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    // A copy would put the old value back a second time, perhaps over a newer setting.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    // No value means the variable was not set, which is kept apart from set but empty so that the
    // destructor restores the right one.
    std::optional<std::string> old_;
};

}  // namespace audio_test
