#pragma once
// How long a sound file lasts, read without a mixer (no device: clips are timed, not played).
#include <string>

namespace platform {

/// WAV through SDL's own reader (which checks the whole file), Ogg Vorbis from its identification
/// header and the granule position of its last page. False with `error` set when the bytes are
/// not a sound this can read.
bool ProbeSoundLength(const std::string& bytes, double& seconds, std::string& error);

}  // namespace platform
