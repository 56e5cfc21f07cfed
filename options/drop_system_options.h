// drop_system_options.h — the rain settings as the simulation reads them.
#pragma once

#include <cstdint>

class IDropSystemOptions {
 public:
  virtual ~IDropSystemOptions() = default;
  virtual int32_t GetDensity() = 0;
  virtual int32_t GetWindX() = 0;  // -cos(direction) * force, truncated
  virtual int32_t GetWindY() = 0;  // sin(direction) * force, truncated
  virtual int32_t GetMinDropRadius() = 0;
  virtual int32_t GetDropRadiusSpread() = 0;
  virtual bool IsDensityGradual() = 0;
  virtual int32_t GetSpeed() = 0;  // simulation steps per second
};
