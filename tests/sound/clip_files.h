// clip_files.h — the clips read from the source tree, standing in for the program's resources.
#pragma once

#include <cstdint>
#include <span>

namespace ClipFiles {
std::span<const uint8_t> Bytes(int resourceId);
int FindClipCalls();  // how often the sound system asked for a clip
}  // namespace ClipFiles
