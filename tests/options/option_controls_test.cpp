// The picture, swatch and hyperlink controls on real widgets (offscreen).
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include "options/option_controls_qt.h"
#include "options/option_dialogs.h"
#include "platform/tick_clock.h"
#include "saver/averaging_scale.h"
#include "saver/bmp_image_sdl.h"

namespace {

// A 200 × 120 resource picture averaged down to 152 × 112 must match the widget's painted pixels
// exactly; the widget must cover its placeholder.
TEST(StaticPicture, FillsItsPlaceholderWithTheAveragedBitmap) {
  QWidget placeholder;
  placeholder.resize(152, 112);
  Options::StaticPictureControlImpl* picture =
      Options::CreateStaticPicture(&placeholder, OptionDialogs::kTitlePicture);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetHandle()->geometry(), placeholder.rect());

  // Converting to RGB888 gives 3 bytes per pixel per row, the same stride per pixel as the
  // expected bitmap.
  const QImage shown = picture->GetHandle()->grab().toImage().convertToFormat(QImage::Format_RGB888);
  const BMP::Image source = BMP::Image::FromResource("104");
  ASSERT_EQ(source.GetWidth(), 200);
  ASSERT_EQ(source.GetHeight(), 120);
  const Graphics::Bitmap expected = Graphics::ScaleByAveraging(source.GetBitmap(), 152, 112);
  ASSERT_EQ(shown.size(), QSize(152, 112));
  // Counts differing pixels rather than stopping at the first, so one number reports how much the
  // picture is off.
  int differing = 0;
  for (int y = 0; y < 112; ++y) {
    const uint8_t* want = expected.pixels.data() + size_t(expected.pitch) * y;
    const uchar* got = shown.constScanLine(y);
    for (int x = 0; x < 152; ++x) {
      // Expected bytes B, G, R; shown R, G, B.
      differing += want[3 * x] != got[3 * x + 2] || want[3 * x + 1] != got[3 * x + 1] ||
                   want[3 * x + 2] != got[3 * x];
    }
  }
  EXPECT_EQ(differing, 0);
}

// A 48 × 40 placeholder holds a 40 × 32 swatch inset by 4 on every side, with a black edge at its
// corner.
TEST(ColorSwatch, DisabledSwatchIgnoresClicksAndPaintsItsColour) {
  QWidget placeholder;
  placeholder.resize(48, 40);
  Options::ColorPickerControlImpl* swatch = Options::CreateColorPicker(&placeholder);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(swatch->GetHandle()->geometry(), QRect(4, 4, 40, 32));
  swatch->SetColor(0x00204080);
  swatch->GetHandle()->setEnabled(false);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(swatch->GetHandle(), &press);  // would block in the chooser if it opened
  const QImage shown = swatch->GetHandle()->grab().toImage();
  // 0x00204080 is painted as red 0x80, green 0x40, blue 0x20: the colour's low byte is red.
  EXPECT_EQ(QColor(shown.pixel(20, 16)), QColor(0x80, 0x40, 0x20));
  EXPECT_EQ(QColor(shown.pixel(0, 0)), QColor(Qt::black));
  EXPECT_EQ(swatch->GetColor(), 0x00204080);
}

// Worked numbers: the step c is the time since the start divided by 5, rising to 255 and then
// falling, so 1300 ms gives 510 − 260 = 250. 257 is 0x101, so c is added to both red and green
// over full blue, and c = 255 gives white, 0xFFFFFF.
TEST(HyperLink, WaitsTenSecondsThenPulsesToWhiteAndBack) {
  QWidget parent;
  // Reading the clock before and after creation brackets the creation time, so each time given to
  // Animate is surely inside or past the 10 s wait.
  const uint32_t before = GetTickCount();
  Options::HyperLinkControlImpl* link =
      Options::CreateHyperLink(&parent, {0, 0, 200, 20}, "Visit", "https://example.org", false);
  const uint32_t after = GetTickCount();
  ASSERT_NE(link, nullptr);
  link->Animate(before + 10000);  // at most 10 s since creation: still waiting
  EXPECT_EQ(link->GetColor(), 0xFF0000);
  const uint32_t start = after + 10001;  // more than 10 s: the pulse starts now
  struct Case { uint32_t since; int32_t color; };
  const Case cases[] = {
      {0, 0xFF0000},                 // c = 0
      {500, 0xFF0000 + 100 * 257},   // c = 100: lighter
      {1275, 0xFF0000 + 255 * 257},  // c = 255: white
      {1300, 0xFF0000 + 250 * 257},  // c = 260: back towards blue
      {2550, 0xFF0000},              // c = 510: blue, waiting again
      {2550 + 10000, 0xFF0000},      // still waiting at exactly 10 s
  };
  for (const Case& c : cases) {
    link->Animate(start + c.since);
    EXPECT_EQ(link->GetColor(), c.color) << c.since;
  }
  // The next pulse begins here, and 5 ms later c = 1 adds 257.
  link->Animate(start + 2550 + 10001);  // the next pulse
  link->Animate(start + 2550 + 10001 + 5);
  EXPECT_EQ(link->GetColor(), 0xFF0000 + 1 * 257);
}

// With the last argument true, Animate keeps the colour blue even at times when an animated link
// would be pulsing.
TEST(HyperLink, WithoutAnimationStaysBlue) {
  QWidget parent;
  Options::HyperLinkControlImpl* link =
      Options::CreateHyperLink(&parent, {0, 0, 200, 20}, "Visit", "https://example.org", true);
  for (uint32_t later : {10001u, 10500u, 11275u}) {
    link->Animate(GetTickCount() + later);
    EXPECT_EQ(link->GetColor(), 0xFF0000);
  }
}

TEST(HyperLink, ClickOpensTheTargetAsOneArgumentWithoutAShell) {
  // A stand-in opener first on the PATH records the arguments it gets.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString record = folder.filePath("arguments");
  // The script writes each argument on its own line to a .part file and then renames it, so the
  // wait below sees the record only once it is complete.
  const QString opener = folder.filePath("xdg-open");
  {
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record + ".part'\n"
                  "mv '" + record + ".part' '" + record + "'\n").toUtf8());
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QByteArray path = qgetenv("PATH");
  // Putting the folder first on PATH makes this script the opener the click finds; PATH is
  // restored right after the click.
  qputenv("PATH", folder.path().toUtf8() + ":" + path);

  // A space, a semicolon and a $( ) command substitution: through a shell this would split the
  // target and create the file named injected.
  const std::string target =
      "https://example.org/a b;$(touch '" + folder.filePath("injected").toStdString() + "')";
  QWidget parent;
  Options::HyperLinkControlImpl* link = Options::CreateHyperLink(&parent, {0, 0, 200, 20}, "Visit", target, true);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(link->GetHandle(), &press);
  qputenv("PATH", path);

  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(record) && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  QFile arguments(record);
  ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
  // Exactly one line equal to the whole target means it reached the opener as a single argument.
  EXPECT_EQ(arguments.readAll().toStdString(), target + "\n");
  EXPECT_FALSE(QFile::exists(folder.filePath("injected")));
}

}  // namespace
