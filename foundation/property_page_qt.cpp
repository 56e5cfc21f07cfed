/*
 * Runs property pages and a tabbed property sheet on Qt Widgets, plus slider and drag-list helpers
 * for a page's controls. PropertySheetWindow makes one tab per PageDescription and creates a
 * page's DialogWindow only when that tab is first shown. OK, Cancel and drag events reach a page
 * as messages through DialogWindow::Send. The page procedure forwards them to
 * PropertyPageBase::HandleMessage, whose return value ends up in the window's messageResult, and
 * the sheet and the drag filter read that slot back after each Send.
 */
#include "foundation/property_page_qt.h"

#include <memory>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "foundation/resources.h"

namespace Ui {

// [SECTION] PropertyPageBase

intptr_t PropertyPageBase::HandleMessage(uint32_t message, WParam wparam, LParam lparam,
                                         uint8_t& result) {
  // The returned value becomes the window's messageResult, while `result` is what the procedure
  // returns. Only WM_COMMAND and the OnNotify path change `result` apart from the reset on
  // WM_INITDIALOG and on unknown messages.
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      result = 0;
      return 0;
    case WM_COMMAND:
      result = OnCommand(HighWord(wparam), LowWord(wparam), reinterpret_cast<QWidget*>(lparam));
      return 0;
    case WM_NOTIFY: {
      const auto& header = *reinterpret_cast<const NotifyHeader*>(lparam);
      // PSN_APPLY is answered here and never reaches OnNotify. A page whose CanApply is false gets
      // the refusal code in messageResult, which PressOk checks, and OnApply is not called.
      if (header.code == PSN_APPLY) {
        if (!CanApply()) return PSNRET_INVALID_NOCHANGEPAGE;
        OnApply();
        return PSNRET_NOERROR;
      }
      return OnNotify(header, result);
    }
    case WM_DESTROY:
      OnDestroy();
      return 0;
    default:
      result = 0;
      return 0;
  }
}

bool PropertyPageBase::OnCommand(uint16_t, uint16_t, QWidget*) { return false; }

intptr_t PropertyPageBase::OnNotify(const NotifyHeader&, uint8_t& result) {
  result = 0;
  return 0;
}

// Fills the common fields, then lets the subclass add its own. PropertyPageImpl sets the procedure
// here, so a description is complete only after FillPageDescription.
PageDescription PropertyPageBase::Describe() {
  PageDescription description;
  description.size = 48;
  description.flags = PSP_USEICONID;
  description.dialog = &template_;
  description.icon = icon_;
  FillPageDescription(description);
  return description;
}

QWidget* PropertyPageBase::GetItem(uint16_t id) { return GetDlgItem(GetHandle(), id); }

// The rectangle's right and bottom are left + width and top + height. A 30×40 control at (10, 20)
// on the page gives {10, 20, 40, 60}.
Rect PropertyPageBase::GetItemRect(QWidget* control) {
  QWidget* page = GetHandle();
  if (!control || !page) return {};
  const QPoint topLeft = control->mapTo(page, QPoint(0, 0));
  return {topLeft.x(), topLeft.y(), topLeft.x() + control->width(), topLeft.y() + control->height()};
}

QSlider* PropertyPageBase::CreateTrackbar(uint16_t id, int32_t minimum, int32_t maximum,
                                          int32_t line, int32_t page, int32_t position,
                                          bool horizontal) {
  QWidget* placeholder = GetItem(id);
  if (!placeholder) return nullptr;
  // The slider is a child of the placeholder, and kNoId keeps it out of id lookups, so GetItem(id)
  // still returns the placeholder. The placeholder then hands its focus to the slider.
  auto* slider = new QSlider(horizontal ? Qt::Horizontal : Qt::Vertical, placeholder);
  SetDlgCtrlId(slider, kNoId);
  slider->setObjectName(QStringLiteral("Tack Bar"));
  slider->setFocusPolicy(Qt::StrongFocus);
  // Ticks at every step below a horizontal slider and right of a vertical one; a vertical
  // slider has its minimum at the top and the Up key moves towards it.
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  if (!horizontal) {
    slider->setInvertedAppearance(true);
    slider->setInvertedControls(true);
  }
  slider->setGeometry(placeholder->contentsRect());
  placeholder->setFocusProxy(slider);
  slider->setRange(minimum, maximum);
  slider->setPageStep(page);
  slider->setSingleStep(line);
  slider->setValue(position);
  slider->show();
  return slider;
}

// Gives 0 for a null widget or one that is not a QSlider.
int32_t PropertyPageBase::GetTrackbarPos(QWidget* trackbar) {
  auto* slider = qobject_cast<QSlider*>(trackbar);
  return slider ? slider->value() : 0;
}

void SetTrackbarTickFrequency(QWidget* trackbar, int32_t frequency) {
  if (auto* slider = qobject_cast<QSlider*>(trackbar)) slider->setTickInterval(frequency);
}

// [SECTION] Property sheet

namespace {

// Icons are looked up under kind "icons" with the decimal id as key. Id 0, or a missing entry,
// gives an empty icon and so no tab icon.
QIcon IconResource(uint16_t id) {
  if (id == 0) return {};
  const Resources::Entry* entry = Resources::Find("icons", std::to_string(id));
  if (!entry) return {};
  QPixmap pixmap;
  pixmap.loadFromData(entry->bytes, uint(entry->size));
  return QIcon(pixmap);
}

class PropertySheetWindow final : public QDialog {
 public:
  explicit PropertySheetWindow(const PropertySheetHeader& header)
      : QDialog(header.parent), pages_(header.pages) {
    setWindowTitle(QString::fromStdString(header.caption));
    auto* column = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    column->addWidget(tabs_);
    // The largest page, converted from dialog units with the application font's base units, sets
    // one size. Every tab's container is then given that minimum, so switching tabs does not
    // resize the sheet.
    QSize pageSize;
    const BaseUnits units = BaseUnitsOf(QApplication::font());
    for (const PageDescription& page : pages_) {
      const Rect size = MapDialogRect(units, 0, 0, page.dialog->width, page.dialog->height);
      pageSize = pageSize.expandedTo(QSize(size.Width(), size.Height()));
    }
    // Every tab shows in full; a page sits centred under them.
    tabs_->setUsesScrollButtons(false);
    for (const PageDescription& page : pages_) {
      auto* container = new QWidget;
      container->setMinimumSize(pageSize);
      auto* centre = new QHBoxLayout(container);
      centre->setContentsMargins(0, 0, 0, 0);
      centre->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
      tabs_->addTab(container, IconResource(page.icon),
                    QString::fromUtf8(page.dialog->caption.data(), qsizetype(page.dialog->caption.size())));
    }
    // A slot stays null until its page has been shown. ShowPage, reject, PressOk and the
    // destructor all rely on that to skip pages never created.
    windows_.resize(pages_.size(), nullptr);
    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    column->addWidget(buttons_);
    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { PressOk(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, [this] { reject(); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) { ShowPage(index); });
    // An out-of-range start page falls back to the first tab. ShowPage is called explicitly
    // because setCurrentIndex on the tab that is already current does not emit currentChanged.
    const int start = header.startPage < pages_.size() ? int(header.startPage) : 0;
    if (!pages_.empty()) {
      tabs_->setCurrentIndex(start);
      ShowPage(start);
    }
  }

  ~PropertySheetWindow() override {
    // Pages go in tab order, each told while its controls exist.
    for (DialogWindow*& window : windows_) {
      delete window;
      window = nullptr;
    }
  }

  // Every created page gets PSN_RESET. Close box and Escape come through here as well, and the
  // sheet then ends with 0.
  void reject() override {
    NotifyHeader header{this, 0, PSN_RESET};
    for (DialogWindow* window : windows_) {
      if (window) window->Send(WM_NOTIFY, 0, reinterpret_cast<LParam>(&header));
    }
    done(0);
  }

 private:
  void ShowPage(int index) {
    // Returns early for an already created page, so each page is built once and keeps its state
    // across tab switches.
    if (index < 0 || size_t(index) >= pages_.size() || windows_[size_t(index)]) return;
    const PageDescription& page = pages_[size_t(index)];
    QWidget* container = tabs_->widget(index);
    auto* window = new DialogWindow(*page.dialog, page.procedure, container, DialogWindow::Role::Child);
    container->layout()->addWidget(window);
    windows_[size_t(index)] = window;
    // Initialise runs only after the window is stored in windows_, so a message sent during
    // initialisation finds the page already registered.
    window->Initialise();
    window->show();
  }

  void PressOk() {
    NotifyHeader header{this, 0, PSN_APPLY};
    for (size_t i = 0; i < windows_.size(); ++i) {
      DialogWindow* window = windows_[i];
      if (!window) continue;
      // The slot is set to success before each Send, so a page that leaves messageResult untouched
      // counts as accepting. Pages are applied in tab order, and the first refusal stops the loop,
      // leaving the earlier pages applied.
      window->messageResult = PSNRET_NOERROR;
      window->Send(WM_NOTIFY, 0, reinterpret_cast<LParam>(&header));
      if (window->messageResult != PSNRET_NOERROR) {
        // The focus a page gave to one of its controls holds once the page is shown.
        QWidget* focus = QApplication::focusWidget();
        tabs_->setCurrentIndex(int(i));
        if (focus && window->isAncestorOf(focus)) focus->setFocus(Qt::OtherFocusReason);
        return;
      }
    }
    done(1);
  }

  std::vector<PageDescription> pages_;
  std::vector<DialogWindow*> windows_;
  QTabWidget* tabs_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace

intptr_t PropertySheet(const PropertySheetHeader& header) {
  PropertySheetWindow sheet(header);
  sheet.setModal(true);
  // exec returns the value given to done, which is 1 from PressOk and 0 from reject.
  return sheet.exec();
}

// [SECTION] Drag list

namespace {

const QString kInsertMarkName = QStringLiteral("pluvoInsertMark");

class InsertMark final : public QWidget {
 public:
  explicit InsertMark(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through the mark to the list beneath, so it does not take the drop or the
    // drag's moves.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The line is 2 pixels thick, centred vertically. At the height of 8 that DrawInsert uses, it
    // covers rows 3 and 4, and the arrow runs from (0,0) through (4,4) to (0,8).
    painter.fillRect(QRect(0, height() / 2 - 1, width(), 2), palette().windowText());
    // An arrow at the left end points at the gap.
    const int h = height();
    const QPoint arrow[3] = {QPoint(0, 0), QPoint(h / 2, h / 2), QPoint(0, h)};
    painter.setBrush(palette().windowText());
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(arrow, 3);
  }
};

class DragListFilter final : public QObject {
 public:
  explicit DragListFilter(QListWidget* list) : QObject(list), list_(list) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && !dragging_) {
          // A drag starts only when the page answers DL_BEGINDRAG with a non-zero value. The press
          // itself is not consumed, so the list still selects the entry under it.
          dragging_ = Notify(DL_BEGINDRAG, mouse->globalPosition().toPoint()) != 0;
        }
        return false;
      }
      case QEvent::MouseMove:
        if (!dragging_) return false;
        Notify(DL_DRAGGING, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;  // the selection stays on the entry being dragged
      case QEvent::MouseButtonRelease:
        if (!dragging_) return false;
        dragging_ = false;
        // The release is passed on after DL_DROPPED so the list finishes its own click handling.
        Notify(DL_DROPPED, static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return false;
      case QEvent::KeyPress:
        if (dragging_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          dragging_ = false;
          // A key event carries no position, so the cursor's current screen position is sent.
          Notify(DL_CANCELDRAG, QCursor::pos());
          return true;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  intptr_t Notify(uint32_t notification, QPoint cursor) {
    // The page is taken to be the list's direct parent. If that parent is not a DialogWindow,
    // every notification answers 0, so a drag never starts.
    auto* page = dynamic_cast<DialogWindow*>(list_->parentWidget());
    if (!page) return 0;
    DragListInfo info{notification, list_, {cursor.x(), cursor.y()}};
    // The slot is cleared first, so a page that does not answer gives 0.
    page->messageResult = 0;
    page->Send(RegisterWindowMessage(kDragListMessageName), GetDlgCtrlId(list_),
               reinterpret_cast<LParam>(&info));
    return page->messageResult;
  }

  QListWidget* list_;
  bool dragging_ = false;
};

}  // namespace

void MakeDragList(QListWidget* list) {
  auto* filter = new DragListFilter(list);
  // The filter goes on the viewport, which receives the list's mouse events, and on the list,
  // which receives key presses for the Escape cancel.
  list->viewport()->installEventFilter(filter);
  list->installEventFilter(filter);
}

int LBItemFromPt(QListWidget* list, Point screenPoint, bool autoScroll) {
  const QPoint point = list->viewport()->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
  const QRect area = list->viewport()->rect();
  // A point outside the viewport horizontally gives -1 without scrolling.
  if (point.x() < area.left() || point.x() > area.right()) return -1;
  if (point.y() < area.top() || point.y() > area.bottom()) {
    if (autoScroll) {
      QScrollBar* bar = list->verticalScrollBar();
      // Any point above or below the viewport scrolls by one scroll-bar step towards it, and -1 is
      // still returned for that call.
      bar->setValue(bar->value() + (point.y() < area.top() ? -1 : 1));
    }
    return -1;
  }
  // Returns -1 when the point lies below the last entry, since itemAt then gives null.
  return list->row(list->itemAt(point));
}

void DrawInsert(QWidget* page, QListWidget* list, int index) {
  // The mark is a single direct child of the page found by object name, created on first use and
  // then moved, so repeated calls never stack marks.
  QWidget* mark = page->findChild<QWidget*>(kInsertMarkName, Qt::FindDirectChildrenOnly);
  if (index < 0 || index >= list->count()) {
    if (mark) mark->hide();
    return;
  }
  if (!mark) {
    mark = new InsertMark(page);
    mark->setObjectName(kInsertMarkName);
  }
  const QRect item = list->visualItemRect(list->item(index));
  const QPoint top = list->viewport()->mapTo(page, item.topLeft());
  const int h = 8;
  // The mark is centred on the entry's top edge and shifted half its height to the left. An entry
  // whose top maps to (20, 50) gets a mark at (16, 46), 8 pixels high and as wide as the viewport.
  mark->setGeometry(top.x() - h / 2, top.y() - h / 2, list->viewport()->width(), h);
  mark->raise();
  mark->show();
}

}  // namespace Ui
