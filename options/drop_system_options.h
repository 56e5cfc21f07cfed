// drop_system_options.h — the rain settings: what the simulation reads, and what the rain page
// edits with the bounds of its sliders.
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

// The ranges are what the page offers; the setters store any value unchanged.
class IDropSystemOptionsStorage : public virtual IDropSystemOptions {
 public:
  virtual int32_t GetWindForce() = 0;
  virtual float GetWindDirection() = 0;  // radians
  virtual int32_t GetMinWindForce() = 0;
  virtual int32_t GetMaxWindForce() = 0;
  virtual double GetMinWindDirection() = 0;
  virtual double GetMaxWindDirection() = 0;
  virtual void SetWindForce(int32_t force) = 0;
  virtual void SetWindDirection(float radians) = 0;
  virtual int32_t GetMinDensity() = 0;
  virtual int32_t GetMaxDensity() = 0;
  virtual void SetDensity(int32_t density) = 0;
  virtual int32_t GetSmallestDropRadius() = 0;
  // Also the largest radius the frame drawer prepares drop patterns for.
  virtual int32_t GetLargestDropRadius() = 0;
  virtual void SetMinDropRadius(int32_t radius) = 0;
  virtual void SetDropRadiusSpread(int32_t spread) = 0;
  virtual void SetDensityGradual(bool gradual) = 0;
  virtual int32_t GetMinSpeed() = 0;
  virtual int32_t GetMaxSpeed() = 0;
  virtual void SetSpeed(int32_t speed) = 0;
};
