// The progress page as a person sees it, on Qt's xcb platform under Xvfb: the picture at its
// left, the bar part way, both buttons greyed. PLUVO_SCREENSHOT_DIR=<folder> keeps the shot.
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "foundation/resources.h"
#include "installer/installation.h"
#include "installer/setup_wizard_qt.h"
#include "tests/support/xvfb_fixture.h"

namespace {

EndToEnd::XvfbServer* gServer = nullptr;

TEST(ProgressPageOnScreen, ShowsThePictureAndTheBarPartWay) {
  Installer::SetStringBase(1100);
  Installer::ProgressPage page;
  page.CreateModeless();
  for (int step = 0; step < 6; ++step) page.StepIt();
  QWidget* window = page.GetHandle();
  const std::string id = std::to_string(window->winId());
  // The picture: night blue where the bitmap stands, once the page has been painted.
  const QRect picture = page.GetItem(Installer::kPictureId)->geometry();
  EndToEnd::Image shot;
  int lit = 0;
  EndToEnd::WaitFor(
      [&] {
        QApplication::processEvents();
        shot = EndToEnd::TakeScreenshot(*gServer, id);
        lit = 0;
        for (int y = picture.top(); y < picture.top() + picture.height() / 2 && y < shot.height; ++y) {
          const auto p = shot.At(picture.left() + 20, y);
          lit += (p.b > p.r + 20);
        }
        return lit > picture.height() / 4;
      },
      10000, 100);
  ASSERT_EQ(shot.width, window->width());
  EXPECT_GT(lit, picture.height() / 4);
  const QRect bar = page.GetBar()->geometry();
  const auto filled = shot.At(bar.left() + bar.width() / 5, bar.center().y());
  const auto empty = shot.At(bar.right() - 4, bar.center().y());
  EXPECT_NE(std::tie(filled.r, filled.g, filled.b), std::tie(empty.r, empty.g, empty.b)) << "the bar shows progress";
  if (const char* folder = std::getenv("PLUVO_SCREENSHOT_DIR")) {
    const std::string display = "DISPLAY=" + gServer->display();
    EndToEnd::Run({"/usr/bin/import", "-window", id, std::string(folder) + "/install-progress.png"},
                  {display, "HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp")});
  }
  page.DestroyModeless();
}

}  // namespace

// The support library brings the saver's resources along; the installer's are this program's.
extern "C" const Resources::Module* pluvo_resources_pluvo_installer_package_resources();

int main(int argc, char** argv) {
  Resources::SetInstance(pluvo_resources_pluvo_installer_package_resources());
  EndToEnd::XvfbServer server(1024, 768);
  gServer = &server;
  setenv("DISPLAY", server.display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  int result = 0;
  {
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
