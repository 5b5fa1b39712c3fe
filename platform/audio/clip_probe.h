#pragma once
// How long a sound file lasts, read without a mixer (no device: clips are timed, not played).
#include <string>

#include "platform/core/result.h"

namespace platform {

/// WAV through SDL's own reader (which checks the whole file), Ogg Vorbis from its identification
/// header and the granule position of its last page, in seconds. A failure when the bytes are
/// not a sound this can read.
Result<double> ProbeSoundLength(const std::string& bytes);

}  // namespace platform
