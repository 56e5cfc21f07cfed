// lightning_options.h — the lightning settings.
#pragma once

#include <cstdint>

class ILightningOptions {
 public:
  virtual ~ILightningOptions() = default;
  virtual bool IsLightningEnabled() = 0;
  virtual int32_t GetLightningColor() = 0;  // 0x00BBGGRR
  virtual int32_t UseRandomColor() = 0;     // 1: a random colour per strike, 0: the custom one
  virtual int32_t GetMinStrikeDelay() = 0;  // seconds
  virtual int32_t GetStrikeDelaySpread() = 0;  // seconds; the longest pause is min + spread
};

class ILightningOptionsStorage : public ILightningOptions {
 public:
  virtual void SetLightningEnabled(bool enabled) = 0;
  virtual void SetLightningColor(int32_t color) = 0;
  virtual void SetRandomColor(int32_t random) = 0;
  virtual void SetMinStrikeDelay(int32_t seconds) = 0;
  virtual void SetStrikeDelaySpread(int32_t seconds) = 0;
  virtual int32_t GetShortestStrikeDelay() = 0;
  virtual int32_t GetLongestStrikeDelay() = 0;
};
