// main.cpp — pluvo, the installer: the application object, then the wizard.
#include <QApplication>

#include "installer/setup_wizard_qt.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  return Installer::InstallerMain();
}
