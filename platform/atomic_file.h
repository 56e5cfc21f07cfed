// atomic_file.h — replacing a configuration file so that a crash never leaves half of it.
//
// WriteFileAtomically writes the bytes to a temporary file beside the target, flushes it to
// disk, gives it `mode` and renames it over the target: a reader sees the old file or the new
// one, never a mix. Returns 0 or the errno of the failing step; the temporary file is removed
// on failure. A symbolic link at the target is replaced, not followed.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace Platform {

int WriteFileAtomically(const std::string& path, std::string_view bytes, mode_t mode);

}  // namespace Platform
