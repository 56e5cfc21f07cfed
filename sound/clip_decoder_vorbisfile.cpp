// The clip decoder over libvorbisfile, reading from memory through the ResourceStream callbacks.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <memory>

#include "foundation/errors.h"
#include "sound/clip_decoder.h"
#include "sound/resource_stream.h"

namespace Sound {

namespace {

// DecodeClip also caps each request at the bytes still unfilled, so the last read never writes
// past the clip's announced end.
constexpr int kMaxBytesPerRead = 4096;

[[noreturn]] void ThrowUndecodable() {
  throw BasicError("The sound clip is not a valid Ogg Vorbis stream");
}

struct VorbisFileCloser {
  void operator()(OggVorbis_File* file) const {
    ov_clear(file);
    delete file;
  }
};

}  // namespace

PcmClip DecodeClip(std::span<const uint8_t> oggVorbis) {
  ResourceStream stream{oggVorbis.data(), 0, static_cast<int64_t>(oggVorbis.size())};
  const ov_callbacks callbacks{ResourceStreamRead, ResourceStreamSeek, ResourceStreamClose,
                               ResourceStreamTell};
  auto* raw = new OggVorbis_File{};
  if (ov_open_callbacks(&stream, raw, nullptr, 0, callbacks) != 0) {
    delete raw;
    ThrowUndecodable();
  }
  // From here every exit, the throws below included, runs ov_clear; the stream is declared
  // earlier, so it is still alive when that happens.
  std::unique_ptr<OggVorbis_File, VorbisFileCloser> file(raw);

  const ogg_int64_t samplesPerChannel = ov_pcm_total(file.get(), -1);
  const vorbis_info* info = ov_info(file.get(), -1);
  if (samplesPerChannel < 0 || info == nullptr || info->channels <= 0) ThrowUndecodable();

  PcmClip clip;
  clip.channels = info->channels;
  clip.rate = static_cast<int>(info->rate);
  // Filling with silence first is what pads a short stream: the loop stops at the end of the
  // stream and leaves the rest untouched. Two channels of 1000 samples give 2000 bytes.
  clip.samples.assign(static_cast<size_t>(samplesPerChannel) * clip.channels, 0x80);

  size_t filled = 0;
  int bitstream = 0;
  while (filled < clip.samples.size()) {
    const int want = static_cast<int>(std::min<size_t>(kMaxBytesPerRead, clip.samples.size() - filled));
    // One-byte unsigned samples match the clip's 0x80 silence.
    const long got = ov_read(file.get(), reinterpret_cast<char*>(clip.samples.data() + filled), want,
                             /*bigendianp=*/0, /*word=*/1, /*sgned=*/0, &bitstream);
    // A result of 0 is the end of the stream.
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the data; decoding goes on after it
    if (got < 0) ThrowUndecodable();
    filled += static_cast<size_t>(got);
  }
  return clip;
}

}  // namespace Sound
