// window_qt.h — custom child controls on Qt Widgets: one object per control window.
//
// Provides
//   IWindow            the window interface every control object implements
//   WindowBase         holds the window (a QWidget) and gives each event to WindowProc
//   Window<T>          the concrete, deletable control type; only the control window makes it
//   CreateControl<T>   makes a control window of kind T in a parent and returns its object
//   ControlClassName<T>  the kind's window class name, registered on first creation
//
// How a control lives: its window is a ControlWindow<T>, the kind's own widget class standing
// for a window class. Constructing the widget constructs the Window<T> (the creation message);
// every later event goes to the object's WindowProc, and what that leaves unhandled goes to
// QWidget's own handling (the default procedure). Destroying the widget deletes the object
// first, then the widget goes. A construction that throws leaves no object, and events then
// get the default handling. Code that keeps a control pointer must not use it after its window
// is gone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <QEvent>
#include <QWidget>

#include "foundation/window_messages.h"

namespace Ui {

class IWindow {
 public:
  virtual ~IWindow() = default;
  virtual QWidget* GetHandle() = 0;
  virtual uint32_t GetStyle() = 0;  // WS_CHILD, WS_VISIBLE, WS_DISABLED as they stand
  virtual Rect GetClientArea() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Focus() = 0;
  virtual void SetStyle(uint32_t style) = 0;  // applies WS_VISIBLE and WS_DISABLED
  virtual void Resize(int32_t width, int32_t height) = 0;
  virtual void Reparent(IWindow& parent) = 0;
};

class WindowBase : public virtual IWindow {
 public:
  explicit WindowBase(QWidget* handle) : handle_(handle) {}

  QWidget* GetHandle() override { return handle_; }
  uint32_t GetStyle() override;
  Rect GetClientArea() override;
  void Show() override;
  void Hide() override;
  void Focus() override;
  void SetStyle(uint32_t style) override;
  void Resize(int32_t width, int32_t height) override;
  void Reparent(IWindow& parent) override;

  // true: handled; false: the widget's default handling follows.
  virtual bool WindowProc(QEvent& event) { (void)event; return false; }

 private:
  QWidget* handle_;
};

template <class T>
class Window final : public T {
 public:
  explicit Window(QWidget* handle) : T(handle) {}
};

// The kind's class name: "WND@" and the address of its procedure in upper-case hexadecimal,
// unique per kind within the process. Empty until the first control of the kind is created.
template <class T>
std::string& ControlClassName() {
  static std::string name;
  return name;
}

template <class T>
class ControlWindow final : public QWidget {
 public:
  explicit ControlWindow(QWidget* parent) : QWidget(parent) {
    try {
      object_ = std::make_unique<Window<T>>(this);
    } catch (...) {
      object_.reset();
    }
  }
  ~ControlWindow() override { object_.reset(); }

  T* object() { return object_.get(); }

  static void Register() {
    std::string& name = ControlClassName<T>();
    if (!name.empty()) return;
    char text[32];
    std::snprintf(text, sizeof text, "WND@%llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&Procedure)));
    name = text;
  }

 protected:
  bool event(QEvent* event) override { return Procedure(*this, *event); }

 private:
  static bool Procedure(ControlWindow& window, QEvent& event) {
    if (window.object_ && window.object_->WindowProc(event)) return true;
    return window.QWidget::event(&event);
  }

  std::unique_ptr<Window<T>> object_;
};

// Makes a visible control of kind T at `rect` (the parent's client coordinates).
template <class T>
T* CreateControl(QWidget* parent, const Rect& rect) {
  ControlWindow<T>::Register();
  auto* window = new ControlWindow<T>(parent);
  window->setObjectName(QString::fromStdString(ControlClassName<T>()));
  window->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
  window->show();
  return window->object();
}

}  // namespace Ui
