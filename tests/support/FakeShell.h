#pragma once
// Stand-ins for what the toolkit and the shell install into the lower folders:
// a receiver set with recorded posts, and a job starter that keeps the
// started jobs for the test to run when it likes. Install() in SetUp,
// Uninstall() in TearDown.
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "foundation/RProcessInterface.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RReceiverHooks.h"

namespace FakeShell {

struct Post {
  const void* target;
  int32_t id;
  std::u16string text;
  std::u16string text2;
};

struct State {
  std::mutex mutex;
  std::set<const void*> receivers;
  std::vector<Post> posts;
  std::vector<std::u16string> notes;
  std::vector<RProcessRequest> jobs;
};

inline State& Shell() {
  static State state;
  return state;
}

inline void Install() {
  RReceiverHooks::Table table;
  table.isRegistered = [](const void* receiver) {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    return Shell().receivers.count(receiver) != 0;
  };
  table.postMessageId = [](RInput* target, int32_t id) {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    if (Shell().receivers.count(target)) Shell().posts.push_back({target, id, u"", u""});
  };
  table.postMessageStr = [](RInput* target, int32_t id, const std::u16string& text) {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    if (Shell().receivers.count(target)) Shell().posts.push_back({target, id, text, u""});
  };
  table.postMessageStrStr = [](RInput* target, int32_t id, const std::u16string& text1,
                               const std::u16string& text2) {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    if (Shell().receivers.count(target)) {
      Shell().posts.push_back({target, id, text1, text2});
    }
  };
  table.queueActionBarMessage = [](const std::u16string& text, int32_t) {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    Shell().notes.push_back(text);
  };
  RReceiverHooks::Install(table);
  RBackgroundTasks::SetStarter([](RProcessRequest& task) {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    Shell().jobs.push_back(std::move(task));
    return true;
  });
}

inline void Uninstall() {
  RReceiverHooks::Install(RReceiverHooks::Table());
  RBackgroundTasks::SetStarter(nullptr);
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().receivers.clear();
  Shell().posts.clear();
  Shell().notes.clear();
  Shell().jobs.clear();
}

// A pointer that counts as a live receiver.
inline RInput* Receiver() {
  static int object;
  std::lock_guard<std::mutex> lock(Shell().mutex);
  Shell().receivers.insert(&object);
  return reinterpret_cast<RInput*>(&object);
}

// Runs the started jobs in order, each with a job record of its own; the
// records' final states are returned.
inline std::vector<int32_t> RunJobs() {
  std::vector<RProcessRequest> jobs;
  {
    std::lock_guard<std::mutex> lock(Shell().mutex);
    jobs.swap(Shell().jobs);
  }
  std::vector<int32_t> states;
  for (RProcessRequest& job : jobs) {
    RProcessInterface record;
    job.procedure(record.GetKey(), job.argument);
    states.push_back(RProcessInterface::GetState(record.GetKey()));
  }
  return states;
}

inline std::vector<Post> Posts() {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().posts;
}

inline std::vector<std::u16string> Notes() {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().notes;
}

inline size_t JobCount() {
  std::lock_guard<std::mutex> lock(Shell().mutex);
  return Shell().jobs.size();
}

}  // namespace FakeShell
