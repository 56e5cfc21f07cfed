// drop_system_listener.h — being told after every step of the rain.
//
// Provides:
//   ListenerSubject<Listener, Subject>  the subject side of an observer: listeners in the order
//                                       they attached (not owned, never detached) and a
//                                       suspension count; listeners are told only while the
//                                       count is 0 or less
//   DropSystemListener                  the listener of the drop system; Update does nothing
//                                       unless overridden
#pragma once

#include <cstdint>
#include <vector>

template <class Listener, class Subject>
class ListenerSubject {
 public:
  // The listener stays attached for the life of the subject.
  void AttachListener(Listener& listener) { listeners_.push_back(&listener); }

 protected:
  ~ListenerSubject() = default;
  void NotifyListeners(Subject& subject) {
    if (suspensionCount_ > 0) return;
    for (Listener* listener : listeners_) listener->Update(subject);
  }

 private:
  int32_t suspensionCount_ = 0;
  std::vector<Listener*> listeners_;
};

class IDropSystem;

class DropSystemListener {
 public:
  virtual ~DropSystemListener() = default;
  // Called after every simulation step.
  virtual void Update(IDropSystem&) {}
};
