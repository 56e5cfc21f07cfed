// write_test_configuration — stores a screen-saver configuration for an end-to-end run.
//
//   write_test_configuration name=value ...
//
// Starts from the default options, applies each setting and saves them in the user scope of the
// registry store ($XDG_CONFIG_HOME). Names: density, gradual, lightning, min-delay, delay-spread,
// lightning-color (0xBBGGRR, not random), sound, rain-volume, thunder-volume.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/configuration.h"

int main(int argc, char** argv) {
  ScreenSaverOptionsStorage& options = *Configuration::GetOptionsStorage();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    const std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    const int number = std::atoi(value.c_str());
    if (name == "density") options.SetDensity(number);
    else if (name == "gradual") options.SetDensityGradual(number != 0);
    else if (name == "lightning") options.SetLightningEnabled(number != 0);
    else if (name == "min-delay") options.SetMinStrikeDelay(number);
    else if (name == "delay-spread") options.SetStrikeDelaySpread(number);
    else if (name == "lightning-color") {
      options.SetRandomColor(0);
      options.SetLightningColor(static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 0)));
    }
    else if (name == "sound") options.SetSoundEnabled(number != 0);
    else if (name == "rain-volume") options.SetRainVolume(std::strtof(value.c_str(), nullptr));
    else if (name == "thunder-volume") options.SetLightningVolume(std::strtof(value.c_str(), nullptr));
    else {
      std::fprintf(stderr, "write_test_configuration: unknown setting %s\n", arg.c_str());
      return 2;
    }
  }
  Configuration::SaveConfiguration(/*perUser=*/true);
  return 0;
}
