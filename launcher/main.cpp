// main.cpp — Uninstall: starts the registered uninstall command; its own arguments are ignored.
#include "launcher/uninstall_launcher.h"

int main() { return Launcher::RunLauncher(); }
