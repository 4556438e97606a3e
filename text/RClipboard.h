#pragma once
// RClipboard: the program clipboard. Text goes to and comes from the system
// clipboard (foundation/RClipboardText.h); beside it the program keeps the
// text it copied last with its format runs, so that a paste inside the
// program can restore bold, colours, fonts and the other runs while other
// programs get plain text. Reading is asynchronous for the caller: the text
// arrives as a posted message. The clipboard calls belong to the main
// thread; the kept text and format are guarded by "RClipboard::mtxClipboard",
// never held across a clipboard call. Failures are return values.
#include <memory>
#include <string>

class RInput;
class RMutex;
class RSpriteTextFormat;

class RClipboard {
 public:
  // Created on first use, destroyed at exit.
  static RClipboard& GetInstance();

  // False when the clipboard cannot be had.
  static bool SetText(const std::u16string& text);
  // Keeps copies of text and format (also when SetText then fails), then
  // SetText(text).
  static bool SetTextWithFormat(const std::u16string& text, const RSpriteTextFormat& format);
  static void GetStoredFormat(std::u16string& text, RSpriteTextFormat& format);
  // Any run map of the kept format holds an entry.
  static bool HasStoredFormat();
  static bool HasText();
  // Posts the clipboard's text (if any) to target with id: at most one
  // message. False, nothing posted, when the clipboard cannot be had.
  static bool GetTextAsync(int id, RInput* target);

  ~RClipboard();

 protected:
  RClipboard();

  std::unique_ptr<RMutex> m_mutex;
  std::u16string m_text;
  std::unique_ptr<RSpriteTextFormat> m_format;
};
