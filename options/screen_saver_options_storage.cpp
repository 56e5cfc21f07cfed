// screen_saver_options_storage.cpp — the options block and the derived values.
#include "options/screen_saver_options_storage.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/random.h"

namespace {

constexpr int32_t kPicturesVersion = 512;   // group B: pictures, order, index, speed, gradual
constexpr int32_t kLightningVersion = 768;  // group C
constexpr int32_t kSoundVersion = 1024;     // group D

// Computed in extended precision from the single-precision direction, then truncated towards
// zero, so that a direction of pi/2 gives exactly no sideways wind. A stored force of INT32_MIN
// against the wind gives 2^31, so the product is held to what int32 can take.
int32_t WindComponent(long double component, int32_t force) {
  const long double wind = std::trunc(component * static_cast<long double>(force));
  return static_cast<int32_t>(std::clamp<long double>(wind, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

// A hand-edited or damaged file may hold a direction that is no angle at all; blow from the
// default direction then.
long double UsableDirection(float stored) {
  const float direction = std::isfinite(stored) ? stored : ScreenSaverOptionsStorage::kDefaultWindDirection;
  return static_cast<long double>(direction);
}

}  // namespace

ScreenSaverOptionsStorage::ScreenSaverOptionsStorage(MemoryStream& in) {
  int32_t version = 0;
  in.ReadInt32(version);

  in.ReadInt32(v_.density);
  in.ReadInt32(v_.windForce);
  in.ReadFloat(v_.windDirection);
  in.ReadInt32(v_.minDropRadius);
  in.ReadInt32(v_.dropRadiusSpread);
  in.ReadBool(v_.useDesktopMode);
  in.ReadBool(v_.restartEnabled);
  in.ReadInt32(v_.restartMinutes);
  in.ReadInt32(v_.restartSeconds);
  in.ReadInt32(v_.displayWidth);
  in.ReadInt32(v_.displayHeight);
  in.ReadInt32(v_.displayBitsPerPixel);
  in.ReadInt32(v_.displayRefreshRate);

  if (version >= kPicturesVersion) {
    ReadPictures(in);
    in.ReadInt32(v_.pictureOrder);
    in.ReadInt32(v_.pictureIndex);
    in.ReadInt32(v_.speed);
    in.ReadBool(v_.densityGradual);
  }
  if (version >= kLightningVersion) {
    in.ReadBool(v_.lightningEnabled);
    in.ReadInt32(v_.lightningColor);
    in.ReadInt32(v_.randomColor);
    in.ReadInt32(v_.minStrikeDelay);
    in.ReadInt32(v_.strikeDelaySpread);
  }
  if (version >= kSoundVersion) {
    in.ReadBool(v_.soundEnabled);
    in.ReadFloat(v_.rainVolume);
    in.ReadFloat(v_.lightningVolume);
  }
}

// Neither the count nor a length is trusted: nothing is reserved ahead, and a path is only
// allocated once the stream is known to hold all of it. Paths read before a cut are kept.
void ScreenSaverOptionsStorage::ReadPictures(MemoryStream& in) {
  int32_t count = 0;
  if (!in.ReadInt32(count)) return;
  for (int32_t i = 0; i < count; ++i) {
    int32_t length = 0;
    if (!in.ReadInt32(length)) return;
    if (length < 0 || static_cast<uint32_t>(length) > in.Remaining()) {
      in.Fail();  // the rest keeps its defaults
      return;
    }
    std::string path(static_cast<size_t>(length), '\0');
    in.Read(path.data(), path.size());
    v_.pictures.push_back(std::move(path));
  }
}

void ScreenSaverOptionsStorage::Write(MemoryStream& out) const {
  out.WriteInt32(kBlockVersion);
  out.WriteInt32(v_.density);
  out.WriteInt32(v_.windForce);
  out.WriteFloat(v_.windDirection);
  out.WriteInt32(v_.minDropRadius);
  out.WriteInt32(v_.dropRadiusSpread);
  out.WriteBool(v_.useDesktopMode);
  out.WriteBool(v_.restartEnabled);
  out.WriteInt32(v_.restartMinutes);
  out.WriteInt32(v_.restartSeconds);
  out.WriteInt32(v_.displayWidth);
  out.WriteInt32(v_.displayHeight);
  out.WriteInt32(v_.displayBitsPerPixel);
  out.WriteInt32(v_.displayRefreshRate);

  out.WriteInt32(static_cast<int32_t>(v_.pictures.size()));
  for (const std::string& path : v_.pictures) {
    out.WriteInt32(static_cast<int32_t>(path.size()));
    out.Write(path.data(), path.size());
  }
  out.WriteInt32(v_.pictureOrder);
  out.WriteInt32(v_.pictureIndex);
  out.WriteInt32(v_.speed);
  out.WriteBool(v_.densityGradual);

  out.WriteBool(v_.lightningEnabled);
  out.WriteInt32(v_.lightningColor);
  out.WriteInt32(v_.randomColor);
  out.WriteInt32(v_.minStrikeDelay);
  out.WriteInt32(v_.strikeDelaySpread);

  out.WriteBool(v_.soundEnabled);
  out.WriteFloat(v_.rainVolume);
  out.WriteFloat(v_.lightningVolume);
}

int32_t ScreenSaverOptionsStorage::GetWindX() {
  return WindComponent(-std::cos(UsableDirection(v_.windDirection)), v_.windForce);
}

int32_t ScreenSaverOptionsStorage::GetWindY() {
  return WindComponent(std::sin(UsableDirection(v_.windDirection)), v_.windForce);
}

void ScreenSaverOptionsStorage::GetDisplayMode(int32_t& width, int32_t& height,
                                               int32_t& bitsPerPixel, int32_t& refreshRate) {
  width = v_.displayWidth;
  height = v_.displayHeight;
  bitsPerPixel = v_.displayBitsPerPixel;
  refreshRate = v_.displayRefreshRate;
}

void ScreenSaverOptionsStorage::SetDisplayMode(int32_t width, int32_t height,
                                               int32_t bitsPerPixel, int32_t refreshRate) {
  v_.displayWidth = width;
  v_.displayHeight = height;
  v_.displayBitsPerPixel = bitsPerPixel;
  v_.displayRefreshRate = refreshRate;
}

void ScreenSaverOptionsStorage::GetRestartMinutesRange(int32_t& minimum, int32_t& maximum) {
  minimum = 0;
  maximum = 30;
}

void ScreenSaverOptionsStorage::GetRestartSecondsRange(int32_t& minimum, int32_t& maximum) {
  minimum = 0;
  maximum = 59;
}

void ScreenSaverOptionsStorage::SetPictures(const PictureList& pictures) {
  if (&pictures != &v_.pictures) v_.pictures = pictures;
}

// Given order cycles through the list; random order shows the picture drawn at the previous
// start and draws the next one. An index outside the list starts again at the first picture.
// Any order other than random is treated as given order.
std::string ScreenSaverOptionsStorage::NextPicture() {
  const auto count = static_cast<uint32_t>(v_.pictures.size());
  uint32_t pick = static_cast<uint32_t>(v_.pictureIndex);
  if (v_.pictureOrder == PictureOrder::kRandom) {
    if (count != 0) v_.pictureIndex = static_cast<int32_t>(static_cast<uint32_t>(Random::Next()) % count);
  } else {
    v_.pictureIndex = static_cast<int32_t>(pick + 1);
  }
  if (pick >= count) {
    pick = 0;
    v_.pictureIndex = 1;
  }
  return count == 0 ? std::string() : v_.pictures[pick];
}
