// The levels that come out of the loudspeakers, recorded by OpenAL Soft's wave backend: a tone
// is played once for every volume and pan of a table, and each side's level in the recording
// must be the volume's decibels, lowered on the far side by the pan's decibels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "sound/audio_device.h"
#include "sound/sound_buffer_openal.h"

namespace {

constexpr int kOutputRate = 44100;
constexpr double kToneHz = 441;  // 100 output frames a cycle

// A tone of `amplitudes.size()` channels (one amplitude each, in 8-bit steps), followed by
// silence, so that one playing is a run of sound with a gap after it in the recording.
Sound::PcmClip Tone(int rate, std::vector<int> amplitudes) {
  const int toneFrames = rate / 10, gapFrames = rate / 25;
  Sound::PcmClip clip{static_cast<int>(amplitudes.size()), rate, {}};
  clip.samples.assign(static_cast<size_t>(toneFrames + gapFrames) * amplitudes.size(), 0x80);
  for (int i = 0; i < toneFrames; ++i)
    for (size_t c = 0; c < amplitudes.size(); ++c)
      clip.samples[i * amplitudes.size() + c] = static_cast<uint8_t>(
          128 + std::lround(amplitudes[c] * std::sin(2 * std::numbers::pi * kToneHz * i / rate)));
  return clip;
}

// RMS of channel `channel` of the clip's tone, in the mixer's units (1.0 = full scale).
double ToneRms(const Sound::PcmClip& clip, int channel) {
  const int cycle = static_cast<int>(clip.rate / kToneHz), frames = cycle * (clip.rate / 10 / cycle);
  double sum = 0;
  for (int i = 0; i < frames; ++i) {
    const double x = (clip.samples[static_cast<size_t>(i * clip.channels + channel)] - 128) / 128.0;
    sum += x * x;
  }
  return std::sqrt(sum / frames);
}

struct Recording {
  std::vector<int16_t> left, right;
};

// Reads the 16-bit stereo PCM of a WAV file, whatever chunks come before its data.
Recording ReadWav(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Recording r;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (std::memcmp(&bytes[at], "data", 4) == 0) {
      const size_t end = std::min(bytes.size(), at + 8 + static_cast<size_t>(size));
      for (size_t i = at + 8; i + 4 <= end; i += 4) {
        int16_t l, rr;
        std::memcpy(&l, &bytes[i], 2);
        std::memcpy(&rr, &bytes[i + 2], 2);
        r.left.push_back(l);
        r.right.push_back(rr);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return r;
}

struct Stretch {
  size_t begin, end;  // frames
};

// The stretches of sound in a recording, split at gaps of at least 20 ms of near silence.
std::vector<Stretch> Stretches(const Recording& r) {
  constexpr int kLoud = 100, kGap = kOutputRate / 50;
  std::vector<Stretch> runs;
  size_t quietSince = 0;
  bool inRun = false;
  for (size_t i = 0; i < r.left.size(); ++i) {
    const bool loud = std::abs(r.left[i]) > kLoud || std::abs(r.right[i]) > kLoud;
    if (loud) {
      if (!inRun) runs.push_back({i, i + 1}), inRun = true;
      runs.back().end = i + 1;
      quietSince = i + 1;
    } else if (inRun && i - quietSince >= kGap) {
      inRun = false;
    }
  }
  return runs;
}

// Level in dB of full scale over the middle of a run, in whole cycles of the tone; -inf for
// digital silence.
double LevelDb(const std::vector<int16_t>& channel, const Stretch& run) {
  constexpr size_t kCycle = kOutputRate / static_cast<size_t>(kToneHz);
  const size_t length = run.end - run.begin;
  const size_t begin = run.begin + length / 5, frames = (length * 3 / 5) / kCycle * kCycle;
  double sum = 0;
  for (size_t i = begin; i < begin + frames; ++i) sum += double(channel[i]) * channel[i];
  return 10 * std::log10(sum / frames) - 20 * std::log10(32768.0);
}

TEST(SoundLevelsRecorded, EverySideFollowsTheVolumeAndPanLaw) {
  const auto work = std::filesystem::temp_directory_path() /
                    ("pluvo-sound-levels-" + std::to_string(::getpid()));
  std::filesystem::create_directories(work);
  const auto wav = work / "levels.wav", conf = work / "alsoft.conf";
  std::ofstream(conf) << "[general]\ndrivers=wave\nfrequency=" << kOutputRate
                      << "\nchannels=stereo\nsample-type=int16\ndither=false\n[wave]\nfile=" << wav.string()
                      << "\n";
  setenv("ALSOFT_CONF", conf.c_str(), 1);  // read at the first OpenAL call
  setenv("ALSOFT_DRIVERS", "wave", 1);

  const Sound::PcmClip clips[] = {Tone(22050, {100}), Tone(kOutputRate, {100, 60})};
  const struct { float volume; int32_t hundredths; } volumes[] = {{1.0f, 0}, {0.8f, -800}, {0.5f, -2000}};
  const float pans[] = {0, 0.05f, -0.05f, 0.1f, -0.1f, 0.25f, -0.25f, 1, -1};
  struct Played {
    const Sound::PcmClip* clip;
    int32_t volume;
    float pan;
  };
  std::vector<Played> played;
  {
    auto device = Sound::OpenPlatformAudioDevice();
    ASSERT_NE(device, nullptr) << "the wave backend should always open";
    for (const auto& clip : clips) {
      auto buffer = device->CreateBuffer(clip, 0xC2);
      auto* sound = dynamic_cast<Sound::SoundBuffer*>(buffer.get());
      ASSERT_NE(sound, nullptr);
      for (const auto& v : volumes)
        for (float pan : pans) {
          sound->SetVolume(v.volume);
          sound->SetPan(pan);
          sound->Play();
          played.push_back({&clip, v.hundredths, pan});
          while (sound->State() == AL_PLAYING) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
  }  // closing the device completes the file

  const Recording recording = ReadWav(wav);
  const std::vector<Stretch> runs = Stretches(recording);
  ASSERT_EQ(runs.size(), played.size()) << "one run of sound for each playing";
  for (size_t i = 0; i < runs.size(); ++i) {
    const Played& p = played[i];
    // The near side keeps the volume; the far side is lowered by |pan| x 100 dB, to silence at 1.
    const double volumeDb = p.volume / 100.0, panDb = std::abs(p.pan) * 100;
    const double expected[] = {volumeDb - (p.pan > 0 ? panDb : 0), volumeDb - (p.pan < 0 ? panDb : 0)};
    const std::vector<int16_t>* sides[] = {&recording.left, &recording.right};
    for (int side = 0; side < 2; ++side) {
      const double measured = LevelDb(*sides[side], runs[i]);
      const std::string what = (p.clip->channels == 1 ? "mono" : "stereo") + std::string(" volume ") +
                               std::to_string(p.volume) + " pan " + std::to_string(p.pan) +
                               (side == 0 ? " left" : " right");
      if (expected[side] <= -100) {
        EXPECT_EQ(measured, -INFINITY) << what << " should be silent";
      } else {
        const double tone = 20 * std::log10(ToneRms(*p.clip, p.clip->channels == 1 ? 0 : side));
        EXPECT_NEAR(measured - tone, expected[side], 0.5) << what;
      }
    }
  }
  std::filesystem::remove_all(work);
}

}  // namespace
