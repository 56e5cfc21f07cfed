// Start-up cost of the sound: the eight clips decoded from the program's resources, alone and
// then into OpenAL buffers (OpenAL Soft's null output, so no sound card is needed), side by side
// with a plain copy of the same 2155216 bytes of PCM as the floor.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/resources.h"
#include "sound/clip_decoder.h"
#include "sound/sound_system.h"

namespace {

constexpr uint16_t kFirstClip = 136, kLastClip = 143;

void DecodeEightClips(benchmark::State& state) {
  for (auto _ : state) {
    size_t bytes = 0;
    for (uint16_t id = kFirstClip; id <= kLastClip; ++id)
      bytes += Sound::DecodeClip({Resources::GetData(id), Resources::GetDataSize(id)}).samples.size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(DecodeEightClips)->Unit(benchmark::kMillisecond);

void CreateEightBuffers(benchmark::State& state) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  Sound::InitializeSound();
  Sound::GetSoundSystem().SetEnabled(true);
  if (!Sound::GetSoundSystem().IsEnabled()) state.SkipWithError("no audio device");
  for (auto _ : state)
    for (uint16_t id = kFirstClip; id <= kLastClip; ++id)
      benchmark::DoNotOptimize(Sound::GetSoundSystem().CreateSoundBuffer(id, 0xC2));
}
BENCHMARK(CreateEightBuffers)->Unit(benchmark::kMillisecond);

void CopyDecodedBytes(benchmark::State& state) {
  std::vector<uint8_t> from(2155216, 0x80), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(CopyDecodedBytes)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
