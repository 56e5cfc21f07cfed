// modal_script.h — answers the modal windows a test opens, in order, as a person would.
//
//   ModalScript script;
//   script.Then([](QWidget* box) { ...read it...; Press(box, "OK"); return true; });
//   page->click();                       // opens the box; the script closes it
//   EXPECT_TRUE(script.Done());
//
// A step gets the modal window that is on top and returns false to wait for another one. A
// script still waiting after 20 s closes the modal windows, so a failing test ends.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

class ModalScript {
 public:
  using Step = std::function<bool(QWidget*)>;

  ModalScript() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
    clock_.start();
  }

  ModalScript& Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  bool Done() const { return steps_.empty(); }

 private:
  void Poll() {
    if (steps_.empty()) return;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && clock_.elapsed() > 20000) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(0);
      return;
    }
    if (!modal || modal == answered_.data()) return;
    if (steps_.front()(modal)) {
      answered_ = modal;
      steps_.pop_front();
    }
  }

  QTimer timer_;
  QElapsedTimer clock_;
  std::deque<Step> steps_;
  QPointer<QWidget> answered_;
};

// The text of a message box, or empty for any other window.
inline std::string MessageText(QWidget* window) {
  auto* box = qobject_cast<QMessageBox*>(window);
  return box ? box->text().toStdString() : std::string();
}

// Records a message box's text and caption, then presses its button.
inline ModalScript::Step AnswerMessage(std::string* text, std::string* caption = nullptr) {
  return [text, caption](QWidget* window) {
    auto* box = qobject_cast<QMessageBox*>(window);
    if (!box) return false;
    *text = box->text().toStdString();
    if (caption) *caption = box->windowTitle().toStdString();
    QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    return true;
  };
}
