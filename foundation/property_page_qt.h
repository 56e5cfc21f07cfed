// property_page_qt.h — property pages and the property sheet on Qt Widgets.
//
// Provides
//   PropertyPageBase     a page object: HandleMessage (the dispatcher every page inherits),
//                        the overridable OnInitDialog / OnDestroy / OnApply / CanApply /
//                        OnCommand / OnNotify, GetItem, GetItemRect, CreateTrackbar,
//                        GetTrackbarPos, Describe
//   PropertyPageImpl<T>  the one live T; its static page procedure finds it
//   PropertySheet        runs a sheet of described pages; 1 after OK, 0 after Cancel
//   trackbar helpers     SetTrackbarTickFrequency
//   drag list            MakeDragList, LBItemFromPt, DrawInsert
//
// The sheet: one tab per page (the page template's caption and its tab icon), OK and Cancel
// (no Apply). A page's window and controls are created when its tab is first shown. OK sends
// PSN_APPLY to the created pages in tab order; a page that answers
// PSNRET_INVALID_NOCHANGEPAGE is shown and the sheet stays open, so the pages before it have
// applied already. Cancel, Escape and the close box apply nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dialog_qt.h"

class QListWidget;
class QSlider;

namespace Ui {

// What a page hands to the sheet.
struct PageDescription {
  uint32_t size = 48;
  uint32_t flags = 0;
  const DialogTemplate* dialog = nullptr;
  uint16_t icon = 0;  // icon resource id of the tab
  DialogProcedure procedure = nullptr;
};

struct PropertySheetHeader {
  uint32_t flags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  QWidget* parent = nullptr;
  std::string caption;
  uint32_t startPage = 0;
  std::vector<PageDescription> pages;
};

class PropertyPageBase {
 public:
  PropertyPageBase(const DialogTemplate& dialog, uint16_t icon) : template_(dialog), icon_(icon) {}
  PropertyPageBase(const PropertyPageBase&) = delete;
  PropertyPageBase& operator=(const PropertyPageBase&) = delete;

  virtual DialogWindow* GetHandle() = 0;
  // The value for the page's message-result slot; `result` is what the procedure returns.
  virtual intptr_t HandleMessage(uint32_t message, WParam wparam, LParam lparam, uint8_t& result);
  virtual void OnInitDialog() {}
  virtual void OnDestroy() {}
  virtual void OnApply() {}
  virtual bool CanApply() { return true; }
  virtual bool OnCommand(uint16_t notification, uint16_t id, QWidget* control);
  virtual intptr_t OnNotify(const NotifyHeader& header, uint8_t& result);
  virtual void FillPageDescription(PageDescription& description) = 0;

  PageDescription Describe();
  QWidget* GetItem(uint16_t id);
  // The control's rectangle relative to the page's outer corner.
  Rect GetItemRect(QWidget* control);
  // A slider filling the placeholder `id` (which stays, borderless, as its parent).
  QSlider* CreateTrackbar(uint16_t id, int32_t minimum, int32_t maximum, int32_t line,
                          int32_t page, int32_t position, bool horizontal);
  static int32_t GetTrackbarPos(QWidget* trackbar);

 protected:
  ~PropertyPageBase() = default;

 private:
  const DialogTemplate& template_;
  uint16_t icon_;
};

template <class T>
class PropertyPageImpl : public PropertyPageBase {
 public:
  PropertyPageImpl(const DialogTemplate& dialog, uint16_t icon) : PropertyPageBase(dialog, icon) {
    instance_ = this;  // T is not built yet: kept as the base until then
  }
  ~PropertyPageImpl() { instance_ = nullptr; }

  DialogWindow* GetHandle() override { return handle_; }
  void FillPageDescription(PageDescription& description) override {
    description.procedure = &PageProcedure;
  }
  static T* Instance() { return static_cast<T*>(instance_); }

 private:
  static intptr_t PageProcedure(DialogWindow* window, uint32_t message, WParam wparam,
                                LParam lparam) {
    if (!instance_) return 0;
    if (message == WM_INITDIALOG) instance_->handle_ = window;
    uint8_t result = 1;
    window->messageResult = instance_->HandleMessage(message, wparam, lparam, result);
    if (message == WM_DESTROY && instance_->handle_ == window) instance_->handle_ = nullptr;
    return result;
  }

  DialogWindow* handle_ = nullptr;
  static inline PropertyPageImpl* instance_ = nullptr;
};

intptr_t PropertySheet(const PropertySheetHeader& header);

void SetTrackbarTickFrequency(QWidget* trackbar, int32_t frequency);

// Makes a list box report drags to its page as the registered drag-list message, with a
// DragListInfo; the answer to DL_BEGINDRAG (non-zero) lets the drag start.
void MakeDragList(QListWidget* list);
// The index of the entry at a screen point, or -1; with autoScroll the list scrolls when the
// point lies just above or below it.
int LBItemFromPt(QListWidget* list, Point screenPoint, bool autoScroll);
// Shows the insertion mark before entry `index` (-1 removes it).
void DrawInsert(QWidget* page, QListWidget* list, int index);

}  // namespace Ui
