#include "saver/abnormal_termination_queue.h"

#include <algorithm>

namespace AbnormalTerminationQueue {
namespace {
std::vector<IAbnormalTerminationQueueAction*>& Actions() {
  static std::vector<IAbnormalTerminationQueueAction*> actions;
  return actions;
}
}  // namespace

void Add(IAbnormalTerminationQueueAction* action) { Actions().push_back(action); }

void Remove(IAbnormalTerminationQueueAction* action) {
  auto& actions = Actions();
  actions.erase(std::remove(actions.begin(), actions.end(), action), actions.end());
}

void RunAll() {
  // Taken out first, so an action that fails and ends up here again runs nothing twice.
  std::vector<IAbnormalTerminationQueueAction*> actions;
  actions.swap(Actions());
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)->Execute();
}

}  // namespace AbnormalTerminationQueue
