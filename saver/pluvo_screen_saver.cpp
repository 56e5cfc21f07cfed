#include "saver/pluvo_screen_saver.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/configuration.h"
#include "foundation/display_probe_x11.h"
#include "foundation/resources.h"
#include "lightning/lightning_controller.h"
#include "lightning/lightning_view_sdl.h"
#include "options/screen_saver_options_storage.h"
#include "options/settings_dialog_qt.h"
#include "platform/command_line.h"
#include "platform/named_objects.h"
#include "platform/tick_clock.h"
#include "rain/drop_parameters.h"
#include "rain/drop_system.h"
#include "render/drawer.h"
#include "render/tracer.h"
#include "saver/bmp_image_sdl.h"
#include "saver/command_line_parser.h"
#include "saver/desktop_x11.h"
#include "saver/display_sdl.h"
#include "saver/frame_loop_wait.h"
#include "saver/preview_window_x11.h"
#include "saver/restart_period.h"
#include "sound/drop_system_sound.h"
#include "sound/lightning_sound_manager.h"
#include "sound/sound_system.h"
#include "uninstall/uninstall_dialogs_qt.h"

namespace {

constexpr char kSaverRunning[] = "PLUVO_SCREEN_SAVER_RUNNING";
constexpr char kPreviewRunning[] = "PLUVO_SCREEN_SAVER_PREVIEW_RUNNING";
constexpr char kDefaultPicture[] = "DEFAULT_BACKGROUND";

void SupplyDropParametersFromResources() {
  const Resources::DataHandle data = Resources::FindData("DROP_PARAMETERS");
  SupplyDropParameters(ParseDropParameters(
      std::string_view(reinterpret_cast<const char*>(data->bytes), data->size)));
}

// Qt ends the process when it cannot reach its display, so the modes that open dialogs ask first
// and report a missing display as the full-screen saver does.
void RequireDisplayForDialogs() {
  if (!CanShowWindows()) throw DX5::NoDisplayError(NoDisplayReason());
}

}  // namespace

ScreenSaverOptionsStorage& SaverOptions() { return *Configuration::GetOptionsStorage(); }

PluvoScreenSaver::PluvoScreenSaver() = default;

// The members go in reverse order of declaration (thunder, lightning, surfaces, rain sound,
// drop system, drawer); the window, declared first, goes last and gives the desktop back.
PluvoScreenSaver::~PluvoScreenSaver() = default;

int32_t PluvoScreenSaver::Run() {
  CommandLineParser parser;
  Application::ParseCommandLine(parser);
  switch (parser.GetMode()) {
    case SaverMode: {
      if (NamedObjects::MutexExists(kSaverRunning)) return 1;
      // Held until the process ends.
      static NamedObjects::Mutex running(kSaverRunning);
      if (!running.owned()) return 1;
      Configuration::LoadConfiguration();
      SupplyDropParametersFromResources();
      StartUp();
      RunFrames();
      ShutDown();
      Configuration::SaveConfiguration(true);
      return 0;
    }
    case PreviewMode: {
      // Exists for the life of the process.
      static NamedObjects::Mutex previewRunning(kPreviewRunning);
      Configuration::LoadConfiguration();
      RunPreview(static_cast<XWindowId>(static_cast<uint32_t>(parser.GetParentWindow())));
      return 0;
    }
    case SettingsMode:
      RequireDisplayForDialogs();
      Configuration::LoadConfiguration();
      Options::RunSettingsMode(static_cast<uint32_t>(parser.GetParentWindow()));
      return 0;
    case UninstallMode:
      RequireDisplayForDialogs();
      Uninstall::RunUninstallMode();
      return 0;
    case KillMode:
      Uninstall::RunKillMode(parser.GetVictimPath());
      return 0;
  }
  return 0;
}

void PluvoScreenSaver::GetScreenSize(int32_t& width, int32_t& height) {
  ScreenSaverOptionsStorage& options = SaverOptions();
  if (options.UseDesktopMode()) {
    const DX5::ModeDescription mode = DX5::GetDirectDraw().GetDisplayMode();
    width = mode.width;
    height = mode.height;
  } else {
    int32_t bitsPerPixel = 0, refreshRate = 0;
    options.GetDisplayMode(width, height, bitsPerPixel, refreshRate);
    // A stored mode is only a record: the display refuses one it cannot show before anything
    // is sized by it.
    DX5::GetDirectDraw().SetDisplayMode(width, height, bitsPerPixel, refreshRate);
  }
}

void PluvoScreenSaver::StartUp() {
  ScreenSaverOptionsStorage& options = SaverOptions();
  window_.Create(HostWindowFromEnvironment());

  // 1. Audio, before the drawer and the display: sound is on only with a device.
  Sound::InitializeSound();
  Sound::GetSoundSystem().SetEnabled(options.IsSoundEnabled());

  // 2. Drawers, one for each monitor.
  int32_t width = 0, height = 0;
  GetScreenSize(width, height);
  for (const ScreenArea& area : DX5::GetDirectDraw().MonitorAreas(width, height)) {
    rain_.push_back({area, std::make_unique<Drawer>(area.width, area.height, options.GetLargestDropRadius()),
                     nullptr});
  }

  // 3. Display.
  OpenDisplay();

  // 4. Rain.
  GetScreenSize(width, height);
  if (width != frame_->GetWidth() || height != frame_->GetHeight()) {
    // The tracer reads and writes the frame through the water's geometry: they must agree.
    throw DX5::DisplayError(DX5::DDERR_INVALIDMODE, "the frame is not the size of the screen mode");
  }
  SetUpDropParameters(kGrowthCap);
  const DX5::PixelFormat format = frame_->GetPixelFormat();
  TracerStartUp(format.redMask, format.greenMask, format.blueMask);
  for (MonitorRain& monitor : rain_) {
    monitor.dropSystem = std::make_unique<DropSystem>(monitor.area.width, monitor.area.height, *monitor.drawer);
    monitor.dropSystem->ApplyOptions(options);
  }
  // Every monitor rains alike: one of them sets the rain's loudness.
  rainSound_ = std::make_unique<DropSystemSound>(FirstDropSystem(), options.GetRainVolume());

  // 5. Lightning: view, thunder and controller, whether or not lightning is switched on.
  lightningView_ = std::make_unique<LightningView>(frame_->GetSdlSurface());
  thunder_ = std::make_unique<LightningSoundManager>();
  thunder_->SetThunderVolume(options.GetLightningVolume());
  lightningController_ = std::make_unique<LightningController>(
      SurfaceRect{0, frame_->GetHeight(), frame_->GetWidth(), 0}, &FirstDropSystem(), &options);
  lightningController_->SetView(lightningView_.get());
  lightningController_->SetSoundManager(thunder_.get());

  // 6. The first picture of the list.
  DrawBackground();

  // 7. Restart timer.
  restartEnabled_ = options.IsRestartEnabled();
  restartPeriod_ = RestartPeriodMs(options.GetRestartSeconds(), options.GetRestartMinutes());
  nextRestart_ = GetTickCount() + uint32_t(restartPeriod_);
}

void PluvoScreenSaver::OpenDisplay() {
  ScreenSaverOptionsStorage& options = SaverOptions();
  DX5::DirectDraw& device = DX5::GetDirectDraw();
  // The desktop is captured before the window maps: once it is on the screen, X shows it in
  // the root window's place.
  std::unique_ptr<DDraw::Surface> desktop = CaptureDesktop();
  window_.Show();
  device.SetCooperativeLevel(window_.GetSdlWindow(),
                             DX5::DDSCL_EXCLUSIVE | DX5::DDSCL_FULLSCREEN |
                                 (options.UseDesktopMode() ? DX5::DDSCL_NOWINDOWCHANGES : 0));
  // Choosing the mode (SetSaverDisplayMode).
  if (options.UseDesktopMode()) {
    const DX5::ModeDescription current = device.GetDisplayMode();
    if (current.format.bitsPerPixel == 8) {
      device.SetDisplayMode(current.width, current.height,
                            FindDeepestMode(current.width, current.height), 0);
    }
  } else {
    int32_t width = 0, height = 0, bitsPerPixel = 0, refreshRate = 0;
    options.GetDisplayMode(width, height, bitsPerPixel, refreshRate);
    device.SetDisplayMode(width, height, bitsPerPixel, refreshRate);
  }
  screen_ = device.CreateScreenSurface();
  frame_ = screen_->GetBackBuffer();
  background_ = device.CreateOffscreenSurface(screen_->GetWidth(), screen_->GetHeight(),
                                              screen_->GetPixelFormat());
  desktop->StretchTo(*frame_);
  CopyFrameToScreenAndBackground();
}

std::unique_ptr<DDraw::Surface> PluvoScreenSaver::CaptureDesktop() {
  DX5::DirectDraw& device = DX5::GetDirectDraw();
  const DX5::ModeDescription mode = device.GetDisplayMode();
  std::unique_ptr<DDraw::Surface> surface =
      device.CreateOffscreenSurface(mode.width, mode.height, mode.format);
  const std::optional<Graphics::Bitmap> desktop = CaptureDesktopPicture(HostWindowFromEnvironment());
  if (desktop && !IsBlackPicture(desktop->view())) {
    surface->DrawPicture(desktop->view());
  } else {
    // It stands in for the desktop like a chosen picture: filling each monitor.
    const BMP::Image standIn = BMP::Image::FromResource(kDefaultPicture);
    for (const ScreenArea& area : device.MonitorAreas(mode.width, mode.height))
      surface->DrawPicture(standIn.GetBitmap(), area);
  }
  return surface;
}

void PluvoScreenSaver::DrawBackground() {
  ScreenSaverOptionsStorage& options = SaverOptions();
  if (options.GetPictures().empty()) return;
  const std::string path = options.NextPicture();
  // Decoded large enough to cover the largest monitor; it fills each of them.
  ScreenArea cover;
  for (const MonitorRain& monitor : rain_) {
    cover.width = std::max(cover.width, monitor.area.width);
    cover.height = std::max(cover.height, monitor.area.height);
  }
  std::unique_ptr<Graphics::IImage> picture;
  try {
    picture = LoadPicture(path, {cover.width, cover.height});
  } catch (const Graphics::FileNotFoundError&) {
    std::string text = Resources::GetString(24);
    if (const size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, path);
    if (text.size() > 1023) text.resize(1023);
    throw BasicError(text);
  }
  for (const MonitorRain& monitor : rain_) frame_->DrawPicture(picture->GetBitmap(), monitor.area);
  CopyFrameToScreenAndBackground();
}

void PluvoScreenSaver::CopyFrameToScreenAndBackground() {
  frame_->CopyAll(*screen_);
  frame_->CopyAll(*background_);
}

void PluvoScreenSaver::RunFrames() {
  bool closed = false;
  do {
    RenderFrame();
    closed = window_.PumpMessage();
    if (!closed && !drewLastFrame_) window_.WaitForEvent(IdleWait());
  } while (!closed);
}

uint32_t PluvoScreenSaver::IdleWait() const {
  // The drop system steps every 1000 / speed ms on its own clock; the last frame that drew
  // marks a step. Wake in time for the next one, a restart or the lightning's next change.
  const int32_t speed = rain_.empty() || !rain_.front().dropSystem ? 30 : FirstDropSystem().Speed();
  const uint32_t period = uint32_t(1000 / (speed > 0 ? speed : 30));
  std::optional<uint32_t> restart, lightning;
  if (restartEnabled_) restart = nextRestart_;
  if (lightningController_ && SaverOptions().IsLightningEnabled())
    lightning = lightningController_->NextChangeTime();
  return FrameLoopWait(GetTickCount(), lastDrawnTick_, period, {restart, lightning});
}

void PluvoScreenSaver::RenderFrame() {
  drewLastFrame_ = false;
  if (RestoreLostSurfaces()) return;
  if (restartEnabled_ && int32_t(GetTickCount() - nextRestart_) > 0) RestartRain();
  for (MonitorRain& monitor : rain_) {
    monitor.dropSystem->Update();
    const ScreenArea& at = monitor.area;
    for (const SurfaceRect& r : monitor.drawer->dirtyRects())
      frame_->AddChangedRect({r.left + at.x, r.bottom + at.y, r.right + at.x, r.top + at.y});
    if (!monitor.drawer->dirtyRects().empty()) {
      drewLastFrame_ = true;
      lastDrawnTick_ = GetTickCount();
    }
    DDraw::SurfacePart frame(*frame_, at), background(*background_, at);
    monitor.drawer->Draw(frame, background);
  }
  const bool lightning = SaverOptions().IsLightningEnabled();
  if (lightning) {
    lightningController_->Update();
    lightningView_->Draw();
    MarkLightningChanged();
  }
  if (RestoreLostSurfaces()) {
    // The frame keeps its pixels here even when the screen is replaced: take the bolt out.
    if (lightning) lightningView_->RestoreBackground();
    return;
  }
  PresentFrame();
  if (lightning) {
    lightningView_->RestoreBackground();
    MarkLightningChanged();
  }
}

void PluvoScreenSaver::MarkLightningChanged() {
  if (!lightningView_->WasDrawn()) return;
  // The pieces, not the whole bounding rectangle: a branching bolt covers a fraction of it.
  for (const LightningBounds& piece : lightningView_->GetPieceBounds())
    frame_->AddChangedRect(SurfaceRect{piece.left, piece.bottom - 1, piece.right - 1, piece.top});
}

bool PluvoScreenSaver::RestoreLostSurfaces() {
  try {
    for (DDraw::Surface* surface : {screen_.get(), background_.get()}) {
      if (surface && surface->IsLost()) surface->Restore();
    }
    return false;
  } catch (const DX5::Error&) {
    return true;
  }
}

void PluvoScreenSaver::PresentFrame() {
  // A failed flip keeps the frame's changed areas. A lost screen is restored and tried once
  // more; whatever still fails goes out with the next frame's flip, so the loop never hangs
  // on a window that keeps refusing.
  bool restored = false;
  for (;;) {
    try {
      screen_->Flip();
      return;
    } catch (const DX5::Error& error) {
      const int32_t code = error.GetResultCode();
      if (code == DX5::DDERR_WASSTILLDRAWING || code == DX5::DDERR_SURFACEBUSY) continue;
      if (code == DX5::DDERR_SURFACELOST && !restored && !RestoreLostSurfaces()) {
        restored = true;
        continue;
      }
      return;
    }
  }
}

void PluvoScreenSaver::RestartRain() {
  for (MonitorRain& monitor : rain_) monitor.dropSystem->RemoveAll();
  DrawBackground();
  for (MonitorRain& monitor : rain_) monitor.drawer->Clear();
  background_->CopyAll(*frame_);
  nextRestart_ += uint32_t(restartPeriod_);
}

void PluvoScreenSaver::ShutDown() {
  if (!RestoreLostSurfaces() && background_) background_->CopyAll(*screen_);
}
