// main.cpp — the screen saver's entry: process-wide start-up, then one run mode.
//
// Start-up order: random source seeded with the time, command line recorded (rebuilt from
// argv), then the saver object is built, run and destroyed inside the top-level handling, so
// the desktop is back before any error is written. The exit code is 0 in every handled case.
#include <cstdio>
#include <exception>

#include "foundation/errors.h"
#include "installer/installation.h"
#include "platform/command_line.h"
#include "platform/random.h"
#include "saver/display_sdl.h"
#include "saver/pluvo_screen_saver.h"

namespace {

void ShowError(const BasicError& error) {
  std::fprintf(stderr, "Sorry: %s.\n", error.what());
  if (const auto* display = dynamic_cast<const DX5::DisplayError*>(&error)) {
    std::fprintf(stderr, "Display: %s\n", display->GetPlatformMessage().c_str());
  }
  if (const auto* verbose = dynamic_cast<const VerboseError*>(&error)) {
    std::fprintf(stderr, "ST: %s\n", verbose->GetTrace().c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  Random::SeedFromTime();
  // The resources module records itself when the program is linked with it.
  Application::SetCommandLine(Application::BuildCommandLine(argc, argv));
  Installer::SetStringBase(1200);
  try {
    PluvoScreenSaver saver;
    saver.Run();
  } catch (const BasicError& error) {
    ShowError(error);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Sorry: %s.\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Sorry, unknown internal error.\n");
  }
  DX5::ReleasePlatform();
  return 0;
}

