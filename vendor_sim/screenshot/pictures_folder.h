#pragma once
// Where gallery pictures go on a desktop: the user's pictures folder as the desktop's user-dirs
// file names it, or a folder the program was told to use.
#include <string>

#include "platform/core/result.h"

namespace platform::screenshot {

/// XDG_PICTURES_DIR from ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs, which is what
/// `xdg-user-dir PICTURES` reads. No file, no entry, or an entry that is HOME itself (what
/// that tool answers when the user has none) all mean $HOME/Pictures. Empty when HOME is unset.
std::string UserPicturesFolder();

/// `override` when given, else UserPicturesFolder(); the folder is made if missing and comes
/// back without a trailing '/'. A failure says why when there is no usable folder.
Result<std::string> ResolvePicturesFolder(const std::string& override);

}  // namespace platform::screenshot
