#pragma once
// The system clipboard's text. The platform's clipboard sits behind a thin
// service that the shell installs at start-up (the window's clipboard) and
// tests replace with the memory double below; texts cross it as UTF-8. On
// the way back a text that equals what the program put last returns exactly
// as it was given; any other text is read as UTF-8 with the NFC step. Main
// thread (the service needs the window); the remembered text is guarded by
// a lock of its own. Failures are return values: no service, or a clipboard
// that cannot be had, answers false.
#include <string>

class RClipboardService {
 public:
  virtual ~RClipboardService() = default;
  // Replaces the clipboard's text; false when the clipboard cannot be had.
  virtual bool PutText(const std::string& utf8) = 0;
  // False when the clipboard cannot be had; otherwise true, with present
  // telling whether it holds text (then in utf8).
  virtual bool TakeText(std::string& utf8, bool& present) = 0;
  virtual bool HasText() = 0;
};

// The test double: one text in memory, and a switch that makes the
// clipboard unavailable (as when another program holds it open).
class RMemoryClipboard : public RClipboardService {
 public:
  bool PutText(const std::string& utf8) override;
  bool TakeText(std::string& utf8, bool& present) override;
  bool HasText() override;

  // Fills the clipboard as another program would (bypassing the program's
  // own record of what it put last).
  void SetForeignText(const std::string& utf8);
  void Empty();
  void SetUnavailable(bool unavailable) { m_unavailable = unavailable; }

 protected:
  std::string m_text;
  bool m_present = false;
  bool m_unavailable = false;
};

class RClipboardText {
 public:
  RClipboardText() = delete;

  // Not owned; null removes it (every call then fails).
  static void Install(RClipboardService* service);
  static RClipboardService* GetService();

  static bool SetText(const std::u16string& text);
  // False when the clipboard cannot be had; present tells whether it held
  // text. The text ends at its first zero character.
  static bool GetText(std::u16string& text, bool& present);
  static bool HasText();
};
