// recording_audio_device.h — an audio device that keeps a journal instead of playing.
//
// Linked into the tests of the sound core in place of a platform binding. Every buffer it makes
// is numbered in creation order and appends each call to the shared journal.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace RecordingAudio {

struct Call {
  int buffer;          // creation index
  std::string what;    // "Play", "SetPan", ...
  double value = 0;    // the argument, if any
};

struct Created {
  std::size_t bytes;
  int channels;
  int rate;
  unsigned caps;
};

std::vector<Call>& Journal();
std::vector<Created>& Buffers();
void Clear();

}  // namespace RecordingAudio
