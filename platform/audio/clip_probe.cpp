/*
 * Works out how many seconds a sound held in memory lasts, choosing the reader by the leading
 * bytes. WAV data is decoded by SDL and its byte count divided by the byte rate. For Ogg, the
 * first page gives the sample rate and stream serial, then a backward scan finds the last complete
 * page of that stream, whose granule position is divided by the rate. Failures come back as a
 * Result with a message.
 */
#include "platform/audio/clip_probe.h"

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>

namespace platform {

namespace {

uint32_t Le32(const unsigned char* p) {
    // The top byte is widened first, since shifting 0x80 or more left by 24 as an int would reach
    // the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

int64_t Le64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return static_cast<int64_t>(v);
}

Result<double> ProbeWav(const std::string& bytes) {
    SDL_AudioSpec format{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL close rw itself, on failure too.
    if (!SDL_LoadWAV_RW(rw, 1, &format, &samples, &length))
        return Fail(std::string("not a readable WAV file: ") + SDL_GetError());
    SDL_FreeWAV(samples);
    // Bytes per second: 44100 Hz, 2 channels and 16 bits give 176400, so 352800 bytes last 2
    // seconds.
    double perSecond =
        double(format.freq) * format.channels * (SDL_AUDIO_BITSIZE(format.format) / 8);
    if (!(perSecond > 0)) return Fail("WAV file gives no sample rate or channel count");
    return length / perSecond;
}

// One Ogg page: where it starts, its header fields, and whether it lies wholly inside the file.
struct OggPage {
    size_t at = 0;
    size_t bodyAt = 0;
    size_t bodySize = 0;
    int64_t granule = 0;
    uint32_t serial = 0;
};

bool ReadOggPage(const std::string& bytes, size_t at, OggPage& page) {
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (at + 27 > bytes.size() || std::memcmp(p + at, "OggS", 4) != 0 || p[at + 4] != 0)
        return false;
    size_t segments = p[at + 26];
    // The segment table must fit before its entries are summed into the body size.
    if (at + 27 + segments > bytes.size()) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += p[at + 27 + i];
    page.at = at;
    page.bodyAt = at + 27 + segments;
    page.bodySize = body;
    page.granule = Le64(p + at + 6);
    page.serial = Le32(p + at + 14);
    // A page with a truncated body returns false, though its fields are already filled in.
    return page.bodyAt + body <= bytes.size();
}

Result<double> ProbeOgg(const std::string& bytes) {
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    OggPage first;
    if (!ReadOggPage(bytes, 0, first)) return Fail("Ogg file is cut short in its first page");
    // Vorbis puts its 30-byte identification header alone on the first page.
    const unsigned char* id = p + first.bodyAt;
    // The size test comes first, keeping the reads up to id[15] inside the body.
    if (first.bodySize < 30 || id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0)
        return Fail("Ogg file does not hold a Vorbis stream");
    uint32_t rate = Le32(id + 12);
    if (id[11] == 0 || rate == 0)
        return Fail("Vorbis header gives no sample rate or channel count");

    // The last whole page of the stream carries the total sample count.
    for (size_t at = bytes.size() >= 27 ? bytes.size() - 27 : 0; at > first.at; --at) {
        OggPage page;
        // The serial check skips pages of other streams multiplexed into the file.
        if (p[at] != 'O' || !ReadOggPage(bytes, at, page) || page.serial != first.serial) continue;
        if (page.granule < 0) continue;  // no packet ends on this page
        return double(page.granule) / rate;
    }
    return Fail("Ogg Vorbis file has no audio pages");
}

}  // namespace

Result<double> ProbeSoundLength(const std::string& bytes) {
    if (bytes.empty()) return Fail("the file is empty");
    // The size test guards compare at offset 8, which throws if the string is shorter than that.
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0)
        return ProbeWav(bytes);
    if (bytes.compare(0, 4, "OggS") == 0) return ProbeOgg(bytes);
    return Fail("not a WAV or Ogg Vorbis file");
}

}  // namespace platform
