// screen_saver_options_storage.h — every user setting of the screen saver in one object.
//
// Provides ScreenSaverOptionsStorage, which implements the read and the storage interface of
// each of the five groups (rain, display, background, lightning, sound), and the options block:
// its byte form inside the stored configuration.
//
// Options block (little-endian, no gaps; 93 bytes with no pictures, each picture adds 4 + L):
//   int32 version (1024 when written)
//   fixed part:  density, wind force, float wind direction, min drop radius, drop radius spread,
//                bool use desktop mode, bool restart enabled, restart minutes, restart seconds,
//                display width, height, bits per pixel, refresh rate
//   version >= 512:  int32 N, N x (int32 L, L path bytes), picture order, picture index, speed,
//                    bool density gradual
//   version >= 768:  bool lightning enabled, colour, random colour, min strike delay, spread
//   version >= 1024: bool sound enabled, float rain volume, float lightning volume
//
// Reading never trusts the stream: a field the stream cannot supply keeps its default, and a
// count or a length larger than what is left in the stream stops the reading there.
// No value is checked against its range, here or in the setters.
#pragma once

#include <cstdint>

#include "foundation/memory_stream.h"
#include "options/background_options.h"
#include "options/display_options.h"
#include "options/drop_system_options.h"
#include "options/lightning_options.h"
#include "options/sound_options.h"

class ScreenSaverOptionsStorage : public IDropSystemOptionsStorage,
                                  public IDisplayOptionsStorage,
                                  public IBackgroundOptionsStorage,
                                  public ILightningOptionsStorage,
                                  public ISoundOptionsStorage {
 public:
  static constexpr int32_t kBlockVersion = 1024;
  static constexpr double kPi = 3.14159265359;
  static constexpr float kDefaultWindDirection = static_cast<float>(kPi * 0.75);

  ScreenSaverOptionsStorage() = default;
  explicit ScreenSaverOptionsStorage(MemoryStream& in);
  void Write(MemoryStream& out) const;

  bool operator==(const ScreenSaverOptionsStorage& other) const { return v_ == other.v_; }

  // IDropSystemOptions
  int32_t GetDensity() override { return v_.density; }
  int32_t GetWindX() override;
  int32_t GetWindY() override;
  int32_t GetMinDropRadius() override { return v_.minDropRadius; }
  int32_t GetDropRadiusSpread() override { return v_.dropRadiusSpread; }
  bool IsDensityGradual() override { return v_.densityGradual; }
  int32_t GetSpeed() override { return v_.speed; }

  // IDropSystemOptionsStorage
  int32_t GetWindForce() override { return v_.windForce; }
  float GetWindDirection() override { return v_.windDirection; }
  int32_t GetMinWindForce() override { return 0; }
  int32_t GetMaxWindForce() override { return 150; }
  double GetMinWindDirection() override { return kPi * 0.05555555555555556; }
  double GetMaxWindDirection() override { return kPi * 0.9444444444444445; }
  void SetWindForce(int32_t force) override { v_.windForce = force; }
  void SetWindDirection(float radians) override { v_.windDirection = radians; }
  int32_t GetMinDensity() override { return 0; }
  int32_t GetMaxDensity() override { return 50; }
  void SetDensity(int32_t density) override { v_.density = density; }
  int32_t GetSmallestDropRadius() override { return 1; }
  int32_t GetLargestDropRadius() override { return 10; }
  void SetMinDropRadius(int32_t radius) override { v_.minDropRadius = radius; }
  void SetDropRadiusSpread(int32_t spread) override { v_.dropRadiusSpread = spread; }
  void SetDensityGradual(bool gradual) override { v_.densityGradual = gradual; }
  int32_t GetMinSpeed() override { return 10; }
  int32_t GetMaxSpeed() override { return 50; }
  void SetSpeed(int32_t speed) override { v_.speed = speed; }

  // IDisplayOptions
  bool UseDesktopMode() override { return v_.useDesktopMode; }
  bool IsRestartEnabled() override { return v_.restartEnabled; }
  int32_t GetRestartMinutes() override { return v_.restartMinutes; }
  int32_t GetRestartSeconds() override { return v_.restartSeconds; }
  void GetDisplayMode(int32_t& width, int32_t& height, int32_t& bitsPerPixel,
                      int32_t& refreshRate) override;

  // IDisplayOptionsStorage
  void SetUseDesktopMode(bool use) override { v_.useDesktopMode = use; }
  void SetRestartEnabled(bool enabled) override { v_.restartEnabled = enabled; }
  void SetRestartMinutes(int32_t minutes) override { v_.restartMinutes = minutes; }
  void SetRestartSeconds(int32_t seconds) override { v_.restartSeconds = seconds; }
  void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel,
                      int32_t refreshRate) override;
  void GetRestartMinutesRange(int32_t& minimum, int32_t& maximum) override;
  void GetRestartSecondsRange(int32_t& minimum, int32_t& maximum) override;

  // IBackgroundOptions
  const PictureList& GetPictures() override { return v_.pictures; }
  int32_t GetPictureOrder() override { return v_.pictureOrder; }
  std::string NextPicture() override;

  // IBackgroundOptionsStorage
  void SetPictures(const PictureList& pictures) override;
  void SetPictureOrder(int32_t order) override { v_.pictureOrder = order; }

  // ILightningOptions
  bool IsLightningEnabled() override { return v_.lightningEnabled; }
  int32_t GetLightningColor() override { return v_.lightningColor; }
  int32_t UseRandomColor() override { return v_.randomColor; }
  int32_t GetMinStrikeDelay() override { return v_.minStrikeDelay; }
  int32_t GetStrikeDelaySpread() override { return v_.strikeDelaySpread; }

  // ILightningOptionsStorage
  void SetLightningEnabled(bool enabled) override { v_.lightningEnabled = enabled; }
  void SetLightningColor(int32_t color) override { v_.lightningColor = color; }
  void SetRandomColor(int32_t random) override { v_.randomColor = random; }
  void SetMinStrikeDelay(int32_t seconds) override { v_.minStrikeDelay = seconds; }
  void SetStrikeDelaySpread(int32_t seconds) override { v_.strikeDelaySpread = seconds; }
  int32_t GetShortestStrikeDelay() override { return 1; }
  int32_t GetLongestStrikeDelay() override { return 30; }

  // ISoundOptions
  bool IsSoundEnabled() override { return v_.soundEnabled; }
  float GetRainVolume() override { return v_.rainVolume; }
  float GetLightningVolume() override { return v_.lightningVolume; }

  // ISoundOptionsStorage
  void SetSoundEnabled(bool enabled) override { v_.soundEnabled = enabled; }
  void SetRainVolume(float volume) override { v_.rainVolume = volume; }
  void SetLightningVolume(float volume) override { v_.lightningVolume = volume; }
  float GetMinVolume() override { return 0.0f; }
  float GetMaxVolume() override { return 1.0f; }

  // Not part of any interface: the index NextPicture uses at the next start.
  int32_t GetPictureIndex() const { return v_.pictureIndex; }
  void SetPictureIndex(int32_t index) { v_.pictureIndex = index; }

 private:
  void ReadPictures(MemoryStream& in);

  // Every stored value, in the order of the block.
  struct Values {
    int32_t density = 25;
    int32_t windForce = 120;
    float windDirection = kDefaultWindDirection;
    int32_t minDropRadius = 4;
    int32_t dropRadiusSpread = 3;
    bool useDesktopMode = true;
    bool restartEnabled = false;
    int32_t restartMinutes = 2;
    int32_t restartSeconds = 30;
    int32_t displayWidth = 800;
    int32_t displayHeight = 640;
    int32_t displayBitsPerPixel = 32;
    int32_t displayRefreshRate = 80;
    PictureList pictures;
    int32_t pictureOrder = PictureOrder::kGiven;
    int32_t pictureIndex = 0;
    int32_t speed = 30;
    bool densityGradual = true;
    bool lightningEnabled = true;
    int32_t lightningColor = 0xFFFFFF;
    int32_t randomColor = 1;
    int32_t minStrikeDelay = 5;
    int32_t strikeDelaySpread = 8;
    bool soundEnabled = true;
    float rainVolume = 0.8f;
    float lightningVolume = 0.8f;

    bool operator==(const Values&) const = default;
  };
  Values v_;
};
