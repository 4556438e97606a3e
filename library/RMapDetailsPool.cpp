#include "library/RMapDetailsPool.h"

// Stand-in until the pool arrives: tasks run at once on the caller's thread.
RMapDetailsPool& RMapDetailsPool::GetInstance() {
  static RMapDetailsPool pool;
  return pool;
}

void RMapDetailsPool::Submit(const RMapDetailsTask& task, int /*priority*/) { ReadMapDetails(task); }
void RMapDetailsPool::Promote(const RGUIBaseFileList*, const std::vector<std::u16string>&) {}
void RMapDetailsPool::CancelFor(const RGUIBaseFileList*) {}
int RMapDetailsPool::GetPendingCount() const { return 0; }
