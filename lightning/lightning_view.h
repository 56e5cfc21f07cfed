// lightning_view.h — what the lightning controller and the frame loop ask of a bolt's view.
//
// Provides ILightningView. The controller hands each new bolt over with SetLightning (the view
// keeps a plain pointer; the controller owns the bolt). Each frame, while lightning is enabled,
// the frame loop calls Draw after the rain has been drawn and before the frame is presented, and
// RestoreBackground after presenting, which puts back every pixel Draw changed.
#pragma once

#include "lightning/lightning.h"

class ILightningView {
 public:
  virtual ~ILightningView() = default;
  virtual void SetLightning(ILightning* bolt) = 0;
  virtual ILightning* GetLightning() const = 0;
  virtual void Draw() = 0;
  virtual void RestoreBackground() = 0;
};
