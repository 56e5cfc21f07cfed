// The options sheet driven through its real controls (offscreen): sliders, boxes, fields, the
// list, OK and Cancel; then the options object and the configuration bytes saved in a
// temporary home.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/configuration.h"
#include "foundation/resources.h"
#include "options/option_controls_qt.h"
#include "options/option_dialogs.h"
#include "options/options_pages_qt.h"
#include "options/settings_dialog_qt.h"
#include "options/wind_direction.h"
#include "tests/foundation/modal_script.h"
#include "tests/support/test_pictures.h"
#include "tests/support/xvfb_fixture.h"

namespace fs = std::filesystem;
using namespace OptionDialogs;
using Bytes = std::vector<uint8_t>;

namespace {

class Mode : public DDraw::DisplayModeDescriptor {
 public:
  // Only width, height, depth and refresh are set; every other field of the description is left as
  // its default construction gives it.
  Mode(int32_t w, int32_t h, int32_t bits, int32_t refresh)
      : DisplayModeDescriptor(Describe(w, h, bits, refresh)) {}

 private:
  static DX5::ModeDescription Describe(int32_t w, int32_t h, int32_t bits, int32_t refresh) {
    DX5::ModeDescription mode;
    mode.width = w;
    mode.height = h;
    mode.format.bitsPerPixel = bits;
    mode.refreshRate = refresh;
    return mode;
  }
};

// The modes a display offers, in the order it lists them.
DDraw::DisplayModeList OfferedModes() {
  // Two 1024 × 768 × 32 entries that differ only in refresh, and depths out of order, so the
  // sheet's sorting and selection have something to decide.
  DDraw::DisplayModeList modes;
  modes.push_back(std::make_unique<Mode>(800, 600, 16, 60));
  modes.push_back(std::make_unique<Mode>(1024, 768, 32, 75));
  modes.push_back(std::make_unique<Mode>(1024, 768, 32, 60));
  modes.push_back(std::make_unique<Mode>(1024, 768, 16, 60));
  modes.push_back(std::make_unique<Mode>(640, 480, 24, 60));
  return modes;
}

// The sheet takes the mode list from the first function and asks the second whether an audio
// device exists.
Options::SettingsPlatform TestPlatform(bool audio = true) {
  return {OfferedModes, [audio] { return audio; }};
}

QPushButton* Button(QWidget* window, const char* text) {
  for (QPushButton* button : window->findChildren<QPushButton*>()) {
    // Accelerator markers are removed before comparing, so "&OK" matches "OK"; the first match
    // wins and null means no such button.
    if (button->text().remove('&') == text) return button;
  }
  return nullptr;
}

// Shows a page of the sheet and returns its window.
QWidget* ShowPage(QWidget* sheet, int index) {
  // Selecting the tab creates and shows that page; the page's dialog window sits inside the tab's
  // widget.
  sheet->findChild<QTabWidget*>()->setCurrentIndex(index);
  return sheet->findChild<QTabWidget*>()->widget(index)->findChild<Ui::DialogWindow*>();
}

// The dialog item for a slider is a placeholder with the QSlider as its child; Box and Edit cast
// the item itself and give null if it is of another type.
QSlider* Slider(QWidget* page, uint16_t id) { return Ui::GetDlgItem(page, id)->findChild<QSlider*>(); }
QAbstractButton* Box(QWidget* page, uint16_t id) {
  return qobject_cast<QAbstractButton*>(Ui::GetDlgItem(page, id));
}
QLineEdit* Edit(QWidget* page, uint16_t id) { return qobject_cast<QLineEdit*>(Ui::GetDlgItem(page, id)); }

// Presses a button once the current step has returned.
void Later(QWidget* context, std::function<void()> action) { QTimer::singleShot(0, context, action); }

class OptionsSheetTest : public testing::Test {
 protected:
  void SetUp() override {
    // Home and both XDG locations point into the temporary home, so every configuration read or
    // written stays there.
    setenv("HOME", home_.path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home_.path() + "/.config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (home_.path() + "/etc-xdg").c_str(), 1);
    // A stored configuration with the defaults, as the installer leaves it.
    *Configuration::GetOptionsStorage() = ScreenSaverOptionsStorage();
    // Saving and then loading the defaults leaves every test with the same stored file and
    // in-memory options.
    Configuration::SaveConfiguration(true);
    Configuration::LoadConfiguration();
  }

  ScreenSaverOptionsStorage& Options() { return *Configuration::GetOptionsStorage(); }

  fs::path StoredFile() const {
    return fs::path(home_.path()) / ".config" / "Veltrane" / "Pluvo Screen Saver" / "Configuration";
  }
  Bytes StoredBytes() const {
    std::ifstream file(StoredFile(), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), {});
  }
  // The options as the saved bytes give them back.
  ScreenSaverOptionsStorage Stored() const {
    // The saved bytes start with a version number that must equal Configuration::kVersion; the
    // options follow it.
    MemoryStream stream(StoredBytes());
    int32_t version = 0;
    EXPECT_TRUE(stream.ReadInt32(version));
    EXPECT_EQ(version, Configuration::kVersion);
    return ScreenSaverOptionsStorage(stream);
  }

  // Runs the sheet; the steps answer the sheet and every window it opens, in order.
  intptr_t RunSheet(ModalScript& script, bool audio = true) {
    const intptr_t result = Options::ShowOptionsSheet(nullptr, TestPlatform(audio));
    EXPECT_TRUE(script.Done());
    return result;
  }

  EndToEnd::TemporaryHome home_;
};

// [SECTION] Rain

TEST_F(OptionsSheetTest, RadiiTheWrongWayRoundAreRefusedAndEqualOnesStoreNoSpread) {
  std::string message, caption;
  uint16_t focusedAfterRefusal = 0;
  QWidget* page = nullptr;
  ModalScript script;
  script
      .Then([&](QWidget* sheet) {
        page = ShowPage(sheet, 0);
        Slider(page, kMinRadius)->setValue(6);
        Slider(page, kMaxRadius)->setValue(5);
        // The click is deferred because OK opens a modal message box, and this step must return
        // before that box's own loop starts.
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      })
      .Then(AnswerMessage(&message, &caption))
      .Then([&](QWidget* sheet) {
        // Looked at once the message box's own loop has returned and the refusal has placed the
        // focus: this step can run as the box closes, before that.
        Later(sheet, [&, sheet] {
          QWidget* focus = sheet->focusWidget();
          focusedAfterRefusal = focus ? Ui::GetDlgCtrlId(focus->parentWidget()) : 0;  // the slider's placeholder
          EXPECT_TRUE(sheet->isVisible());
          Slider(page, kMinRadius)->setValue(5);
          Button(sheet, "OK")->click();
        });
        return true;
      });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_EQ(message, Resources::GetString(9));
  EXPECT_EQ(caption, "Error");
  EXPECT_EQ(focusedAfterRefusal, kMinRadius);
  EXPECT_EQ(Options().GetMinDropRadius(), 5);
  EXPECT_EQ(Options().GetDropRadiusSpread(), 0);
  EXPECT_EQ(Stored().GetMinDropRadius(), 5);
  EXPECT_EQ(Stored().GetDropRadiusSpread(), 0);
}

// The slider is inverted: speed = 49 − position, so position 0 gives 49 and position 39 gives 10.
TEST_F(OptionsSheetTest, SpeedSliderRunsFromFortyNineAtTheTopToTenAtTheBottom) {
  struct Case { int position; int32_t speed; };
  for (const Case c : {Case{0, 49}, Case{39, 10}}) {
    ModalScript script;
    script.Then([&](QWidget* sheet) {
      QSlider* speed = Slider(ShowPage(sheet, 0), kSpeed);
      EXPECT_EQ(speed->orientation(), Qt::Vertical);
      EXPECT_EQ(speed->maximum(), 39);
      speed->setValue(c.position);
      Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
      return true;
    });
    EXPECT_EQ(RunSheet(script), 1);
    EXPECT_EQ(Stored().GetSpeed(), c.speed) << c.position;
  }
}

TEST_F(OptionsSheetTest, RainPageShowsTheStoredValuesAndWritesThemBack) {
  Options().SetDensity(20);
  // Speed 50 lies beyond the slider's 49, so the slider shows position 0 and OK stores 49.
  Options().SetSpeed(50);  // above what the slider offers: shown at the top, stored as 49
  Options().SetWindDirection(1.0f);
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    QWidget* page = ShowPage(sheet, 0);
    EXPECT_EQ(Slider(page, kDensity)->value(), 20);
    EXPECT_EQ(Slider(page, kDensity)->pageStep(), 5);
    EXPECT_EQ(Slider(page, kWindForce)->pageStep(), 15);
    EXPECT_EQ(Slider(page, kSpeed)->value(), 0);
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_EQ(Stored().GetDensity(), 20);
  EXPECT_EQ(Stored().GetSpeed(), 49);
  EXPECT_FLOAT_EQ(Stored().GetWindDirection(), 1.0f);
}

TEST_F(OptionsSheetTest, DraggingTheWindArrowSetsAndClampsTheDirection) {
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    ShowPage(sheet, 0);
    Options::WindDirectionControl* wind = Options::DropsOptionsPage::Instance()->GetWindDirectionControl();
    QWidget* window = wind->GetHandle();
    // Events are placed relative to the content rectangle, so positions are measured from where
    // the arrow is drawn.
    const QPoint origin = window->contentsRect().topLeft();
    const int pivotX = window->contentsRect().width() / 2;
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
      QMouseEvent event(type, QPointF(at + origin), window->mapToGlobal(QPointF(at + origin)),
                        Qt::LeftButton, buttons, Qt::NoModifier);
      QApplication::sendEvent(window, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(pivotX, 20), Qt::LeftButton);
    // Pressing straight above the pivot gives π/2.
    EXPECT_FLOAT_EQ(wind->GetAngle(), float(WindDirection::kPi / 2));
    // Dragged above the top edge on the left half: the smallest angle.
    send(QEvent::MouseMove, QPoint(pivotX - 20, -15), Qt::LeftButton);
    // Dragging the arrow above the top edge clamps the angle, here to π/36 on the left and 35π/36
    // on the right.
    EXPECT_FLOAT_EQ(wind->GetAngle(), float(WindDirection::kPi / 36));
    // ... on the right half: the largest.
    send(QEvent::MouseMove, QPoint(pivotX + 20, -15), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(pivotX + 20, -15), Qt::NoButton);
    EXPECT_FLOAT_EQ(wind->GetAngle(), float(35 * WindDirection::kPi / 36));
    // Moves after the release change nothing.
    send(QEvent::MouseMove, QPoint(pivotX, 20), Qt::NoButton);
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_FLOAT_EQ(Stored().GetWindDirection(), float(35 * WindDirection::kPi / 36));
}

// [SECTION] Lightning

TEST_F(OptionsSheetTest, InvertedDelaysAreAcceptedWithLightningOff) {
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    QWidget* page = ShowPage(sheet, 1);
    // Lightning is switched off first; its delay sliders must then be disabled.
    if (Box(page, kCastLightning)->isChecked()) Box(page, kCastLightning)->click();
    EXPECT_FALSE(Slider(page, kMinDelay)->isEnabled());
    Slider(page, kMinDelay)->setValue(20);
    Slider(page, kMaxDelay)->setValue(5);
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_FALSE(Stored().IsLightningEnabled());
  EXPECT_EQ(Stored().GetMinStrikeDelay(), 20);
  // The spread is stored as maximum minus minimum, 5 − 20 = −15, and is accepted because lightning
  // is off.
  EXPECT_EQ(Stored().GetStrikeDelaySpread(), -15);
}

// With lightning on the same delays are refused with string 23, and Cancel then makes the sheet
// return 0.
TEST_F(OptionsSheetTest, InvertedDelaysWithLightningOnShowTheirMessage) {
  Options().SetLightningEnabled(true);
  std::string message;
  ModalScript script;
  script
      .Then([&](QWidget* sheet) {
        QWidget* page = ShowPage(sheet, 1);
        Slider(page, kMinDelay)->setValue(20);
        Slider(page, kMaxDelay)->setValue(5);
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      })
      .Then(AnswerMessage(&message))
      .Then([&](QWidget* sheet) {
        Later(sheet, [sheet] { Button(sheet, "Cancel")->click(); });
        return true;
      });
  EXPECT_EQ(RunSheet(script), 0);
  EXPECT_EQ(message, Resources::GetString(23));
}

// With a random colour chosen, the swatch and the change button are disabled; choosing the custom
// colour enables the swatch.
TEST_F(OptionsSheetTest, ColourFollowsTheChoiceAndTheSwatchOnlyWhenCustom) {
  Options().SetLightningEnabled(true);
  Options().SetRandomColor(1);
  Options().SetLightningColor(0x00FF8040);
  ModalScript script;
  script
      .Then([&](QWidget* sheet) {
        QWidget* page = ShowPage(sheet, 1);
        Options::ColorPickerControlImpl* swatch = Options::LightningOptionsPage::Instance()->GetColorPicker();
        EXPECT_EQ(swatch->GetColor(), 0x00FF8040);
        EXPECT_FALSE(swatch->GetHandle()->isEnabled());
        EXPECT_FALSE(Ui::GetDlgItem(page, kChangeColor)->isEnabled());
        Box(page, kCustomColor)->click();
        EXPECT_TRUE(swatch->GetHandle()->isEnabled());
        Later(sheet, [page] { Box(page, kChangeColor)->click(); });
        return true;
      })
      .Then([&](QWidget* window) {  // the colour chooser: cancelled, the colour stays
        // A step returns false when the window it receives is not a colour chooser.
        auto* chooser = qobject_cast<QColorDialog*>(window);
        if (!chooser) return false;
        // 0x00FF8040 opens as red 0x40, green 0x80, blue 0xFF, so the stored colour keeps red in
        // its low byte.
        EXPECT_EQ(chooser->currentColor(), QColor(0x40, 0x80, 0xFF));
        chooser->setCurrentColor(Qt::green);
        Later(chooser, [chooser] { chooser->reject(); });
        return true;
      })
      .Then([&](QWidget* sheet) {
        EXPECT_EQ(Options::LightningOptionsPage::Instance()->GetColorPicker()->GetColor(), 0x00FF8040);
        Later(sheet, [sheet] {
          QWidget* swatch = Options::LightningOptionsPage::Instance()->GetColorPicker()->GetHandle();
          QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), swatch->mapToGlobal(QPointF(3, 3)),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
          QApplication::sendEvent(swatch, &press);  // a click on the swatch opens the chooser too
        });
        return true;
      })
      .Then([&](QWidget* window) {  // confirmed this time
        auto* chooser = qobject_cast<QColorDialog*>(window);
        if (!chooser) return false;
        // Red 0x10, green 0x20, blue 0x30 must come back as 0x00302010.
        chooser->setCurrentColor(QColor(0x10, 0x20, 0x30));
        Later(chooser, [chooser] { chooser->accept(); });
        return true;
      })
      .Then([&](QWidget* sheet) {
        // The chooser has returned once the swatch shows its choice.
        if (Options::LightningOptionsPage::Instance()->GetColorPicker()->GetColor() != 0x00302010) return false;
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_EQ(Stored().GetLightningColor(), 0x00302010);
  EXPECT_EQ(Stored().UseRandomColor(), 0);
}

// [SECTION] Display

TEST_F(OptionsSheetTest, ModesAreListedDescendingAndTheStoredOneSelected) {
  Options().SetUseDesktopMode(false);
  Options().SetDisplayMode(1024, 768, 32, 75);
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    QWidget* page = ShowPage(sheet, 2);
    auto* combo = qobject_cast<QComboBox*>(Ui::GetDlgItem(page, kModeList));
    std::vector<std::string> labels;
    for (int i = 0; i < combo->count(); ++i) labels.push_back(combo->itemText(i).toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"1024x768 True Color (32bit)", "1024x768 True Color (32bit)",
                                                "1024x768 High Color (16bit)", "800x600 High Color (16bit)",
                                                "640x480 True Color (24bit)"}));
    // The last entry of that size and depth: the lowest refresh rate.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(combo->isEnabled());
    // Choosing the desktop mode disables the list; choosing this mode enables it again.
    Box(page, kDesktopMode)->click();
    EXPECT_FALSE(combo->isEnabled());
    Box(page, kThisMode)->click();
    // Index 3 is 800 × 600 × 16, stored with the 60 Hz that mode is offered at.
    combo->setCurrentIndex(3);
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  int32_t w = 0, h = 0, bits = 0, refresh = 0;
  Stored().GetDisplayMode(w, h, bits, refresh);
  EXPECT_EQ((std::vector<int32_t>{w, h, bits, refresh}), (std::vector<int32_t>{800, 600, 16, 60}));
  EXPECT_FALSE(Stored().UseDesktopMode());
}

// 800 × 640 is not offered, so nothing is selected, and asking for this mode with no selection is
// refused with string 12 and the focus put on the list.
TEST_F(OptionsSheetTest, AnUnofferedModeLeavesNoSelectionAndUsingItIsRefused) {
  Options().SetUseDesktopMode(true);
  Options().SetDisplayMode(800, 640, 32, 60);
  std::string message;
  QComboBox* combo = nullptr;
  ModalScript script;
  script
      .Then([&](QWidget* sheet) {
        QWidget* page = ShowPage(sheet, 2);
        combo = qobject_cast<QComboBox*>(Ui::GetDlgItem(page, kModeList));
        EXPECT_EQ(combo->currentIndex(), -1);
        Box(page, kThisMode)->click();
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      })
      .Then(AnswerMessage(&message))
      .Then([&](QWidget* sheet) {
        Later(sheet, [&, sheet] {  // once the refusal has placed the focus (see above)
          EXPECT_EQ(sheet->focusWidget(), combo);
          Button(sheet, "Cancel")->click();
        });
        return true;
      });
  EXPECT_EQ(RunSheet(script), 0);
  EXPECT_EQ(message, Resources::GetString(12));
}

TEST_F(OptionsSheetTest, RestartFieldsAreCheckedEvenWhenRestartingIsOff) {
  struct Case { uint16_t field; const char* text; uint16_t message; };
  // An empty minutes field gives string 10 and "1x" in seconds gives string 11, even though
  // restarting is switched off again before OK.
  for (const Case c : {Case{kMinutes, "", 10}, Case{kSeconds, "1x", 11}}) {
    std::string message;
    QLineEdit* edit = nullptr;
    ModalScript script;
    script
        .Then([&](QWidget* sheet) {
          QWidget* page = ShowPage(sheet, 2);
          edit = Edit(page, c.field);
          EXPECT_FALSE(edit->isEnabled());
          // The fields are disabled while restarting is off, so it is switched on only long enough
          // to type into them.
          Box(page, kRestart)->click();  // on: the fields can be typed in
          EXPECT_TRUE(edit->isEnabled());
          edit->selectAll();
          edit->insert(c.text);
          Box(page, kRestart)->click();  // off again
          Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
          return true;
        })
        .Then(AnswerMessage(&message))
        .Then([&](QWidget* sheet) {
          Later(sheet, [sheet] { Button(sheet, "Cancel")->click(); });
          return true;
        });
    EXPECT_EQ(RunSheet(script), 0);
    EXPECT_EQ(message, Resources::GetString(c.message)) << c.text;
  }
}

TEST_F(OptionsSheetTest, RestartTimeIsStoredFromTheFieldsAndTheArrows) {
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    QWidget* page = ShowPage(sheet, 2);
    Box(page, kRestart)->click();
    EXPECT_EQ(Edit(page, kMinutes)->text(), QString::number(Options().GetRestartMinutes()));
    Edit(page, kMinutes)->setText("12");
    Edit(page, kSeconds)->setText("58");
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Up from 58 gives 59; the second press stays at 59.
    QApplication::sendEvent(Edit(page, kSeconds), &up);
    QApplication::sendEvent(Edit(page, kSeconds), &up);  // 59 is the top of the range
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_TRUE(Stored().IsRestartEnabled());
  EXPECT_EQ(Stored().GetRestartMinutes(), 12);
  EXPECT_EQ(Stored().GetRestartSeconds(), 59);
}

// [SECTION] Sound

TEST_F(OptionsSheetTest, VolumesShowAsHundredthsAndAreStoredBack) {
  Options().SetRainVolume(0.8f);
  Options().SetLightningVolume(0.35f);
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    QWidget* page = ShowPage(sheet, 3);
    // 0.8 shows as 80 and 0.35 as 35, and the same values must be stored back on OK.
    EXPECT_EQ(Slider(page, kRainVolume)->value(), 80);
    EXPECT_EQ(Slider(page, kThunderVolume)->value(), 35);
    EXPECT_TRUE(Box(page, kSoundEnabled)->isEnabled());
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_FLOAT_EQ(Stored().GetRainVolume(), 0.8f);
  EXPECT_FLOAT_EQ(Stored().GetLightningVolume(), 0.35f);
}

TEST_F(OptionsSheetTest, WithoutAnAudioDeviceSoundIsSwitchedOffAndCannotBeChosen) {
  Options().SetSoundEnabled(true);
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    QWidget* page = ShowPage(sheet, 3);
    // Sound was enabled in the options, but with no audio device the box is unchecked and
    // disabled, and OK stores it off.
    EXPECT_FALSE(Box(page, kSoundEnabled)->isChecked());
    EXPECT_FALSE(Box(page, kSoundEnabled)->isEnabled());
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script, /*audio=*/false), 1);
  EXPECT_FALSE(Stored().IsSoundEnabled());
}

// [SECTION] Background

class BackgroundPageTest : public OptionsSheetTest {
 protected:
  std::string Picture(const std::string& name) {
    // An 8 × 8 bitmap of one colour in the temporary home, enough for the page to accept it.
    const std::string path = home_.File(name);
    TestPictures::WriteBmp(path, 8, 8, [](int, int) { return TestPictures::Rgb{10, 20, 30}; });
    return path;
  }
};

// Drags entry `from` of the list onto entry `to` with the mouse.
void Drag(QListWidget* list, int from, int to) {
  QWidget* viewport = list->viewport();
  auto send = [&](QEvent::Type type, int row, Qt::MouseButtons buttons) {
    // Each event lands at the centre of a row, in viewport coordinates, and is sent to the
    // viewport, where the list handles mouse input.
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QMouseEvent event(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  send(QEvent::MouseMove, to, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

std::vector<std::string> Names(QListWidget* list) {
  std::vector<std::string> names;
  for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
  return names;
}

TEST_F(BackgroundPageTest, DroppingTheThirdPictureOnTheFirstMovesItToTheTop) {
  const std::string a = Picture("a.bmp"), b = Picture("b.bmp"), c = Picture("c.bmp");
  Options().SetPictures({a, b, c});
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    auto* list = qobject_cast<QListWidget*>(Ui::GetDlgItem(ShowPage(sheet, 4), kPictureList));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    Drag(list, 2, 2);  // onto itself: nothing changes
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp"}));
    // Dropping row 2 on row 0 moves it to the top.
    Drag(list, 2, 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"c.bmp", "a.bmp", "b.bmp"}));
    // Downwards the entry lands before the one it was dropped on.
    Drag(list, 0, 2);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.bmp", "c.bmp", "b.bmp"}));
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_EQ(Stored().GetPictures(), (PictureList{a, c, b}));
}

TEST_F(BackgroundPageTest, AddingChecksThePictureAndRemovingTakesTheSelection) {
  const std::string good = Picture("good.bmp");
  const std::string jpeg = home_.File("picture.jpeg");
  TestPictures::WriteJpeg(jpeg, 8, 8, [](int, int) { return TestPictures::Rgb{1, 2, 3}; });
  const std::string kept = Picture("kept.bmp");
  Options().SetPictures({kept});
  std::string message, caption;
  QListWidget* list = nullptr;
  // Builds a step that picks the given file in the file chooser and accepts it, after checking the
  // filter offers BMP and JPG files.
  auto choose = [](const std::string& path) {
    return [path](QWidget* window) {
      auto* chooser = qobject_cast<QFileDialog*>(window);
      if (!chooser) return false;
      EXPECT_TRUE(chooser->nameFilters().join(";").contains("Background image (*.bmp *.jpg)"));
      chooser->selectFile(QString::fromStdString(path));
      Later(chooser, [chooser] { static_cast<QDialog*>(chooser)->accept(); });
      return true;
    };
  };
  ModalScript script;
  script
      .Then([&](QWidget* sheet) {
        QWidget* page = ShowPage(sheet, 4);
        list = qobject_cast<QListWidget*>(Ui::GetDlgItem(page, kPictureList));
        Later(sheet, [page] { Box(page, kAddPicture)->click(); });
        return true;
      })
      .Then(choose(jpeg))
      .Then(AnswerMessage(&message, &caption))
      .Then([&](QWidget* sheet) {
        EXPECT_EQ(Names(list), std::vector<std::string>{"kept.bmp"});
        Later(sheet, [list] { Box(list->parentWidget(), kAddPicture)->click(); });
        return true;
      })
      .Then(choose(good))
      .Then([&](QWidget* sheet) {
        if (list->count() < 2) return false;  // the chooser has not returned yet
        EXPECT_EQ(Names(list), (std::vector<std::string>{"kept.bmp", "good.bmp"}));
        QWidget* page = list->parentWidget();
        list->clearSelection();
        // With no row selected the remove button must leave both entries in place.
        Box(page, kRemovePicture)->click();  // nothing selected: nothing goes
        EXPECT_EQ(list->count(), 2);
        list->setCurrentRow(0);
        Box(page, kRemovePicture)->click();
        // The random-order box makes the stored picture order 1.
        Box(page, kRandomOrder)->click();
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      });
  EXPECT_EQ(RunSheet(script), 1);
  std::string expected = Resources::GetString(14);
  // String 14 with its %s replaced by the refused JPEG's path.
  expected.replace(expected.find("%s"), 2, jpeg);
  EXPECT_EQ(message, expected);
  EXPECT_EQ(caption, Resources::GetString(1));
  EXPECT_EQ(Stored().GetPictures(), PictureList{good});
  EXPECT_EQ(Stored().GetPictureOrder(), 1);
}

// [SECTION] The sheet as a whole

TEST_F(OptionsSheetTest, CancelChangesNothingInMemoryOrOnDisk) {
  // Changes on three pages followed by Cancel: neither the stored bytes nor the in-memory options
  // may change.
  const Bytes before = StoredBytes();
  const ScreenSaverOptionsStorage optionsBefore = Options();
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    Slider(ShowPage(sheet, 0), kDensity)->setValue(3);
    Box(ShowPage(sheet, 1), kCastLightning)->click();
    Slider(ShowPage(sheet, 3), kRainVolume)->setValue(10);
    Later(sheet, [sheet] { Button(sheet, "Cancel")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 0);
  EXPECT_EQ(StoredBytes(), before);
  EXPECT_TRUE(Options() == optionsBefore);
}

TEST_F(OptionsSheetTest, PagesNeverShownKeepTheirOptions) {
  // Values no page would write back as they are: a page that applied would change them.
  Options().SetSpeed(50);
  // 0.555 is no whole number of hundredths, so a sound page that applied would store a different
  // value.
  Options().SetRainVolume(0.555f);
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
    return true;
  });
  EXPECT_EQ(RunSheet(script), 1);
  EXPECT_EQ(Stored().GetSpeed(), 49);  // the Rain page was shown and applied
  EXPECT_FLOAT_EQ(Stored().GetRainVolume(), 0.555f);
}

// Every page in the desktop's font: no text cut short, no two controls on top of each other,
// nothing outside the page.
TEST_F(OptionsSheetTest, NoPageClipsOrOverlapsItsControls) {
  std::vector<std::string> faults;
  ModalScript script;
  script.Then([&](QWidget* sheet) {
    auto* tabs = sheet->findChild<QTabWidget*>();
    for (int index = 0; index < tabs->count(); ++index) {
      QWidget* page = ShowPage(sheet, index);
      const std::string name = tabs->tabText(index).toStdString();
      std::vector<QWidget*> controls;
      // Only direct children of a page are checked; group boxes are left out because controls lie
      // inside them.
      for (QWidget* child : page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !qobject_cast<QGroupBox*>(child)) controls.push_back(child);
      }
      for (QWidget* control : controls) {
        const std::string what = name + ": " + control->metaObject()->className() + " \"" +
                                 control->property("text").toString().toStdString() + "\"";
        if (!page->rect().contains(control->geometry())) faults.push_back(what + " leaves the page");
        // An edit's hint is a generic width; its text needs only its own width and frame.
        int needed = control->sizeHint().width();
        if (qobject_cast<QLineEdit*>(control)) {
          // For an edit, its current text plus 8 pixels for the frame is enough.
          needed = control->fontMetrics().horizontalAdvance(control->property("text").toString()) + 8;
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
          needed = Ui::TextWidth(*label);
        }
        if (control->property("text").isValid() && control->width() < needed) {
          faults.push_back(what + " is cut short");
        }
        for (QWidget* other : controls) {
          // Comparing the pointers reports each overlapping pair once rather than twice.
          if (other < control && other->geometry().intersects(control->geometry())) {
            const QRect a = control->geometry(), b = other->geometry();
            faults.push_back(what + " overlaps " + other->metaObject()->className() + " \"" +
                             other->property("text").toString().toStdString() + "\" (" +
                             std::to_string(a.left()) + ".." + std::to_string(a.right()) + " and " +
                             std::to_string(b.left()) + ".." + std::to_string(b.right()) + ")");
          }
        }
      }
    }
    Later(sheet, [sheet] { Button(sheet, "Cancel")->click(); });
    return true;
  });
  RunSheet(script);
  EXPECT_EQ(faults, std::vector<std::string>{});
}

// The settings dialog opens the sheet through its Options button; OK saves density 7, and Close
// ends the dialog.
TEST_F(OptionsSheetTest, SettingsDialogOpensTheSheetAndCloses) {
  std::string title, sheetTitle;
  ModalScript script;
  script
      .Then([&](QWidget* dialog) {
        title = dialog->windowTitle().toStdString();
        EXPECT_NE(Ui::GetDlgItem(dialog, kSettingsPicture)->findChild<QWidget*>(), nullptr);
        Later(dialog, [dialog] { Button(dialog, "Options...")->click(); });
        return true;
      })
      .Then([&](QWidget* sheet) {
        sheetTitle = sheet->windowTitle().toStdString();
        Slider(ShowPage(sheet, 0), kDensity)->setValue(7);
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      })
      .Then([&](QWidget* dialog) {
        Later(dialog, [dialog] { Button(dialog, "Close")->click(); });
        return true;
      });
  Options::ShowSettingsDialog(nullptr, 0, TestPlatform());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(title, "Pluvo Screen Saver 2.0.6");
  EXPECT_EQ(sheetTitle, Resources::GetString(8));
  EXPECT_EQ(Stored().GetDensity(), 7);
}

TEST_F(OptionsSheetTest, AConfigurationThatCannotBeSavedEndsTheDialogWithTheError) {
  // A file where the key's folder must go: no writer gets past it, whoever runs the test.
  fs::remove_all(fs::path(home_.path()) / ".config" / "Veltrane");
  // A plain file with that folder's name makes creating the folder fail.
  std::ofstream(fs::path(home_.path()) / ".config" / "Veltrane") << "in the way";
  ModalScript script;
  script
      .Then([&](QWidget* dialog) {
        Later(dialog, [dialog] { Button(dialog, "Options...")->click(); });
        return true;
      })
      .Then([&](QWidget* sheet) {
        Later(sheet, [sheet] { Button(sheet, "OK")->click(); });
        return true;
      });
  // The save error leaves ShowSettingsDialog as the exception, after both scripted steps have run.
  EXPECT_THROW(Options::ShowSettingsDialog(nullptr, 0, TestPlatform()), Configuration::CreateWriteKeyError);
  EXPECT_TRUE(script.Done());
}

}  // namespace
