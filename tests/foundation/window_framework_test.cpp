// The window and dialog framework on real widgets (offscreen): control lifetime and dispatch,
// dialogs from templates, property pages in a sheet, trackbars.
#include <string>
#include <vector>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "foundation/dialog_qt.h"
#include "foundation/dialog_template.h"
#include "foundation/property_page_qt.h"
#include "foundation/window_qt.h"
#include "tests/foundation/modal_script.h"

namespace {

using namespace Ui;

TEST(DialogUnits, MapToPixelsFromTheFontsAverageCharacter) {
  // 52 letters 312 pixels wide: (312 / 26 + 1) / 2 = 6; MS-style rounding of x * 6 / 4.
  const BaseUnits units = DialogBaseUnits(312, 13);
  EXPECT_EQ(units.x, 6);
  EXPECT_EQ(units.y, 13);
  struct Case { int x, y, w, h; Rect expected; };
  // Rects are left, top, right, bottom. Coordinates map as x * units.x / 4 and y * units.y / 8,
  // rounded half up; for example the height 69 * 13 / 8 = 112.125 -> 112.
  const Case cases[] = {
      {7, 7, 133, 69, {11, 11, 11 + 200, 11 + 112}},  // 10.5 -> 11, 11.375 -> 11, 199.5 -> 200
      {0, 0, 212, 188, {0, 0, 318, 306}},             // 305.5 -> 306
      {1, 1, 1, 1, {2, 2, 4, 4}},                      // 1.5 -> 2, 1.625 -> 2
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapDialogRect(units, c.x, c.y, c.w, c.h), c.expected) << c.x << "," << c.y;
  }
}

// [SECTION] Controls

struct Lifetime {
  std::vector<std::string> log;
};
// Points to a test-local log. Each test sets it before creating probes and clears it afterwards,
// so no destructor writes through a dangling pointer.
Lifetime* gLifetime = nullptr;

class ProbeControl : public WindowBase {
 public:
  explicit ProbeControl(QWidget* handle) : WindowBase(handle) { gLifetime->log.push_back("create"); }
  ~ProbeControl() override {
    // The window still stands when its object goes.
    gLifetime->log.push_back(GetHandle()->objectName().isEmpty() ? "delete-unnamed" : "delete");
  }
  // Returning true marks the event as handled; every other event is passed on by returning false.
  bool WindowProc(QEvent& event) override {
    if (event.type() == QEvent::MouseButtonPress) {
      gLifetime->log.push_back("press");
      return true;
    }
    return false;
  }
};

class OtherControl : public WindowBase {
 public:
  using WindowBase::WindowBase;
};

class ThrowingControl : public WindowBase {
 public:
  explicit ThrowingControl(QWidget* handle) : WindowBase(handle) { throw std::runtime_error("no"); }
};

TEST(Controls, ObjectLivesExactlyAsLongAsItsWindow) {
  Lifetime lifetime;
  gLifetime = &lifetime;
  auto* parent = new QWidget;
  // The rect is left, top, right, bottom, so {3, 4, 53, 24} gives a 50 x 20 widget at (3, 4).
  ProbeControl* probe = CreateControl<ProbeControl>(parent, {3, 4, 53, 24});
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(probe->GetHandle()->geometry(), QRect(3, 4, 50, 20));
  EXPECT_EQ(probe->GetClientArea(), (Rect{0, 0, 50, 20}));
  EXPECT_TRUE(probe->GetStyle() & WS_CHILD);

  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(probe->GetHandle(), &press);
  // Replacing the style without WS_VISIBLE leaves the control reported as hidden.
  probe->SetStyle(WS_CHILD | WS_DISABLED);
  EXPECT_TRUE(probe->GetStyle() & WS_DISABLED);
  EXPECT_FALSE(probe->GetStyle() & WS_VISIBLE);
  // Deleting the parent deletes the child window, and the window takes its ProbeControl object
  // with it, giving the final "delete".
  delete parent;
  EXPECT_EQ(lifetime.log, (std::vector<std::string>{"create", "press", "delete"}));
  gLifetime = nullptr;
}

TEST(Controls, EachKindRegistersOneClassName) {
  Lifetime lifetime;
  gLifetime = &lifetime;
  {
    // The inner scope destroys the controls and logs their deletes while gLifetime is still set.
    QWidget parent;
    CreateControl<ProbeControl>(&parent, {0, 0, 10, 10});
    const std::string first = ControlClassName<ProbeControl>();
    CreateControl<ProbeControl>(&parent, {0, 0, 10, 10});
    CreateControl<OtherControl>(&parent, {0, 0, 10, 10});
    EXPECT_EQ(ControlClassName<ProbeControl>(), first);
    // Names start with "WND@"; the same type always gets the same name and a different type a
    // different one.
    EXPECT_EQ(first.rfind("WND@", 0), 0u);
    EXPECT_NE(ControlClassName<OtherControl>(), first);
  }
  gLifetime = nullptr;
}

TEST(Controls, FailedConstructionLeavesNoObject) {
  QWidget parent;
  // The constructor's exception does not escape CreateControl; it returns nullptr instead.
  EXPECT_EQ(CreateControl<ThrowingControl>(&parent, {0, 0, 10, 10}), nullptr);
}

// [SECTION] Dialogs

constexpr ControlTemplate kProbeControls[] = {
    {kNoId, ControlKind::Label, "&Name:", 7, 7, 40, 8},
    {1001, ControlKind::Edit, "", 7, 18, 48, 12},
    {1002, ControlKind::UpDown, "", 56, 18, 11, 12},
    {1003, ControlKind::PushButton, "&Press", 7, 40, 50, 14},
    {IDOK, ControlKind::DefPushButton, "OK", 60, 40, 50, 14},
};
// Template id, caption, size in dialog units and controls.
constexpr DialogTemplate kProbeDialog = {900, "Probe", 120, 60, kProbeControls};

class ProbeDialog : public DialogImpl<ProbeDialog> {
 public:
  ProbeDialog() : DialogImpl(nullptr, kProbeDialog) {}
  bool DialogProc(uint32_t message, WParam wparam, LParam lparam) override {
    messages.push_back(message);
    if (message == WM_INITDIALOG) {
      // The position is set before and after the range, and the edit shows 5 (checked at 551).
      SetUpDownPos(GetItem(1002), 5);
      SetUpDownRange(GetItem(1002), 0, 6);
      SetUpDownPos(GetItem(1002), 5);
      return true;
    }
    if (message == WM_COMMAND) {
      // The high word is the notification and the low word the control id. Clicking 1003 ends the
      // dialog with 42, and cancel ends it with 7.
      if (HighWord(wparam) == BN_CLICKED) commands.push_back(LowWord(wparam));
      if (LowWord(wparam) == 1003) EndDialog(42);
      if (LowWord(wparam) == IDCANCEL) EndDialog(7);
      return true;
    }
    // Messages not handled here go to the default procedure.
    return DialogImpl::DialogProc(message, wparam, lparam);
  }
  std::vector<uint32_t> messages;
  std::vector<uint16_t> commands;
};

TEST(Dialogs, ModalDialogRunsItsProcedureAndReturnsTheEndValue) {
  ProbeDialog dialog;
  EXPECT_EQ(ProbeDialog::Instance(), &dialog);
  // Runs once DoModal's event loop has started, while the dialog is up.
  QTimer::singleShot(0, [&] {
    // Controls are reached by id and placed from dialog units.
    auto* edit = qobject_cast<QLineEdit*>(dialog.GetItem(1001));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "5");
    const BaseUnits units = dialog.GetHandle()->baseUnits();
    const Rect press = MapDialogRect(units, 7, 40, 50, 14);
    EXPECT_EQ(dialog.GetItemRect(dialog.GetItem(1003)), press);
    // The up-down steps the number in its edit within its range.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // Two presses from 5 with range 0..6: the first gives 6, the second is held at the maximum, so
    // the text stays "6".
    QApplication::sendEvent(edit, &up);
    QApplication::sendEvent(edit, &up);
    EXPECT_EQ(edit->text(), "6");
    EXPECT_LE(edit->geometry().right(), dialog.GetItem(1002)->geometry().left());
    qobject_cast<QPushButton*>(dialog.GetItem(1003))->click();
  });
  EXPECT_EQ(dialog.DoModal(), 42);
  ASSERT_GE(dialog.messages.size(), 3u);
  // The font arrives before WM_INITDIALOG, and WM_DESTROY is the last message delivered.
  EXPECT_EQ(dialog.messages[0], WM_SETFONT);
  EXPECT_EQ(dialog.messages[1], WM_INITDIALOG);
  EXPECT_EQ(dialog.messages.back(), WM_DESTROY);
  EXPECT_EQ(dialog.commands, std::vector<uint16_t>{1003});
}

TEST(Dialogs, EscapeAsksTheProcedureWithCancel) {
  ProbeDialog dialog;
  QTimer::singleShot(0, [&] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape reaches the procedure as a BN_CLICKED command with id IDCANCEL, so the procedure
    // chooses the end value 7.
    QApplication::sendEvent(dialog.GetHandle(), &escape);
  });
  EXPECT_EQ(dialog.DoModal(), 7);
  EXPECT_EQ(dialog.commands, std::vector<uint16_t>{IDCANCEL});
}

TEST(Dialogs, ProcedureWithoutALiveInstanceDoesNothing) {
  DialogProcedure procedure;
  {
    ProbeDialog dialog;
    procedure = dialog.GetDialogProcedure();
  }
  // Destroying the dialog clears the instance, so the saved procedure has nothing to call and
  // returns 0.
  EXPECT_EQ(ProbeDialog::Instance(), nullptr);
  EXPECT_EQ(procedure(nullptr, WM_INITDIALOG, 0, 0), 0);
}

TEST(Dialogs, ModelessDialogShowsUntilDestroyed) {
  ProbeDialog dialog;
  dialog.CreateModeless();
  ASSERT_NE(dialog.GetHandle(), nullptr);
  EXPECT_TRUE(dialog.GetHandle()->isVisible());
  dialog.DestroyModeless();
  // DestroyModeless drops the handle after delivering WM_DESTROY.
  EXPECT_EQ(dialog.GetHandle(), nullptr);
  EXPECT_EQ(dialog.messages.back(), WM_DESTROY);
}

TEST(Controls, ItemTextReadsAsAnUnsignedNumber) {
  QLineEdit edit;
  struct Case { const char* text; bool ok; uint32_t value; };
  // Surrounding spaces are ignored. Empty text, a sign, trailing letters and values above
  // 4294967295 fail with value 0.
  const Case cases[] = {{"12", true, 12},       {" 7 ", true, 7},  {"", false, 0},
                        {"-1", false, 0},       {"1a", false, 0},  {"4294967295", true, 4294967295u},
                        {"4294967296", false, 0}};
  for (const Case& c : cases) {
    edit.setText(c.text);
    // Starting from true proves that a failure writes false.
    bool ok = true;
    EXPECT_EQ(GetItemInt(&edit, &ok), c.value) << c.text;
    EXPECT_EQ(ok, c.ok) << c.text;
  }
}

// [SECTION] Property pages

constexpr ControlTemplate kPageControls[] = {
    {2001, ControlKind::Placeholder, "", 7, 7, 100, 10},
    {2002, ControlKind::Placeholder, "", 7, 30, 16, 45},
    {2003, ControlKind::AutoCheckBox, "&Refuse", 7, 80, 60, 10},
};
// The three pages share one control layout and differ in id and caption.
constexpr DialogTemplate kPageA = {910, "First", 150, 100, kPageControls};
constexpr DialogTemplate kPageB = {911, "Second", 150, 100, kPageControls};
constexpr DialogTemplate kPageC = {912, "Third", 150, 100, kPageControls};

// Set by SheetRun::Run only while the sheet runs, so page callbacks log into that run.
std::vector<std::string>* gPageLog = nullptr;

template <class T>
class ProbePage : public PropertyPageImpl<T> {
 public:
  ProbePage(const DialogTemplate& dialog, std::string name)
      : PropertyPageImpl<T>(dialog, 0), name_(std::move(name)) {}
  void OnInitDialog() override {
    gPageLog->push_back(name_ + ":init");
    // Arguments checked by the tests: id of the placeholder, minimum, maximum, page step,
    // position, and whether the slider is horizontal (false gives a vertical one).
    slider = this->CreateTrackbar(2001, 1, 10, 1, 2, 4, true);
    vertical = this->CreateTrackbar(2002, 0, 39, 1, 4, 0, false);
  }
  bool CanApply() override {
    gPageLog->push_back(name_ + ":can");
    // A checked box refuses the apply. Focus goes to the placeholder and lands on its slider
    // (checked at 714).
    if (!IsChecked(this->GetItem(2003))) return true;
    this->GetItem(2001)->setFocus();
    return false;
  }
  void OnApply() override { gPageLog->push_back(name_ + ":apply"); }
  bool OnCommand(uint16_t code, uint16_t id, QWidget*) override {
    gPageLog->push_back(name_ + ":command " + std::to_string(id) + "/" + std::to_string(code));
    return true;
  }
  void OnDestroy() override { gPageLog->push_back(name_ + ":destroy"); }
  QSlider* slider = nullptr;
  QSlider* vertical = nullptr;

 private:
  std::string name_;
};
class PageA : public ProbePage<PageA> { public: PageA() : ProbePage(kPageA, "A") {} };
class PageB : public ProbePage<PageB> { public: PageB() : ProbePage(kPageB, "B") {} };
class PageC : public ProbePage<PageC> { public: PageC() : ProbePage(kPageC, "C") {} };

QTabWidget* TabsOf(QWidget* sheet) { return sheet->findChild<QTabWidget*>(); }
QPushButton* ButtonOf(QWidget* sheet, const char* text) {
  for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
    // Mnemonic ampersands are removed before the caption is compared.
    if (button->text().remove('&') == text) return button;
  }
  return nullptr;
}

struct SheetRun {
  std::vector<std::string> log;
  PageA a;
  PageB b;
  PageC c;
  // PropertySheet blocks in its own modal loop, so the driving code is handed to a ModalScript
  // step. The step posts it with a zero timer and returns true at once, so the script has finished
  // its step before the driver opens or closes anything. The result is 1 after OK and 0 after
  // Cancel.
  intptr_t Run(std::function<void(QWidget*)> drive) {
    gPageLog = &log;
    PropertySheetHeader header;
    header.caption = "Probe sheet";
    header.pages = {a.Describe(), b.Describe(), c.Describe()};
    ModalScript script;
    script.Then([&](QWidget* sheet) {
      QTimer::singleShot(0, sheet, [sheet, drive] { drive(sheet); });
      return true;
    });
    const intptr_t result = PropertySheet(header);
    gPageLog = nullptr;
    return result;
  }
};

TEST(PropertySheets, PagesAreMadeWhenFirstShownAndOnlyTheyApply) {
  SheetRun run;
  const intptr_t result = run.Run([&](QWidget* sheet) {
    EXPECT_EQ(sheet->windowTitle(), "Probe sheet");
    EXPECT_EQ(run.log, std::vector<std::string>{"A:init"});
    // Pages are created when first shown: opening builds only A, and this switch builds C, so B
    // never gets init, apply or destroy.
    TabsOf(sheet)->setCurrentIndex(2);  // the third page; the second is never shown
    ButtonOf(sheet, "OK")->click();
  });
  EXPECT_EQ(result, 1);
  // On OK each created page is asked and applied in page order, and then each is destroyed.
  EXPECT_EQ(run.log, (std::vector<std::string>{"A:init", "C:init", "A:can", "A:apply", "C:can",
                                               "C:apply", "A:destroy", "C:destroy"}));
}

TEST(PropertySheets, FirstRefusingPageStaysShownAndTheSheetStaysOpen) {
  SheetRun run;
  bool stayedOpen = false;
  int shownPage = -1;
  bool focusOnSlider = false;
  const intptr_t result = run.Run([&](QWidget* sheet) {
    TabsOf(sheet)->setCurrentIndex(1);
    // B's box is checked while B is built, so B will refuse when OK is pressed.
    run.b.GetItem(2003)->setProperty("checked", true);
    TabsOf(sheet)->setCurrentIndex(2);
    // A passes and applies; B refuses, so the sheet stays open with B shown again and C is never
    // asked.
    ButtonOf(sheet, "OK")->click();
    stayedOpen = sheet->isVisible();
    shownPage = TabsOf(sheet)->currentIndex();
    focusOnSlider = QApplication::focusWidget() == run.b.slider;
    ButtonOf(sheet, "Cancel")->click();
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(shownPage, 1);
  EXPECT_TRUE(focusOnSlider);
  // A applied before B refused; B and C were never applied.
  EXPECT_EQ(run.log, (std::vector<std::string>{"A:init", "B:init", "C:init", "A:can", "A:apply",
                                               "B:can", "A:destroy", "B:destroy", "C:destroy"}));
}

TEST(PropertySheets, CommandsReachThePageAndTrackbarsFillTheirPlaceholders) {
  SheetRun run;
  run.Run([&](QWidget* sheet) {
    QWidget* box = run.a.GetItem(2003);
    // The click reaches OnCommand with id 2003 and code 0, right after A's init.
    qobject_cast<QAbstractButton*>(box)->click();
    QSlider* slider = run.a.slider;
    EXPECT_EQ(slider->parentWidget(), run.a.GetItem(2001));
    // The slider is created inside its placeholder and fills the placeholder's whole area.
    EXPECT_EQ(slider->geometry(), run.a.GetItem(2001)->rect());
    EXPECT_EQ(slider->minimum(), 1);
    EXPECT_EQ(slider->maximum(), 10);
    EXPECT_EQ(slider->pageStep(), 2);
    EXPECT_EQ(PropertyPageBase::GetTrackbarPos(slider), 4);
    // The vertical slider has its minimum at the top.
    EXPECT_TRUE(run.a.vertical->invertedAppearance());
    EXPECT_EQ(run.a.vertical->orientation(), Qt::Vertical);
    ButtonOf(sheet, "Cancel")->click();
  });
  ASSERT_GE(run.log.size(), 2u);
  EXPECT_EQ(run.log[1], "A:command 2003/0");
}

}  // namespace
