// abnormal_termination_queue.h — actions that give the desktop back when the program dies.
//
// The terminate handler runs RunAll before it shows its report: every action added, last
// added first. The queue owns nothing. An action is removed when its object goes (Remove),
// so RunAll never touches a window that is already destroyed.
#pragma once

#include <vector>

class IAbnormalTerminationQueueAction {
 public:
  virtual ~IAbnormalTerminationQueueAction() = default;
  virtual void Execute() = 0;
};

template <class T>
class AbnormalTerminationQueueMemFunAction : public IAbnormalTerminationQueueAction {
 public:
  AbnormalTerminationQueueMemFunAction(T* object, void (T::*function)())
      : object_(object), function_(function) {}
  void Execute() override { (object_->*function_)(); }

 private:
  T* object_;
  void (T::*function_)();
};

namespace AbnormalTerminationQueue {
void Add(IAbnormalTerminationQueueAction* action);
void Remove(IAbnormalTerminationQueueAction* action);
void RunAll();
}  // namespace AbnormalTerminationQueue
