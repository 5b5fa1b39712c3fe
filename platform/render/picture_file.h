#pragma once
// Writing pictures to files so that a file on the disk is a whole picture or nothing: the image
// is encoded in memory, then written through a new file whose every write, sync and close is
// checked before it is renamed into place. A full disk leaves no empty or cut-off picture.
#include <SDL.h>

#include <string>

#include "platform/core/result.h"

namespace platform {

enum class PictureFormat { Png, Jpeg };

/// Encodes `surface` (a JPEG at `jpegQuality`, 1..100) into the bytes of a file.
Result<std::string> EncodePicture(SDL_Surface* surface, PictureFormat format, int jpegQuality);

/// Encodes and writes `surface` to `path` atomically; a failure names the file and the reason,
/// and nothing new is left at `path`.
Result<> WritePictureFile(const std::string& path, SDL_Surface* surface, PictureFormat format,
                          int jpegQuality);

}  // namespace platform
