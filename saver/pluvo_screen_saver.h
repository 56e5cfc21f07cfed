// pluvo_screen_saver.h — the full-screen saver: scene, frame loop, run modes.
//
// Flow of control
//   Run            parses the command line and runs one mode; SaverMode is the saver itself:
//                  single instance, load the configuration, supply the drop parameters,
//                  StartUp, RunFrames, ShutDown, save the configuration (picture index kept)
//   StartUp        audio, drawers, OpenDisplay, rain, lightning, DrawBackground, restart timer
//                  (a drawer and a drop system per monitor; the rain sound and the lightning
//                  follow the first monitor's drop system)
//   RunFrames      RenderFrame then one window event, until the window is closed; between
//                  frames with nothing drawn it sleeps until the next simulation step, the
//                  restart or the lightning's next change is due, or an event arrives (the
//                  frames shown are the same as without sleeping)
//   RenderFrame    restore lost surfaces, restart the rain when due, DropSystem::Update and
//                  Drawer::Draw of every monitor, lightning, restore again, PresentFrame,
//                  lightning after-step
//   ShutDown       the clean background picture back on the screen
//   destruction    scene objects in reverse order of declaration, then the window (display
//                  restored, window destroyed, cursor back)
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "saver/display_sdl.h"
#include "saver/main_window_sdl.h"

class Drawer;
class DropSystem;
class DropSystemSound;
class LightningController;
class LightningSoundManager;
class LightningView;
class ScreenSaverOptionsStorage;

class PluvoScreenSaver {
 public:
  PluvoScreenSaver();
  virtual ~PluvoScreenSaver();
  PluvoScreenSaver(const PluvoScreenSaver&) = delete;
  PluvoScreenSaver& operator=(const PluvoScreenSaver&) = delete;

  virtual void StartUp();
  virtual void RunFrames();
  virtual void ShutDown();

  // 1 when SaverMode finds a saver running already, else 0.
  int32_t Run();

 private:
  void RenderFrame();
  bool RestoreLostSurfaces();  // true: a surface could not be restored
  void PresentFrame();
  void RestartRain();
  void CopyFrameToScreenAndBackground();
  void OpenDisplay();
  void DrawBackground();
  std::unique_ptr<DDraw::Surface> CaptureDesktop();
  void GetScreenSize(int32_t& width, int32_t& height);
  uint32_t IdleWait() const;  // ms the loop may sleep after a frame that drew nothing
  void MarkLightningChanged();  // the bolt's rectangle goes to the screen at the next flip

  // The glass of one monitor: its own water and drops, drawn into its area of the frame. With
  // several monitors each has one, so each shows the rain a single screen of its size would.
  struct MonitorRain {
    ScreenArea area;  // in the frame
    std::unique_ptr<Drawer> drawer;
    std::unique_ptr<DropSystem> dropSystem;
  };
  DropSystem& FirstDropSystem() const { return *rain_.front().dropSystem; }

  MainWindow window_;
  std::vector<MonitorRain> rain_;
  std::unique_ptr<DropSystemSound> rainSound_;  // listens to a drop system: goes before it
  std::unique_ptr<DDraw::Surface> screen_;
  std::unique_ptr<DDraw::Surface> background_;
  std::unique_ptr<DDraw::Surface> frame_;
  std::unique_ptr<LightningController> lightningController_;
  std::unique_ptr<LightningView> lightningView_;
  std::unique_ptr<LightningSoundManager> thunder_;
  bool restartEnabled_ = false;
  int32_t restartPeriod_ = 0;
  uint32_t nextRestart_ = 0;

  uint32_t lastDrawnTick_ = 0;  // when a frame last drew something
  bool drewLastFrame_ = false;
};

ScreenSaverOptionsStorage& SaverOptions();
