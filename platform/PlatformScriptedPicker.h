#pragma once
// The scripted picker, the test double of a file-picker backend: records
// every request it is given and answers from a script of paths, either at
// once inside Start (on the caller's thread) or when the test calls
// AnswerNext. An empty scripted answer is a cancel; an exhausted script
// answers cancels. Thread-safe.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/PlatformFilePicker.h"

namespace Platform {

class ScriptedPicker : public FilePickerBackend {
 public:
  explicit ScriptedPicker(std::string name = "scripted", bool answerAtOnce = true)
      : m_name(std::move(name)), m_answerAtOnce(answerAtOnce) {}

  std::string Name() const override { return m_name; }
  bool IsOffered() override;
  bool Start(const FilePickRequest& request, FilePickDone done) override;

  void SetOffered(bool offered);
  // Adds an answer to the end of the script.
  void Script(const std::string& answer);
  // Answers the oldest waiting pick from the script; false when none waits.
  bool AnswerNext();
  std::vector<FilePickRequest> Requests();
  size_t WaitingCount();

 protected:
  std::mutex m_mutex;
  std::string m_name;
  bool m_answerAtOnce = true;
  bool m_offered = true;
  std::deque<std::string> m_script;
  std::deque<FilePickDone> m_waiting;
  std::vector<FilePickRequest> m_requests;
  std::string NextAnswerLocked();
};

}  // namespace Platform
