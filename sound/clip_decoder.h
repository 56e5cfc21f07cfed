// clip_decoder.h — an Ogg Vorbis clip decoded completely into 8-bit PCM.
//
// Provides:
//   Sound::PcmClip     channels, rate and the interleaved samples, unsigned 8-bit (0x80 is
//                      silence), sized exactly samples-per-channel * channels as the stream's
//                      header announces
//   Sound::DecodeClip  decodes the whole clip at once, in pieces of at most 4096 bytes. A stream
//                      that yields more samples than it announced is cut at the announced length;
//                      one that yields fewer is padded with silence. Bytes that are not an Ogg
//                      Vorbis stream raise BasicError.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Sound {

struct PcmClip {
  int channels = 0;
  int rate = 0;
  std::vector<uint8_t> samples;
};

PcmClip DecodeClip(std::span<const uint8_t> oggVorbis);

}  // namespace Sound
