#pragma once
// Writing pictures to files so that a file on the disk is a whole picture or nothing: the image
// is encoded in memory, then written through a new file whose every write, sync and close is
// checked before it is renamed into place. A full disk leaves no empty or cut-off picture.
#include <SDL.h>

#include <string>

namespace platform {

enum class PictureFormat { Png, Jpeg };

/// Encodes `surface` (a JPEG at `jpegQuality`, 1..100) into `bytes`; false with `error` set.
bool EncodePicture(SDL_Surface* surface, PictureFormat format, int jpegQuality, std::string& bytes,
                   std::string& error);

/// Encodes and writes `surface` to `path` atomically; false with `error` naming the file and
/// the reason, and nothing new left at `path`.
bool WritePictureFile(const std::string& path, SDL_Surface* surface, PictureFormat format,
                      int jpegQuality, std::string& error);

}  // namespace platform
