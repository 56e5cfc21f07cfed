// display_options.h — the display settings: the mode used full screen and the rain restart.
#pragma once

#include <cstdint>

class IDisplayOptions {
 public:
  virtual ~IDisplayOptions() = default;
  virtual bool UseDesktopMode() = 0;  // keep the desktop's mode instead of the stored one
  virtual bool IsRestartEnabled() = 0;
  virtual int32_t GetRestartMinutes() = 0;
  virtual int32_t GetRestartSeconds() = 0;
  virtual void GetDisplayMode(int32_t& width, int32_t& height, int32_t& bitsPerPixel,
                              int32_t& refreshRate) = 0;
};

class IDisplayOptionsStorage : public IDisplayOptions {
 public:
  virtual void SetUseDesktopMode(bool use) = 0;
  virtual void SetRestartEnabled(bool enabled) = 0;
  virtual void SetRestartMinutes(int32_t minutes) = 0;
  virtual void SetRestartSeconds(int32_t seconds) = 0;
  virtual void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel,
                              int32_t refreshRate) = 0;
  virtual void GetRestartMinutesRange(int32_t& minimum, int32_t& maximum) = 0;
  virtual void GetRestartSecondsRange(int32_t& minimum, int32_t& maximum) = 0;
};
