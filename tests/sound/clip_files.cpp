/*
 * Serves clip bytes to tests from .ogg files in PLUVO_CLIP_DIR by defining Sound::FindClip here,
 * and counts its calls so that tests can check how often clips were looked up.
 */
#include "tests/sound/clip_files.h"

#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "sound/sound_system.h"

namespace {
int findClipCalls = 0;
}

namespace ClipFiles {

std::span<const uint8_t> Bytes(int resourceId) {
  static std::map<int, std::vector<uint8_t>> loaded;
  // try_emplace adds an empty entry only on the first request for an id, so each file is read
  // once; later calls return the stored vector, whose map node does not move.
  auto [it, added] = loaded.try_emplace(resourceId);
  if (added) {
    const std::string path = std::string(PLUVO_CLIP_DIR) + "/" + std::to_string(resourceId) + ".ogg";
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("missing clip " + path);
    it->second.assign(std::istreambuf_iterator<char>(file), {});
  }
  return it->second;
}

int FindClipCalls() { return findClipCalls; }

}  // namespace ClipFiles

std::span<const uint8_t> Sound::FindClip(int resourceId) {
  ++findClipCalls;
  return ClipFiles::Bytes(resourceId);
}
