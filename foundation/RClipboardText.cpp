/*
 * Carries text between UTF-16 callers and an installed service that speaks UTF-8. SetText
 * remembers what it put in both forms, and GetText compares the bytes it takes with that record to
 * choose between the remembered text and a fresh conversion. The mutex covers only this record,
 * not the calls to the service.
 */
#include "foundation/RClipboardText.h"

#include <atomic>
#include <mutex>

#include "foundation/RStringUtils.h"

namespace {

std::atomic<RClipboardService*> g_service{nullptr};

// What the program put last, in both forms.
std::mutex g_lastMutex;
std::string g_lastUtf8;
std::u16string g_lastText;
// Tells "nothing put yet" from an empty text that was put.
bool g_hasLast = false;

}  // namespace

bool RMemoryClipboard::PutText(const std::string& utf8) {
  if (m_unavailable) return false;
  m_text = utf8;
  m_present = true;
  return true;
}

bool RMemoryClipboard::TakeText(std::string& utf8, bool& present) {
  if (m_unavailable) return false;
  present = m_present;
  if (m_present) utf8 = m_text;
  return true;
}

bool RMemoryClipboard::HasText() { return !m_unavailable && m_present; }

// Works even while the double is set unavailable, and leaves the remembered text alone.
void RMemoryClipboard::SetForeignText(const std::string& utf8) {
  m_text = utf8;
  m_present = true;
}

void RMemoryClipboard::Empty() {
  m_text.clear();
  m_present = false;
}

void RClipboardText::Install(RClipboardService* service) { g_service.store(service); }

RClipboardService* RClipboardText::GetService() { return g_service.load(); }

bool RClipboardText::SetText(const std::u16string& text) {
  RClipboardService* service = g_service.load();
  if (service == nullptr) return false;
  // The text as the clipboard keeps it: up to its first zero.
  const std::u16string kept(text.c_str());
  const std::string utf8 = RStringUtils::ToUTF8(kept);
  // The record changes only after the service took the text, so a failed put keeps the earlier
  // one.
  if (!service->PutText(utf8)) return false;
  std::lock_guard<std::mutex> lock(g_lastMutex);
  g_lastUtf8 = utf8;
  g_lastText = kept;
  g_hasLast = true;
  return true;
}

bool RClipboardText::GetText(std::u16string& text, bool& present) {
  present = false;
  RClipboardService* service = g_service.load();
  if (service == nullptr) return false;
  std::string utf8;
  bool has = false;
  if (!service->TakeText(utf8, has)) return false;
  present = has;
  // A clipboard without text is a success; the caller's text is left as it was.
  if (!has) return true;
  const std::string bytes(utf8.c_str());
  {
    std::lock_guard<std::mutex> lock(g_lastMutex);
    // Conversion could change the text: an "e" followed by a combining accent would come back as
    // one composed character. The remembered form keeps both units.
    if (g_hasLast && bytes == g_lastUtf8) {
      text = g_lastText;
      return true;
    }
  }
  text = RStringUtils::CharsToUTF16(bytes.c_str());
  return true;
}

bool RClipboardText::HasText() {
  RClipboardService* service = g_service.load();
  return service != nullptr && service->HasText();
}
