/*
 * Encodes an SDL surface to PNG or JPEG bytes in memory and, for WritePictureFile, passes them on
 * to an atomic file write. EncodePicture builds an SDL stream whose callbacks find their
 * MemorySink through hidden.unknown.data1; the encoder writes and seeks through them while the
 * bytes gather in a local string. No file is written until encoding has succeeded.
 */
#include "platform/render/picture_file.h"

#include <SDL_image.h>

#include <algorithm>
#include <limits>

#include "platform/storage/paths.h"

namespace platform {

namespace {

// An SDL stream that appends what is written to a string; the encoders only write and seek.
struct MemorySink {
    std::string* out;
    size_t pos = 0;
};

Sint64 SinkSize(SDL_RWops* rw) {
    return static_cast<Sint64>(static_cast<MemorySink*>(rw->hidden.unknown.data1)->out->size());
}

// A position past the end is accepted; the string grows only when SinkWrite next writes there.
Sint64 SinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    Sint64 base = whence == RW_SEEK_SET   ? 0
                  : whence == RW_SEEK_CUR ? static_cast<Sint64>(sink->pos)
                                          : static_cast<Sint64>(sink->out->size());
    Sint64 to = base + offset;
    if (to < 0) return SDL_SetError("seek before the start"), -1;
    sink->pos = static_cast<size_t>(to);
    return to;
}

size_t SinkRead(SDL_RWops*, void*, size_t, size_t) {
    SDL_SetError("a write-only stream");
    return 0;
}

size_t SinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    auto* sink = static_cast<MemorySink*>(rw->hidden.unknown.data1);
    if (size == 0 || count == 0) return 0;
    // Dividing first keeps size * count from wrapping round to a small n.
    if (count > std::numeric_limits<size_t>::max() / size) return 0;
    size_t n = size * count;
    std::string& out = *sink->out;
    // Grows only for what lies past the end: with 10 bytes held and pos 4, writing 3 replaces
    // bytes 4 to 6 and the length stays 10.
    if (sink->pos + n > out.size()) out.resize(sink->pos + n);
    std::copy_n(static_cast<const char*>(data), n, out.data() + sink->pos);
    sink->pos += n;
    return count;
}

// Frees only the stream; the sink and its string are locals of EncodePicture and outlive it.
int SinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

}  // namespace

Result<std::string> EncodePicture(SDL_Surface* surface, PictureFormat format, int jpegQuality) {
    if (!surface) return Fail("no picture to encode");
    std::string bytes;
    MemorySink sink{&bytes};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return Fail(SDL_GetError());
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = SinkSize;
    rw->seek = SinkSeek;
    rw->read = SinkRead;
    rw->write = SinkWrite;
    rw->close = SinkClose;
    rw->hidden.unknown.data1 = &sink;
    // The 1 makes the encoder close the stream through SinkClose, so `rw` must not be used or
    // freed afterwards. A quality of 0 becomes 1, and 150 becomes 100.
    int rc = format == PictureFormat::Png
                 ? IMG_SavePNG_RW(surface, rw, 1)
                 : IMG_SaveJPG_RW(surface, rw, 1, std::clamp(jpegQuality, 1, 100));
    if (rc != 0) return Fail(IMG_GetError());
    if (bytes.empty()) return Fail("the encoder wrote nothing");
    return bytes;
}

Result<> WritePictureFile(const std::string& path, SDL_Surface* surface, PictureFormat format,
                          int jpegQuality) {
    Result<std::string> bytes = EncodePicture(surface, format, jpegQuality);
    if (!bytes) return Fail("cannot encode " + path + ": " + bytes.error());
    return WriteFileAtomically(path, *bytes);
}

}  // namespace platform
