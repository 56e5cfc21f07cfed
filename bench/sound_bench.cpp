// Cost of the sound: at start-up, the eight clips decoded from the program's resources, alone
// and then into OpenAL buffers (OpenAL Soft's null output, so no sound card is needed), side by
// side with a plain copy of the same 2155216 bytes of PCM as the floor; while the saver runs,
// the mixing of the rain loop and a clap, rendered as fast as it goes by a loopback device.
#define AL_ALEXT_PROTOTYPES
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/resources.h"
#include "sound/clip_decoder.h"
#include "sound/sound_buffer_openal.h"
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

// One second of output (44100 stereo frames) with the rain looping and a clap sounding, panned.
void MixRainAndThunderOneSecond(benchmark::State& state) {
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, 44100, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               ALC_HRTF_SOFT, ALC_FALSE, 0};
  ALCcontext* context = device ? alcCreateContext(device, attributes) : nullptr;
  if (context == nullptr || !alcMakeContextCurrent(context)) {
    state.SkipWithError("no loopback device");
    return;
  }
  {
    auto decode = [](uint16_t id) { return Sound::DecodeClip({Resources::GetData(id), Resources::GetDataSize(id)}); };
    Sound::SoundBuffer rain(decode(136), 0x82), clap(decode(137), 0xC2);
    rain.SetVolume(0.8f);
    rain.PlayLooping();
    clap.SetPan(0.3f);
    std::vector<int16_t> out(44100 * 2);
    for (auto _ : state) {
      clap.SetPosition(0);
      clap.Play();
      alcRenderSamplesSOFT(device, out.data(), 44100);
      benchmark::DoNotOptimize(out.data());
    }
  }
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}
BENCHMARK(MixRainAndThunderOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
