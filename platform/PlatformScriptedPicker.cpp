/*
 * Plays a file dialog from a queue of prepared answers and records each request. Start either
 * answers on the spot or parks the callback until AnswerNext is called. One mutex guards all of
 * this state and is released before a callback runs.
 */
#include "platform/PlatformScriptedPicker.h"

namespace Platform {

bool ScriptedPicker::IsOffered() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_offered;
}

void ScriptedPicker::SetOffered(bool offered) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_offered = offered;
}

void ScriptedPicker::Script(const std::string& answer) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_script.push_back(answer);
}

// The caller must hold m_mutex; locking it again here would deadlock. An exhausted script gives an
// empty answer.
std::string ScriptedPicker::NextAnswerLocked() {
  if (m_script.empty()) return {};
  std::string answer = m_script.front();
  m_script.pop_front();
  return answer;
}

bool ScriptedPicker::Start(const FilePickRequest& request, FilePickDone done) {
  std::string answer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.push_back(request);
    if (!m_answerAtOnce) {
      // No answer is taken from the script yet, so one may still be added before AnswerNext.
      m_waiting.push_back(std::move(done));
      return true;
    }
    answer = NextAnswerLocked();
  }
  // Answered outside the lock: the answer may start the next pick.
  done(answer);
  return true;
}

bool ScriptedPicker::AnswerNext() {
  FilePickDone done;
  std::string answer;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_waiting.empty()) return false;
    // Taken off the queue before it is called, so a callback that calls AnswerNext itself reaches
    // the next pick.
    done = std::move(m_waiting.front());
    m_waiting.pop_front();
    answer = NextAnswerLocked();
  }
  done(answer);
  return true;
}

std::vector<FilePickRequest> ScriptedPicker::Requests() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t ScriptedPicker::WaitingCount() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_waiting.size();
}

}  // namespace Platform
