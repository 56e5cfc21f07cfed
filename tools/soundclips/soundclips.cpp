// soundclips — synthesises the saver's eight sound clips as 16-bit WAV files.
//
//   soundclips <output folder>
//
// writes 136.wav (the rain loop, stereo 44100 Hz) and 137.wav ... 143.wav (seven thunder claps,
// mono 22050 Hz), each exactly as long as the clip table requires. make_clips.sh encodes them
// to Ogg Vorbis. Everything is drawn from fixed seeds, so a run always gives the same files.
// docs/sound.md describes the recipe.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
using Signal = std::vector<float>;

// A second-order filter section (RBJ cookbook), run forward over a signal.
struct Biquad {
  float b0, b1, b2, a1, a2;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;

  static Biquad Make(float rate, float frequency, float q, bool highPass) {
    const float w = 2 * kPi * frequency / rate, alpha = std::sin(w) / (2 * q), c = std::cos(w);
    const float a0 = 1 + alpha;
    const float b1 = highPass ? -(1 + c) : (1 - c);
    const float b0 = highPass ? (1 + c) / 2 : (1 - c) / 2;
    return {b0 / a0, b1 / a0, b0 / a0, -2 * c / a0, (1 - alpha) / a0};
  }
  static Biquad LowPass(float rate, float f, float q = 0.7071f) { return Make(rate, f, q, false); }
  static Biquad HighPass(float rate, float f, float q = 0.7071f) { return Make(rate, f, q, true); }

  float operator()(float x) {
    const float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

// Filters a signal that repeats: a first pass over the whole loop settles the filter on the
// loop's own end, so the second pass, which is kept, joins its end to its start without a step.
void FilterLoop(Signal& s, Biquad f) {
  for (float x : s) f(x);
  for (float& x : s) x = f(x);
}

void Filter(Signal& s, Biquad f) {
  for (float& x : s) x = f(x);
}

void Normalise(std::vector<Signal*> channels, float peak) {
  float m = 0;
  for (auto* c : channels)
    for (float x : *c) m = std::max(m, std::abs(x));
  for (auto* c : channels)
    for (float& x : *c) x *= peak / m;
}

bool WriteWav(const std::string& path, int rate, const std::vector<const Signal*>& channels) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t frames = channels[0]->size(), n = channels.size();
  const uint32_t dataBytes = frames * n * 2;
  auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f), u32(36 + dataBytes), std::fwrite("WAVEfmt ", 1, 8, f);
  u32(16), u16(1), u16(n), u32(rate), u32(rate * n * 2), u16(n * 2), u16(16);
  std::fwrite("data", 1, 4, f), u32(dataBytes);
  for (uint32_t i = 0; i < frames; ++i)
    for (const Signal* c : channels) {
      const auto v = static_cast<int16_t>(std::lround(std::clamp((*c)[i], -1.0f, 1.0f) * 32767));
      std::fwrite(&v, 2, 1, f);
    }
  return std::fclose(f) == 0;
}

// Pink noise (-3 dB an octave) from white: a sum of one-pole low-passes of staggered corners.
// Run twice round the loop like FilterLoop, so that its end joins its start.
void PinkLoop(Signal& s) {
  constexpr float kPole[] = {0.99886f, 0.99332f, 0.96900f, 0.86650f, 0.55000f, -0.7616f};
  constexpr float kGain[] = {0.0555179f, 0.0750759f, 0.1538520f, 0.3104856f, 0.5329522f, -0.0168980f};
  float state[6] = {};
  auto step = [&](float white) {
    float sum = white * 0.5362f;
    for (int k = 0; k < 6; ++k) sum += state[k] = kPole[k] * state[k] + kGain[k] * white;
    return sum;
  };
  for (float x : s) step(x);
  for (float& x : s) x = step(x);
}

// The rain loop, as heard behind a window in steady rain: the broad wash of rain on roofs and
// ground below it, the dense patter of small drops on the pane and the softer, fuller taps of
// big ones, all placed on a circle of the loop's length so that the loop has no seam.
void MakeRain(const std::string& folder) {
  constexpr int kRate = 44100, kFrames = 444416;
  std::mt19937 rng(136);
  std::normal_distribution<float> gauss;
  std::uniform_real_distribution<float> uni(0, 1);

  // The wash: pink noise, one signal shared by both sides and one of each side's own (mixed
  // 0.6 / 0.4, wide but not hollow), rolled off below 100 Hz (lower is rumble, not rain) and
  // softened above 7 kHz as the glass does. It has about the drops' power; they carry the peaks.
  Signal common(kFrames), left(kFrames), right(kFrames);
  for (int i = 0; i < kFrames; ++i) common[i] = gauss(rng), left[i] = gauss(rng), right[i] = gauss(rng);
  for (Signal* s : {&common, &left, &right}) {
    PinkLoop(*s);
    FilterLoop(*s, Biquad::HighPass(kRate, 100, 0.6f));
    FilterLoop(*s, Biquad::LowPass(kRate, 7000));
  }
  // The wash breathes a little: a slow swell made of whole cycles over the loop.
  for (int i = 0; i < kFrames; ++i) {
    const float t = static_cast<float>(i) / kFrames;
    const float swell = 1 + 0.10f * std::sin(2 * kPi * 3 * t) + 0.06f * std::sin(2 * kPi * 7 * t + 1.3f);
    left[i] = swell * (0.6f * common[i] + 0.4f * left[i]) * 0.007f;
    right[i] = swell * (0.6f * common[i] + 0.4f * right[i]) * 0.007f;
  }

  // One drop on the glass: a soft tap (noise that rises over a fraction of a millisecond and dies
  // away, its brightness set by a low-pass) and the dull knock of the pane (a low sine decaying
  // in a few milliseconds), at a place in the stereo image.
  auto addDrop = [&](float amplitude, float pan, float tapMs, float tapHz, float knockHz, float knockMs) {
    const int start = static_cast<int>(uni(rng) * kFrames);
    const int length = static_cast<int>(kRate * 6 * std::max(tapMs, knockMs) / 1000);
    const float gl = std::cos((pan + 1) * kPi / 4), gr = std::sin((pan + 1) * kPi / 4);
    const float riseMs = 0.2f + 0.5f * uni(rng);
    Biquad soft = Biquad::LowPass(kRate, tapHz);
    for (int k = 0; k < length; ++k) {
      const float t = static_cast<float>(k) / kRate * 1000;
      const float rise = t < riseMs ? 0.5f - 0.5f * std::cos(kPi * t / riseMs) : 1.0f;
      const float tap = soft(gauss(rng) * rise * std::exp(-t / tapMs));
      const float knock = 0.6f * rise * std::sin(2 * kPi * knockHz * t / 1000) * std::exp(-t / knockMs);
      const float v = amplitude * (tap + knock);
      left[(start + k) % kFrames] += gl * v;
      right[(start + k) % kFrames] += gr * v;
    }
  };
  const float seconds = static_cast<float>(kFrames) / kRate;
  for (int i = 0; i < static_cast<int>(seconds * 1000); ++i)  // the dense patter of small drops
    addDrop(0.025f * std::pow(10.0f, -uni(rng)), uni(rng) * 2 - 1, 0.6f + uni(rng) * 1.4f,
            2500 + uni(rng) * 3500, 500 + uni(rng) * 900, 1.5f + uni(rng) * 3);
  for (int i = 0; i < static_cast<int>(seconds * 14); ++i)  // big drops close by
    addDrop(0.05f + uni(rng) * 0.06f, uni(rng) * 1.6f - 0.8f, 1.5f + uni(rng) * 2.5f,
            1500 + uni(rng) * 2000, 180 + uni(rng) * 320, 6 + uni(rng) * 12);

  // A knock starts on a rising sine, so each one leaves a little offset: nothing below 30 Hz.
  for (Signal* s : {&left, &right}) FilterLoop(*s, Biquad::HighPass(kRate, 30));
  Normalise({&left, &right}, 0.8f);
  WriteWav(folder + "/136.wav", kRate, {&left, &right});
}

// One thunder clap: the crack of a near stroke, the rolling body of echoes and far branches,
// and the long fading grumble. Each clap has its own distance, seed and number of rolls.
struct ClapRecipe {
  int id;
  int frames;
  float distance;  // 0 close (loud crack, bright) .. 1 far (no crack, muffled)
  int rolls;       // lumps in the rolling body
  float bodySeconds;
  float tailSeconds;  // time constant of the final decay
};

void MakeClap(const std::string& folder, const ClapRecipe& r) {
  constexpr int kRate = 22050;
  std::mt19937 rng(r.id * 7919);
  std::normal_distribution<float> gauss;
  std::uniform_real_distribution<float> uni(0, 1);
  const int n = r.frames;
  auto seconds = [&](int i) { return static_cast<float>(i) / kRate; };

  // Crack: a cluster of sharp broadband bursts in the first third of a second.
  Signal crack(n, 0.0f);
  const float onset = 0.03f + 0.12f * r.distance;
  const int bursts = 2 + static_cast<int>(uni(rng) * 4);
  for (int b = 0; b < bursts; ++b) {
    const int start = static_cast<int>((onset + uni(rng) * 0.3f) * kRate);
    const float amplitude = (b == 0 ? 1.0f : 0.3f + 0.6f * uni(rng)) * (1 - 0.85f * r.distance);
    const float decay = 0.02f + 0.08f * uni(rng);
    for (int k = 0; start + k < n && k < kRate; ++k)
      crack[start + k] += amplitude * gauss(rng) * std::min(1.0f, k / 20.0f) * std::exp(-seconds(k) / decay);
  }
  Filter(crack, Biquad::HighPass(kRate, 150));
  Filter(crack, Biquad::LowPass(kRate, 7000 - 5000 * r.distance));

  // Body: deep brown noise, shaped by rolling lumps, then the long decay.
  Signal body(n);
  float brown = 0;
  for (int i = 0; i < n; ++i) body[i] = brown = 0.995f * brown + 0.1f * gauss(rng);
  Filter(body, Biquad::LowPass(kRate, 450 - 250 * r.distance));
  Filter(body, Biquad::LowPass(kRate, 900 - 500 * r.distance));
  Filter(body, Biquad::HighPass(kRate, 28));
  std::vector<float> rollTime(r.rolls), rollWidth(r.rolls), rollGain(r.rolls);
  for (int k = 0; k < r.rolls; ++k) {
    rollTime[k] = onset + 0.15f + uni(rng) * r.bodySeconds;
    rollWidth[k] = 0.15f + uni(rng) * 0.6f;
    rollGain[k] = 0.5f + 0.5f * uni(rng);
  }
  const float end = seconds(n);
  for (int i = 0; i < n; ++i) {
    const float t = seconds(i);
    float lumps = 0;
    for (int k = 0; k < r.rolls; ++k) {
      const float d = (t - rollTime[k]) / rollWidth[k];
      lumps += rollGain[k] * std::exp(-d * d);
    }
    const float attack = std::clamp((t - onset) / 0.08f, 0.0f, 1.0f);
    const float tail = std::exp(-std::max(0.0f, t - onset - 0.5f * r.bodySeconds) / r.tailSeconds);
    const float fadeOut = std::clamp((end - t) / 0.6f, 0.0f, 1.0f);  // ends in silence
    body[i] *= attack * (0.35f + lumps) * tail * fadeOut;
    crack[i] *= fadeOut;
  }
  Normalise({&body}, 1.0f);
  Normalise({&crack}, 1.0f);
  Signal clap(n);
  const float crackShare = 0.75f * (1 - r.distance) + 0.1f;
  for (int i = 0; i < n; ++i) clap[i] = crackShare * crack[i] + body[i];
  Normalise({&clap}, 0.9f);
  WriteWav(folder + "/" + std::to_string(r.id) + ".wav", kRate, {&clap});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: soundclips <output folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  MakeRain(folder);
  const ClapRecipe claps[] = {
      {137, 246272, 0.15f, 6, 3.0f, 2.4f}, {138, 242944, 0.55f, 5, 3.5f, 2.6f},
      {139, 136800, 0.05f, 3, 1.2f, 1.3f}, {140, 189472, 0.35f, 4, 2.4f, 1.9f},
      {141, 182768, 0.75f, 5, 2.8f, 1.8f}, {142, 129520, 0.25f, 3, 1.4f, 1.2f},
      {143, 138608, 0.45f, 4, 1.6f, 1.4f},
  };
  for (const auto& c : claps) MakeClap(folder, c);
  return 0;
}
