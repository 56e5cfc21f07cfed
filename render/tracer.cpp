// tracer.cpp — the refraction, anti-aliasing and track passes for 8, 16, 24 and 32 bpp.
//
// [SECTION] Module state
// [SECTION] Pixel access
// [SECTION] Lighting step (light16, light24)
// [SECTION] Point effects
// [SECTION] Refraction pass (trace8, trace16, trace24, trace32)
// [SECTION] Anti-aliasing pass (anti_alias16, anti_alias24, anti_alias32)
// [SECTION] Track pass (track16, track24, track32)
// [SECTION] Entry points and start-up
//
// The passes are written once as templates over the pixel size; the named per-depth passes are
// their instances. Three things keep the inner loop cheap without changing a single output byte:
// what a point's height and normal make of it (the source offset, the lighting step's table
// entry) is worked out once per distinct point and kept in a small cache; and the anti-aliasing
// sums the three channels side by side (16-bit SIMD lanes for byte channels, one register for
// 5-6-5 and 5-5-5) when the pixel format leaves room for the carries.

#include "render/tracer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// [SECTION] Module state

extern "C" {
int32_t _tracer_distance_to_desktop = 500;
int32_t _tracer_anti_alias = 1;
int32_t _tracer_tracks = 1;
int32_t _tracer_lighting = 1;
const int32_t* _tracer_cosntable = nullptr;
TracerLightStep _tracer_light16 = light16;
TracerLightStep _tracer_light24 = light24;
int32_t L_zx_x, L_zx_z, L_zy_y, L_zy_z;  // TracerSetLight gives them their values

int32_t Left, Top, Width, Height, LineDelta;
int32_t SourceX, SourceY;
uint8_t* SourceLFB;
int32_t SurfacePitch;
uint8_t* DestStartLFB;
int32_t SurfaceWidth, SurfaceHeight;
uint32_t BitShifts;
uint32_t RBitMask, GBitMask, BBitMask;
uint8_t PointHeight;
uint32_t Seed = 0;
}  // extern "C"

namespace {
// One step of the jitter generator on a state held wherever the caller keeps it.
inline uint32_t NextRandom(uint32_t& seed, uint32_t n) {
  seed += 0xD32489CFu;
  const uint64_t square = static_cast<uint64_t>(seed) * seed;
  seed = static_cast<uint32_t>(square) ^ static_cast<uint32_t>(square >> 32);
  return seed % n;
}
}  // namespace

namespace tracer {
uint32_t random(uint32_t n) { return NextRandom(Seed, n); }
}  // namespace tracer

namespace {

uint32_t RShift() { return (BitShifts >> 16) & 0xFF; }
uint32_t GShift() { return (BitShifts >> 8) & 0xFF; }
uint32_t BShift() { return BitShifts & 0xFF; }

// How the anti-aliasing pass may sum the three channels of a pixel format.
enum class ChannelPacking {
  kBytes,   // 8-bit channels at bits 0, 8 and 16 in any order: summed side by side in 16-bit lanes
  kSpread,  // 16-bit pixel whose channels fit in one register once green moves to the top half
  kNone,    // anything else: one sum per channel
};
ChannelPacking g_packing = ChannelPacking::kNone;
uint32_t g_spread_mask = 0;  // kSpread: where the channels lie in (pixel | pixel << 16)

// (distance - height) * 4096 / nz with two's-complement wrap-around throughout: the subtraction
// and the product in unsigned arithmetic, and -2^31 / -1, the one quotient that does not fit,
// wrapping to -2^31 like the rest.
int32_t Displacement(int32_t distance, uint32_t height, int8_t nz) {
  if (nz == 0) return 0x7FFFFFFF;
  const uint32_t d = (static_cast<uint32_t>(distance) - height) * 4096u;
  if (nz == -1) return static_cast<int32_t>(0u - d);
  return static_cast<int32_t>(d) / nz;
}

inline int32_t Wrap(int32_t v, int32_t size) {
  if (static_cast<uint32_t>(v) < static_cast<uint32_t>(size)) return v;
  if (v < 0) return (size - 1) + (v % size);
  return v % size;
}

// Low 32 bits of the product, then an arithmetic shift.
inline int32_t ScaledOffset(int32_t t, int8_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(t) * static_cast<uint32_t>(static_cast<int32_t>(n))) >> 12;
}

// [SECTION] Pixel access

template <int Bytes>
inline uint32_t ReadPixel(const uint8_t* at) {
  if constexpr (Bytes == 1) {
    return *at;
  } else if constexpr (Bytes == 2) {
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
  } else if constexpr (Bytes == 3) {
    uint16_t low;
    std::memcpy(&low, at, 2);
    return low | (static_cast<uint32_t>(at[2]) << 16);
  } else {
    uint32_t v;
    std::memcpy(&v, at, 4);
    return v;
  }
}

template <int Bytes>
inline void WritePixel(uint8_t* at, uint32_t v) {
  if constexpr (Bytes == 1) {
    *at = static_cast<uint8_t>(v);
  } else if constexpr (Bytes == 2) {
    const uint16_t low = static_cast<uint16_t>(v);
    std::memcpy(at, &low, 2);
  } else if constexpr (Bytes == 3) {
    const uint16_t low = static_cast<uint16_t>(v);
    std::memcpy(at, &low, 2);
    at[2] = static_cast<uint8_t>(v >> 16);
  } else {
    std::memcpy(at, &v, 4);
  }
}

// [SECTION] Lighting step

// The step reflects the light about the point's normal, one plane at a time: the normal's
// projection on the z-x plane (and on the z-y plane) is made unit length x 64 and turned by the
// angle from the light's projection to it, which gives the reflected light's projection. The
// direction whose two projections those are is made unit length; its z component Refr_z (-64..64)
// says how straight the reflection comes out of the glass at the viewer, and picks the COSNTABLE
// entry (a cosine to the 20th power: a small, sharp highlight).

constexpr int32_t kNoLength = 0x7FFFFFFF;  // both components of a projection of length 0
constexpr int32_t kUnlitEntry = 64;        // Refr_z 0: the table's zero
constexpr int32_t kIntensity16 = 40, kIntensity24 = 220;

// floor(sqrt(v)), digit by digit.
constexpr uint32_t FloorSqrt(uint32_t v) {
  uint32_t root = 0;
  for (uint32_t bit = 1u << 30; bit != 0; bit >>= 2) {
    if (v >= root + bit) {
      v -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
  }
  return root;
}

struct Projection {
  int32_t across, z;  // the x (z-x plane) or y (z-y plane) component, and z
};

// (across, z) with |across|, |z| <= 128 scaled to length 64; the length is taken in 64ths so
// that short projections keep their direction.
constexpr Projection UnitProjection(int32_t across, int32_t z) {
  const int32_t square = across * across + z * z;
  if (square == 0) return {kNoLength, kNoLength};
  const int32_t length = static_cast<int32_t>(FloorSqrt(static_cast<uint32_t>(square) << 12));
  return {across * 4096 / length, z * 4096 / length};
}

// The normal's projection turned by the angle from the light's projection to it.
constexpr Projection Reflected(Projection n, int32_t light_across, int32_t light_z) {
  const int32_t cosine = (n.across * light_across + n.z * light_z) >> 6;  // LightAngle_c, x 64
  const int32_t sine = (n.across * light_z - n.z * light_across) >> 6;    // LightAngle_s, x 64
  return {(n.across * cosine + n.z * sine) >> 6, (n.z * cosine - n.across * sine) >> 6};
}

// Refr_z + 64 for a normal, under the light in L_zx_*, L_zy_*. Every product stays far inside
// 32 bits: the projections have length 64 at most, their reflections about 65.
int32_t LitEntry(int32_t nx, int32_t ny, int32_t nz) {
  const Projection n_zx = UnitProjection(nx, nz), n_zy = UnitProjection(ny, nz);
  if (n_zx.z == kNoLength || n_zy.z == kNoLength) return kUnlitEntry;
  const Projection r_zx = Reflected(n_zx, L_zx_x, L_zx_z), r_zy = Reflected(n_zy, L_zy_y, L_zy_z);
  const int32_t refr_x = r_zx.across * r_zy.z, refr_y = r_zy.across * r_zx.z, refr_z = r_zx.z * r_zy.z;
  const int32_t square = refr_x * refr_x + refr_y * refr_y + refr_z * refr_z;
  if (square == 0) return kUnlitEntry;
  return refr_z * 64 / static_cast<int32_t>(FloorSqrt(static_cast<uint32_t>(square))) + 64;
}

// The entries of the normals seen lately, in a small direct-mapped cache that stays in the
// level-1 cache: a frame's beads have a few hundred distinct normals. A slot holds the normal's
// three bytes above its entry + 1; 0 is an empty slot.
constexpr int kLitCacheBits = 11;
uint32_t g_lit_cache[1u << kLitCacheBits];
int32_t g_lit_light[4];  // the light the cache holds entries for

void PrepareLitCache() {
  const int32_t light[4] = {L_zx_x, L_zx_z, L_zy_y, L_zy_z};
  if (std::memcmp(light, g_lit_light, sizeof light) == 0) return;
  std::memset(g_lit_cache, 0, sizeof g_lit_cache);
  std::memcpy(g_lit_light, light, sizeof light);
}

// The three normal bytes of a point, as they lie in memory after the height.
inline uint32_t NormalKey(const SurfacePoint* point) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t word;
    std::memcpy(&word, point, sizeof word);
    return word >> 8;
  } else {
    return static_cast<uint8_t>(point->normal_x) | static_cast<uint32_t>(static_cast<uint8_t>(point->normal_y)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(point->normal_z)) << 16;
  }
}

[[gnu::noinline]] int32_t FillLitCache(const SurfacePoint* point, uint32_t* slot) {
  const int32_t entry = LitEntry(point->normal_x, point->normal_y, point->normal_z);
  *slot = NormalKey(point) << 8 | static_cast<uint32_t>(entry + 1);
  return entry;
}

inline int32_t LitEntryOf(const SurfacePoint* point) {
  const uint32_t key = NormalKey(point);
  uint32_t* slot = &g_lit_cache[(key * 0x9E3779B1u) >> (32 - kLitCacheBits)];
  const uint32_t probe = *slot ^ (key << 8);  // entry + 1 when the slot holds this normal
  if (probe - 1u < 255u) [[likely]]
    return static_cast<int32_t>(probe) - 1;
  return FillLitCache(point, slot);
}

// add = (COSNTABLE[entry] * I) >> 16 in 32-bit arithmetic, for every entry, once per call.
constexpr int32_t kTrackEntry = 129;  // tracks are never lit: its add is 0

struct LightAdds {
  int32_t add[130];
  bool bytes;  // every add is 0..255: byte channels take it in one saturating add
};

void PrepareAdds(LightAdds* adds, const int32_t* table, int32_t intensity) {
  adds->bytes = true;
  for (int e = 0; e <= 128; ++e) {
    adds->add[e] = static_cast<int32_t>(static_cast<uint32_t>(table[e]) * static_cast<uint32_t>(intensity)) >> 16;
    adds->bytes = adds->bytes && adds->add[e] >= 0 && adds->add[e] <= 255;
  }
  adds->add[kTrackEntry] = 0;
}

struct ChannelFormat {
  uint32_t rs, gs, bs, rmask, gmask, bmask;
};

ChannelFormat CurrentFormat() { return {RShift(), GShift(), BShift(), RBitMask, GBitMask, BBitMask}; }

// A nonzero add goes onto every channel, each kept inside 0..its mask; bits outside the
// channels become 0. A zero add leaves the pixel as it is.
template <class Format>
inline uint32_t AddLight(uint32_t pixel, int32_t add, const Format& f) {
  if (add == 0) return pixel;
  const auto channel = [pixel, add](uint32_t shift, uint32_t mask) {
    const int64_t lit = static_cast<int64_t>((pixel >> shift) & mask) + add;
    return static_cast<uint32_t>(lit < 0 ? 0 : lit > mask ? mask : lit) << shift;
  };
  return channel(f.rs, f.rmask) | channel(f.gs, f.gmask) | channel(f.bs, f.bmask);
}

// The same for byte channels in the low three bytes and an add of 1..255: the three bytes added
// at once, each saturating at 255.
inline uint32_t AddLightToBytes(uint32_t pixel, uint32_t add) {
  const uint32_t addend = add * 0x010101u;
  const uint32_t low = (pixel & 0x7F7F7F7Fu) + (addend & 0x7F7F7F7Fu);  // no carry leaves a byte
  const uint32_t sum = low ^ ((pixel ^ addend) & 0x80808080u);
  const uint32_t carried = ((pixel & addend) | ((pixel | addend) & ~sum)) & 0x80808080u;
  return (sum | ((carried >> 7) * 0xFFu)) & 0x00FFFFFFu;
}

uint32_t Light(uint32_t pixel, const SurfacePoint* point, int32_t intensity) {
  if (_tracer_cosntable == nullptr) return pixel;
  PrepareLitCache();
  const int32_t entry = LitEntryOf(point);
  const int32_t add =
      static_cast<int32_t>(static_cast<uint32_t>(_tracer_cosntable[entry]) * static_cast<uint32_t>(intensity)) >> 16;
  return AddLight(pixel, add, CurrentFormat());
}

}  // namespace

extern "C" uint32_t light16(uint32_t pixel, const SurfacePoint* point) { return Light(pixel, point, kIntensity16); }
extern "C" uint32_t light24(uint32_t pixel, const SurfacePoint* point) { return Light(pixel, point, kIntensity24); }

void TracerSetLight(LightDirection towards_light) {
  const Projection zx = UnitProjection(towards_light.x, towards_light.z);
  const Projection zy = UnitProjection(towards_light.y, towards_light.z);
  // A light with no extent in a plane reflects nothing there: the water stays unlit.
  const bool lit = zx.z != kNoLength && zy.z != kNoLength;
  L_zx_x = lit ? zx.across : 0;
  L_zx_z = lit ? zx.z : 0;
  L_zy_y = lit ? zy.across : 0;
  L_zy_z = lit ? zy.z : 0;
}

namespace {

// [SECTION] Point effects

// What a point's four bytes make of it, for the distance and light in use: the source offset
// (dx, dy) and the lighting step's table entry. A frame has a few hundred distinct points (a
// height and a normal), so they are worked out once and kept in a direct-mapped cache: a slot
// holds the point's four bytes and the three values packed, dx in bits 0-10 and dy in bits 11-21
// (both signed), the entry in bits 22-29. Offsets that do not fit 11 bits (nz near 0) are worked
// out every time. A dry point is never asked for, so a slot of zeros is empty.
struct Effect {
  int32_t dx, dy, entry;
};

struct EffectSlot {
  uint32_t word, packed;
};

constexpr int kEffectBits = 11;
EffectSlot g_effects[1u << kEffectBits];
int32_t g_effects_for[5];  // the distance and the light the slots were worked out for

void PrepareEffects() {
  PrepareLitCache();
  const int32_t key[5] = {_tracer_distance_to_desktop, L_zx_x, L_zx_z, L_zy_y, L_zy_z};
  if (std::memcmp(key, g_effects_for, sizeof key) == 0) return;
  std::memset(g_effects, 0, sizeof g_effects);
  std::memcpy(g_effects_for, key, sizeof key);
}

[[gnu::noinline]] Effect WorkOutEffect(const SurfacePoint* point, uint32_t word, EffectSlot* slot) {
  const int32_t t = Displacement(_tracer_distance_to_desktop, point->height, point->normal_z);
  const Effect e{ScaledOffset(t, point->normal_x), ScaledOffset(t, point->normal_y),
                 point->height == 1 ? kTrackEntry : LitEntryOf(point)};
  const auto fits = [](int32_t v) { return v >= -1024 && v <= 1023; };
  if (fits(e.dx) && fits(e.dy))
    *slot = {word, (static_cast<uint32_t>(e.dx) & 0x7FF) | (static_cast<uint32_t>(e.dy) & 0x7FF) << 11 |
                       static_cast<uint32_t>(e.entry) << 22};
  return e;
}

inline Effect EffectOf(const SurfacePoint* point, uint32_t word) {
  EffectSlot* slot = &g_effects[(word * 0x9E3779B1u) >> (32 - kEffectBits)];
  if (slot->word == word) [[likely]] {
    const uint32_t packed = slot->packed;
    return {static_cast<int32_t>(packed << 21) >> 21, static_cast<int32_t>(packed << 10) >> 21,
            static_cast<int32_t>(packed >> 22)};
  }
  return WorkOutEffect(point, word, slot);
}

// [SECTION] Refraction pass

// Everything a pass needs, copied out of the module variables into a local value: stores through
// byte pointers may alias any global, so loops that read globals would reload them per pixel.
struct Call {
  int32_t left, top, right_end, bottom_end;  // right_end, bottom_end: one past the rectangle
  const SurfacePoint* points;
  int32_t line_delta;
  int32_t surface_width, surface_height;
  int32_t destination_pitch;
  int32_t pitch;               // the source's, used by the filtering passes for both buffers
  const uint8_t* source;
  uint8_t* destination_start;
  int32_t inner_width, inner_height;  // the filtering passes stay inside 1..size - 2
  uint32_t rs, gs, bs, rmask, gmask, bmask, spread_mask;
};

enum class Lighting {
  kOff,
  kBytes,      // the built-in step on byte channels: one saturating add for all three
  kChannels,   // the built-in step on any other format
  kInstalled,  // a step installed in its place, called per pixel
};

// The rectangle is refracted a batch at a time, in two loops. The first works out where each wet
// point reads from: all the branching (dry points, the effect cache, the jitter) on data close at
// hand. The second reads the source, lights and writes, with hardly a branch. The source reads go
// to rows far apart and mostly miss the cache; with no mispredicted branch between them the
// processor keeps many of them in flight at once, where one loop doing both lost its run-ahead
// at every mispredicted branch. A batch takes whole rows while they fit, so that a narrow drop's
// rectangle still puts many reads in flight together. The order of the reads, the writes and
// the jitter is unchanged, and the source is never the destination.
constexpr int32_t kBatch = 128;

// Each row of a rectangle's points lies a surface row after the last, where the processor's own
// prefetcher does not look: asking for the next row's points one row early hides most of that
// miss (the destination's rows gained nothing from the same, nor the drawer's template rows).
inline void PrefetchLines(const void* start, uintptr_t bytes) {
  constexpr uintptr_t kLine = 64;
  const auto from = reinterpret_cast<uintptr_t>(start);
  for (uintptr_t line = from & ~(kLine - 1); line < from + bytes; line += kLine)
    __builtin_prefetch(reinterpret_cast<const void*>(line));
}

template <int Bytes, Lighting kLighting>
void Refract(const Call& shared, const LightAdds* adds, TracerLightStep installed) {
  const Call c = shared;
  const bool jitter = _tracer_tracks != 0;
  const SurfacePoint* point = c.points;
  uint8_t* row = c.destination_start;
  int32_t sx = SourceX, sy = SourceY;
  uint32_t seed = Seed;  // in a register: a global would go through memory for every track point

  int32_t from[kBatch];  // the source pixel's offset
  uint8_t* to[kBatch];   // the destination pixel
  int32_t entry[kBatch];
  [[maybe_unused]] const SurfacePoint* lit[kBatch];  // an installed step's point
  int32_t wet = 0;
  const auto write_batch = [&] {
    for (int32_t i = 0; i < wet; ++i) {
      uint32_t pixel = ReadPixel<Bytes>(c.source + from[i]);
      if constexpr (kLighting == Lighting::kBytes || kLighting == Lighting::kChannels) {
        const int32_t add = adds->add[entry[i]];  // 0 on tracks
        if (add != 0) [[unlikely]] {  // most of the water gets no light
          if constexpr (kLighting == Lighting::kBytes)
            pixel = AddLightToBytes(pixel, static_cast<uint32_t>(add));
          else
            pixel = AddLight(pixel, add, c);
        }
      } else if constexpr (kLighting == Lighting::kInstalled) {
        if (lit[i] != nullptr) pixel = installed(pixel, lit[i]);
      }
      WritePixel<Bytes>(to[i], pixel);
    }
    wet = 0;
  };
  const int32_t row_points = c.right_end - c.left + c.line_delta;
  const auto row_point_bytes = static_cast<uintptr_t>(c.right_end - c.left) * sizeof(SurfacePoint);
  for (int32_t y = c.top; y < c.bottom_end; ++y) {
    if (y + 1 < c.bottom_end) PrefetchLines(point + row_points, row_point_bytes);
    for (int32_t first = c.left; first < c.right_end; first += kBatch) {
      const int32_t end = first + kBatch < c.right_end ? first + kBatch : c.right_end;
      if (wet + (end - first) > kBatch) write_batch();
      for (int32_t x = first; x < end; ++x, ++point) {
        uint32_t word;
        std::memcpy(&word, point, sizeof word);
        const uint32_t height = point->height;
        if (height == 0) continue;
        const Effect effect = EffectOf(point, word);
        sx = effect.dx + x;
        sy = effect.dy + y;
        if (height == 1 && jitter) sx += static_cast<int32_t>(NextRandom(seed, 3)) - 1;
        sx = Wrap(sx, c.surface_width);
        sy = Wrap(sy, c.surface_height);
        from[wet] = sy * c.pitch + sx * Bytes;
        __builtin_prefetch(c.source + from[wet]);  // read a batch later, by then mostly here
        to[wet] = row + (x - c.left) * Bytes;
        if constexpr (kLighting == Lighting::kInstalled) lit[wet] = height != 1 ? point : nullptr;
        entry[wet] = effect.entry;
        ++wet;
      }
    }
    point += c.line_delta;
    row += c.destination_pitch;
  }
  write_batch();
  SourceX = sx;
  SourceY = sy;
  Seed = seed;
}

template <int Bytes>
void RefractWithLighting(const Call& call) {
  const TracerLightStep step = Bytes == 2 ? _tracer_light16 : _tracer_light24;
  const TracerLightStep builtIn = Bytes == 2 ? &light16 : &light24;
  if (_tracer_lighting != 1 || step == nullptr) {
    Refract<Bytes, Lighting::kOff>(call, nullptr, nullptr);
  } else if (step != builtIn) {
    Refract<Bytes, Lighting::kInstalled>(call, nullptr, step);
  } else if (_tracer_cosntable == nullptr) {
    Refract<Bytes, Lighting::kOff>(call, nullptr, nullptr);  // no table loaded: nothing to light with
  } else {
    LightAdds adds;
    PrepareAdds(&adds, _tracer_cosntable, Bytes == 2 ? kIntensity16 : kIntensity24);
    if (Bytes > 2 && g_packing == ChannelPacking::kBytes && adds.bytes)
      Refract<Bytes, Lighting::kBytes>(call, &adds, nullptr);
    else
      Refract<Bytes, Lighting::kChannels>(call, &adds, nullptr);
  }
}

void trace8(const Call& call) { Refract<1, Lighting::kOff>(call, nullptr, nullptr); }
void trace16(const Call& call) { RefractWithLighting<2>(call); }
void trace24(const Call& call) { RefractWithLighting<3>(call); }
void trace32(const Call& call) { RefractWithLighting<4>(call); }

// [SECTION] Anti-aliasing pass

// Each channel sum S (weights 8 and 1, total 16) becomes S >> 4, or ((S * 15) >> 4) >> 4 on a track.
inline uint32_t FinishChannel(uint32_t sum, bool track) { return (track ? (sum * 15) >> 4 : sum) >> 4; }

template <int Bytes>
inline uint32_t FilterPerChannel(const Call& c, const uint8_t* at, bool track) {
  const int32_t pitch = c.pitch;
  const uint8_t* const neighbours[8] = {at - pitch - Bytes, at - pitch, at - pitch + Bytes, at + Bytes,
                                        at + pitch + Bytes, at + pitch, at + pitch - Bytes, at - Bytes};
  const uint32_t centre = ReadPixel<Bytes>(at);
  uint32_t r = 8 * ((centre >> c.rs) & c.rmask);
  uint32_t g = 8 * ((centre >> c.gs) & c.gmask);
  uint32_t b = 8 * ((centre >> c.bs) & c.bmask);
  for (const uint8_t* n : neighbours) {
    const uint32_t v = ReadPixel<Bytes>(n);
    r += (v >> c.rs) & c.rmask;
    g += (v >> c.gs) & c.gmask;
    b += (v >> c.bs) & c.bmask;
  }
  return (FinishChannel(r, track) << c.rs) | (FinishChannel(g, track) << c.gs) | (FinishChannel(b, track) << c.bs);
}

// Byte channels at bits 0, 8 and 16, without SIMD: lanes 0 and 16 in one register, lane 8 in
// another.
template <int Bytes>
inline uint32_t FilterBytes(const Call& c, const uint8_t* at, bool track) {
  const int32_t pitch = c.pitch;
  const uint32_t centre = ReadPixel<Bytes>(at);
  uint32_t outer = 8 * (centre & 0x00FF00FF);
  uint32_t middle = 8 * ((centre >> 8) & 0xFF);
  for (const uint8_t* n : {at - pitch - Bytes, at - pitch, at - pitch + Bytes, at + Bytes, at + pitch + Bytes,
                           at + pitch, at + pitch - Bytes, at - Bytes}) {
    const uint32_t v = ReadPixel<Bytes>(n);
    outer += v & 0x00FF00FF;
    middle += (v >> 8) & 0xFF;
  }
  return (FinishChannel(outer >> 16, track) << 16) | (FinishChannel(middle, track) << 8) |
         FinishChannel(outer & 0xFFFF, track);
}

// 16-bit pixel spread as (p | p << 16) & mask: three channels apart by at least four free bits.
inline uint32_t FilterSpread(const Call& c, const uint8_t* at, bool track) {
  const int32_t pitch = c.pitch;
  const uint32_t mask = c.spread_mask;
  auto spread = [mask](const uint8_t* p) {
    const uint32_t v = ReadPixel<2>(p);
    return (v | (v << 16)) & mask;
  };
  uint32_t sum = 8 * spread(at);
  sum += spread(at - pitch - 2) + spread(at - pitch) + spread(at - pitch + 2) + spread(at + 2);
  sum += spread(at + pitch + 2) + spread(at + pitch) + spread(at + pitch - 2) + spread(at - 2);
  const uint32_t r = FinishChannel((sum >> c.rs) & (c.rmask * 16 + 15), track);
  const uint32_t g = FinishChannel((sum >> (c.gs + 16)) & (c.gmask * 16 + 15), track);
  const uint32_t b = FinishChannel((sum >> c.bs) & (c.bmask * 16 + 15), track);
  return (r << c.rs) | (g << c.gs) | (b << c.bs);
}

template <int Bytes, ChannelPacking kPacking>
void AntiAliasWith(const Call& shared) {
  const Call c = shared;
  const SurfacePoint* point = c.points;
  uint8_t* row = c.destination_start;
  uint8_t height = PointHeight;
  for (int32_t y = c.top; y < c.bottom_end; ++y) {
    uint8_t* dest = row;
    const bool inner_row = y >= 1 && y < c.inner_height;
    for (int32_t x = c.left; x < c.right_end; ++x, ++point, dest += Bytes) {
      if (point->height == 0) continue;
      height = point->height;
      if (!inner_row || x < 1 || x >= c.inner_width) continue;
      const bool track = height == 1;
      uint32_t filtered;
      if constexpr (kPacking == ChannelPacking::kBytes)
        filtered = FilterBytes<Bytes>(c, dest, track);
      else if constexpr (kPacking == ChannelPacking::kSpread)
        filtered = FilterSpread(c, dest, track);
      else
        filtered = FilterPerChannel<Bytes>(c, dest, track);
      WritePixel<Bytes>(dest, filtered);
    }
    point += c.line_delta;
    row += c.pitch;
  }
  PointHeight = height;
}

#if defined(__SSE2__)
template <int Bytes>
inline __m128i Widen(const uint8_t* at) {
  return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(ReadPixel<Bytes>(at))), _mm_setzero_si128());
}

// Byte channels at bits 0, 8 and 16 with SSE2: every byte gets a 16-bit lane and all lanes are
// summed at once. Sixteen 8-bit values times 16 stay below 65536, so no lane overflows; the
// fourth lane is dropped, which clears a 32-bit pixel's top byte.
//
// Along a run of filtered pixels the neighbourhood slides: the sums of the three pixels above
// and below lose their left column and gain a new right one, the centre is the last right
// neighbour, and the left neighbour is the result just written (the pass works in place), so a
// pixel reads three new pixels instead of nine. The rows above and below are not written while
// a row is filtered, so the values carried along are the ones a fresh read would give.
template <int Bytes>
void AntiAliasBytes(const Call& shared) {
  const Call c = shared;
  const int32_t pitch = c.pitch;
  const SurfacePoint* point = c.points;
  uint8_t* row = c.destination_start;
  uint8_t height = PointHeight;
  for (int32_t y = c.top; y < c.bottom_end; ++y) {
    uint8_t* dest = row;
    const bool inner_row = y >= 1 && y < c.inner_height;
    bool sliding = false;  // the vectors hold the previous pixel's neighbourhood
    __m128i a0{}, a1{}, a2{}, b0{}, b1{}, b2{}, above{}, below{}, left{}, centre{}, right{};
    for (int32_t x = c.left; x < c.right_end; ++x, ++point, dest += Bytes) {
      if (point->height == 0) {
        sliding = false;
        continue;
      }
      height = point->height;
      if (!inner_row || x < 1 || x >= c.inner_width) {
        sliding = false;
        continue;
      }
      if (sliding) {
        const __m128i a3 = Widen<Bytes>(dest - pitch + Bytes), b3 = Widen<Bytes>(dest + pitch + Bytes);
        above = _mm_add_epi16(_mm_sub_epi16(above, a0), a3);
        below = _mm_add_epi16(_mm_sub_epi16(below, b0), b3);
        a0 = a1, a1 = a2, a2 = a3;
        b0 = b1, b1 = b2, b2 = b3;
        centre = right;
        right = Widen<Bytes>(dest + Bytes);
      } else {
        a0 = Widen<Bytes>(dest - pitch - Bytes), a1 = Widen<Bytes>(dest - pitch), a2 = Widen<Bytes>(dest - pitch + Bytes);
        b0 = Widen<Bytes>(dest + pitch - Bytes), b1 = Widen<Bytes>(dest + pitch), b2 = Widen<Bytes>(dest + pitch + Bytes);
        above = _mm_add_epi16(_mm_add_epi16(a0, a1), a2);
        below = _mm_add_epi16(_mm_add_epi16(b0, b1), b2);
        left = Widen<Bytes>(dest - Bytes), centre = Widen<Bytes>(dest), right = Widen<Bytes>(dest + Bytes);
      }
      __m128i sum = _mm_add_epi16(_mm_slli_epi16(centre, 3), _mm_add_epi16(left, right));
      sum = _mm_add_epi16(sum, _mm_add_epi16(above, below));
      // (S * 15) >> 4 >> 4 on a track, S >> 4 elsewhere: both are (S * factor) >> 8, without a branch.
      const int16_t factor = static_cast<int16_t>(16 - (height == 1));
      sum = _mm_srli_epi16(_mm_mullo_epi16(sum, _mm_set1_epi16(factor)), 8);
      WritePixel<Bytes>(dest, static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, sum))) & 0x00FFFFFF);
      left = sum;  // its fourth lane is not the written 0, but it only ever reaches the fourth lane
      sliding = true;
    }
    point += c.line_delta;
    row += c.pitch;
  }
  PointHeight = height;
}
#endif

void anti_alias16(const Call& call) {
  if (g_packing == ChannelPacking::kSpread)
    AntiAliasWith<2, ChannelPacking::kSpread>(call);
  else
    AntiAliasWith<2, ChannelPacking::kNone>(call);
}

template <int Bytes>
void AntiAliasBytesOrNot(const Call& call) {
  if (g_packing == ChannelPacking::kBytes)
#if defined(__SSE2__)
    AntiAliasBytes<Bytes>(call);
#else
    AntiAliasWith<Bytes, ChannelPacking::kBytes>(call);
#endif
  else
    AntiAliasWith<Bytes, ChannelPacking::kNone>(call);
}

void anti_alias24(const Call& call) { AntiAliasBytesOrNot<3>(call); }
void anti_alias32(const Call& call) { AntiAliasBytesOrNot<4>(call); }

// [SECTION] Track pass

template <int Bytes>
void Darken(const Call& shared) {
  const Call c = shared;
  const SurfacePoint* point = c.points;
  uint8_t* row = c.destination_start;
  for (int32_t y = c.top; y < c.bottom_end; ++y) {
    uint8_t* dest = row;
    const bool inner_row = y >= 1 && y < c.inner_height;
    for (int32_t x = c.left; x < c.right_end; ++x, ++point, dest += Bytes) {
      if (point->height != 1 || !inner_row || x < 1 || x >= c.inner_width) continue;
      const uint32_t v = ReadPixel<Bytes>(dest);
      const uint32_t r = ((((v >> c.rs) & c.rmask) * 15) >> 4) << c.rs;
      const uint32_t g = ((((v >> c.gs) & c.gmask) * 15) >> 4) << c.gs;
      const uint32_t b = ((((v >> c.bs) & c.bmask) * 15) >> 4) << c.bs;
      WritePixel<Bytes>(dest, r | g | b);
    }
    point += c.line_delta;
    row += c.pitch;
  }
}

void track16(const Call& call) { Darken<2>(call); }
void track24(const Call& call) { Darken<3>(call); }
void track32(const Call& call) { Darken<4>(call); }

// [SECTION] Entry points and start-up

uint32_t LowestSetBit(uint32_t mask) { return mask == 0 ? 0 : static_cast<uint32_t>(std::countr_zero(mask)); }


ChannelPacking ChoosePacking() {
  const uint32_t rs = RShift(), gs = GShift(), bs = BShift();
  const bool bytes = RBitMask == 0xFF && GBitMask == 0xFF && BBitMask == 0xFF && rs != gs && gs != bs && rs != bs &&
                     rs % 8 == 0 && gs % 8 == 0 && bs % 8 == 0 && rs <= 16 && gs <= 16 && bs <= 16;
  if (bytes) return ChannelPacking::kBytes;

  // Red and blue stay in the low half, green moves to the top half; every channel's sum needs
  // four more bits than the channel, and those must stay clear of the next channel up.
  struct Lane {
    uint32_t shift, width;
  };
  const auto width = [](uint32_t mask) { return static_cast<uint32_t>(std::bit_width(mask)); };
  Lane lanes[3] = {{rs, width(RBitMask)}, {gs + 16, width(GBitMask)}, {bs, width(BBitMask)}};
  if (RBitMask == 0 || GBitMask == 0 || BBitMask == 0) return ChannelPacking::kNone;
  if (rs + lanes[0].width > 16 || gs + lanes[1].width > 16 || bs + lanes[2].width > 16) return ChannelPacking::kNone;
  for (const Lane& a : lanes) {
    if (a.shift + a.width + 4 > 32) return ChannelPacking::kNone;
    for (const Lane& b : lanes)
      if (&a != &b && a.shift < b.shift && a.shift + a.width + 4 > b.shift) return ChannelPacking::kNone;
  }
  g_spread_mask = (RBitMask << rs) | (GBitMask << (gs + 16)) | (BBitMask << bs);
  return ChannelPacking::kSpread;
}

}  // namespace

extern "C" void _tracer_init(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
  const uint32_t rs = LowestSetBit(red_mask), gs = LowestSetBit(green_mask), bs = LowestSetBit(blue_mask);
  BitShifts = bs | (gs << 8) | (rs << 16);
  RBitMask = red_mask >> rs;
  GBitMask = green_mask >> gs;
  BBitMask = blue_mask >> bs;
  g_packing = ChoosePacking();
}

extern "C" void _trace(int32_t left, int32_t top, int32_t right, int32_t bottom, SurfacePoint* points,
                       int32_t surface_width, int32_t surface_height, SurfaceDesc* destination, SurfaceDesc* source) {
  void (*refract)(const Call&) = nullptr;
  void (*filter)(const Call&) = nullptr;
  void (*darken)(const Call&) = nullptr;
  int32_t bytes = 0;
  switch (destination->BPP) {
    case 8: refract = trace8, bytes = 1; break;
    case 16: refract = trace16, filter = anti_alias16, darken = track16, bytes = 2; break;
    case 24: refract = trace24, filter = anti_alias24, darken = track24, bytes = 3; break;
    case 32: refract = trace32, filter = anti_alias32, darken = track32, bytes = 4; break;
    default: return;
  }

  Left = left;
  Top = top;
  Width = right - left + 1;
  Height = bottom - top + 1;
  SourceLFB = source->LFB;
  SurfacePitch = source->Pitch;
  DestStartLFB = destination->LFB + top * destination->Pitch + left * bytes;
  LineDelta = surface_width - Width;
  SurfaceWidth = source->SurfWidth - 1;
  SurfaceHeight = source->SurfHeight - 1;
  PrepareEffects();

  const Call call{left,          top,           right + 1,     bottom + 1,          points,
                  LineDelta,     surface_width, surface_height, destination->Pitch, SurfacePitch,
                  SourceLFB,     DestStartLFB,  SurfaceWidth,   SurfaceHeight,      RShift(),
                  GShift(),      BShift(),      RBitMask,       GBitMask,           BBitMask,
                  g_spread_mask};
  refract(call);
  if (filter != nullptr) (_tracer_anti_alias != 0 ? filter : darken)(call);

  // The walk leaves the point position one row below the rectangle, back at its left edge.
  Left = left;
  Top = bottom + 1;
}

const int32_t* CosnTable() {
  static const auto table = [] {
    struct Table {
      int32_t entries[129];
    } t{};
    for (int i = 0; i <= 128; ++i)
      t.entries[i] = static_cast<int32_t>(std::floor(std::pow(std::abs(i - 64) / 64.0, 20) * 65536.0));
    return t;
  }();
  return table.entries;
}

void TracerStartUp(uint32_t red_mask, uint32_t green_mask, uint32_t blue_mask) {
  _tracer_cosntable = CosnTable();
  _tracer_distance_to_desktop = 8;
  _tracer_anti_alias = 1;
  _tracer_lighting = 1;
  _tracer_tracks = 1;
  TracerSetLight(kLightDirection);
  _tracer_init(red_mask, green_mask, blue_mask);
}
