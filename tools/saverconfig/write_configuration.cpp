// write_configuration — writes the screen saver's configuration for the current user, the way
// the installer writes the first one: default options, with the changes asked for.
//
//   write_configuration [--if-missing] [--picture PATH]... [--random-order]
//                       [--restart SECONDS] [--mode WIDTHxHEIGHTxBITS] [--density N]
//                       [--radius MIN,SPREAD] [--speed N] [--[no-]lightning]
//                       [--[no-]sound] [--[no-]gradual]
//                       [--strike-delay MIN,SPREAD] [--lightning-color 0xBBGGRR]
//                       [--rain-volume V] [--thunder-volume V]
//
// --if-missing leaves an existing configuration (user or machine scope) alone. Used by the
// run script and the end-to-end tests; the configuration lands where the saver reads it,
// $XDG_CONFIG_HOME/Veltrane/Pluvo Screen Saver/Configuration.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/configuration.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: write_configuration [--if-missing] [--picture PATH]... [--random-order]\n"
               "       [--restart SECONDS] [--mode WxHxBITS] [--density N] [--radius MIN,SPREAD]\n"
               "       [--speed N]\n"
               "       [--[no-]lightning] [--[no-]sound] [--[no-]gradual]\n"
               "       [--strike-delay MIN,SPREAD] [--lightning-color 0xBBGGRR]\n"
               "       [--rain-volume V] [--thunder-volume V]\n");
  return 2;
}

// A volume as written on the command line: a decimal number with nothing after it.
bool ParseVolume(const char* text, float& volume) {
  char* end = nullptr;
  volume = std::strtof(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  ScreenSaverOptionsStorage& options = *Configuration::GetOptionsStorage();
  PictureList pictures;
  bool ifMissing = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (arg == "--if-missing") {
      ifMissing = true;
    } else if (arg == "--picture" && value) {
      pictures.push_back(value), ++i;
    } else if (arg == "--random-order") {
      options.SetPictureOrder(1);
    } else if (arg == "--restart" && value) {
      options.SetRestartEnabled(true);
      options.SetRestartMinutes(0);
      options.SetRestartSeconds(std::atoi(value)), ++i;
    } else if (arg == "--mode" && value) {
      int width = 0, height = 0, bits = 0;
      if (std::sscanf(value, "%dx%dx%d", &width, &height, &bits) != 3) return Usage();
      options.SetUseDesktopMode(false);
      options.SetDisplayMode(width, height, bits, 0), ++i;
    } else if (arg == "--density" && value) {
      options.SetDensity(std::atoi(value)), ++i;
    } else if (arg == "--radius" && value) {
      int minimum = 0, spread = 0;
      if (std::sscanf(value, "%d,%d", &minimum, &spread) != 2) return Usage();
      options.SetMinDropRadius(minimum);
      options.SetDropRadiusSpread(spread), ++i;
    } else if (arg == "--speed" && value) {
      options.SetSpeed(std::atoi(value)), ++i;
    } else if (arg == "--lightning" || arg == "--no-lightning") {
      options.SetLightningEnabled(arg == "--lightning");
    } else if (arg == "--sound" || arg == "--no-sound") {
      options.SetSoundEnabled(arg == "--sound");
    } else if (arg == "--gradual" || arg == "--no-gradual") {
      options.SetDensityGradual(arg == "--gradual");
    } else if (arg == "--strike-delay" && value) {
      int minimum = 0, spread = 0;
      if (std::sscanf(value, "%d,%d", &minimum, &spread) != 2) return Usage();
      options.SetMinStrikeDelay(minimum);
      options.SetStrikeDelaySpread(spread), ++i;
    } else if (arg == "--lightning-color" && value) {
      options.SetRandomColor(0);
      options.SetLightningColor(static_cast<int32_t>(std::strtol(value, nullptr, 16))), ++i;
    } else if ((arg == "--rain-volume" || arg == "--thunder-volume") && value) {
      float volume = 0;
      if (!ParseVolume(value, volume)) return Usage();
      if (arg == "--rain-volume") options.SetRainVolume(volume);
      else options.SetLightningVolume(volume);
      ++i;
    } else {
      return Usage();
    }
  }
  if (ifMissing && (Configuration::ConfigurationExists(true) || Configuration::ConfigurationExists(false))) {
    return 0;
  }
  options.SetPictures(pictures);
  try {
    Configuration::SaveConfiguration(true);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "write_configuration: %s\n", error.what());
    return 1;
  }
  return 0;
}
