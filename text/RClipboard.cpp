/*
 * Plain text goes straight to and from RClipboardText, while a formatted copy is also kept in the
 * single instance, where text and format are written and read as a pair under one mutex.
 */
#include "text/RClipboard.h"

#include "foundation/RClipboardText.h"
#include "foundation/RMutex.h"
#include "gui/core/RInput.h"
#include "render/RSpriteTextFormat.h"

RClipboard::RClipboard()
    : m_mutex(std::make_unique<RMutex>("RClipboard::mtxClipboard")),
      m_format(std::make_unique<RSpriteTextFormat>()) {}

RClipboard::~RClipboard() = default;

RClipboard& RClipboard::GetInstance() {
  static RClipboard instance;
  return instance;
}

// Leaves the kept text and format as they were, so after a plain copy they may not match the
// clipboard.
bool RClipboard::SetText(const std::u16string& text) { return RClipboardText::SetText(text); }

bool RClipboard::SetTextWithFormat(const std::u16string& text, const RSpriteTextFormat& format) {
  RClipboard& self = GetInstance();
  {
    // The inner block ends the lock before SetText runs.
    RMutexLock lock(*self.m_mutex);
    self.m_text = text;
    *self.m_format = format;
  }
  return SetText(text);
}

void RClipboard::GetStoredFormat(std::u16string& text, RSpriteTextFormat& format) {
  RClipboard& self = GetInstance();
  RMutexLock lock(*self.m_mutex);
  text = self.m_text;
  format = *self.m_format;
}

bool RClipboard::HasStoredFormat() {
  RClipboard& self = GetInstance();
  RMutexLock lock(*self.m_mutex);
  const RSpriteTextFormat& f = *self.m_format;
  // Only runs count: text kept with ten empty maps gives false.
  return !f.mpBold.empty() || !f.mpItalic.empty() || !f.mpUnderline.empty() ||
         !f.mpStrikeOut.empty() || !f.mpTextHeight.empty() || !f.mpTextColor.empty() ||
         !f.mpSelectionColor.empty() || !f.mpTextFont.empty() || !f.mpHyperlink.empty() ||
         !f.mpParagraph.empty();
}

bool RClipboard::HasText() { return RClipboardText::HasText(); }

bool RClipboard::GetTextAsync(int id, RInput* target) {
  std::u16string text;
  bool present = false;
  if (!RClipboardText::GetText(text, present)) return false;
  // Without text on the clipboard the result is still true, so true does not promise a message.
  if (present) RInput::PostMessageStr(target, id, text);
  return true;
}
