#pragma once
// The default browser and the mail program, reached through the desktop's
// handler. Both are called on the main thread.
#include <cstdint>
#include <string>

// What the launches need from the user interface, which lives in higher
// layers; the application registers its implementation at start-up.
class RWebUserInterface {
 public:
  virtual ~RWebUserInterface() = default;
  // Deactivates every activated control, so no editor keeps the focus while
  // another program opens.
  virtual void DeactivateOtherControls() = 0;
  // Shows a timed action-bar message (`text` already translated). Any
  // thread: a launch's failure is learnt on the thread that saw the
  // launched program end, so the implementation queues the message for the
  // main thread.
  virtual void ShowActionBarMessage(const std::u16string& text, int64_t durationMs) = 0;
};

class RWeb {
 public:
  // Opens the address in the default browser. An address without a scheme
  // gets "http://" in front; http, https, mailto and file addresses open as
  // they are; any other scheme is refused (false), since links come from
  // documents. True when the desktop's handler was started; when it cannot
  // be started, or later ends in failure (no browser), the user is told.
  static bool LaunchDefaultBrowser(const std::u16string& url);
  static bool OpenHomePage();
  // Opens a new message to `address` with `subject` in the mail program;
  // tells the user when that fails, and answers false when the handler
  // cannot even be started.
  static bool LaunchEmailClient(const std::u16string& address, const std::u16string& subject);
  static bool LaunchEmail(const std::u16string& address, const std::u16string& subject);

  // Null detaches it (then nothing is deactivated or shown).
  static void SetUserInterface(RWebUserInterface* ui);
  static RWebUserInterface* GetUserInterface();

  // The maker's web site, without a closing "/" (signatures, help pages),
  // and its home page (the same with "/").
  static const char16_t kWebSite[];
  static const char16_t kHomePage[];
  // The pages of the web site that the help menus open, as paths below it.
  static const char16_t kHelpDocsPage[];
  static const char16_t kHotkeysPage[];
  static const char16_t kAboutPage[];
  static const char16_t kAcknowledgementsPage[];
  static const char16_t kTermsPage[];
  static const char16_t kPrivacyPage[];
  static const char16_t kPlatformsPage[];
  // Opens a page of the web site (a path below it, with or without its
  // leading "/") in the default browser, as LaunchDefaultBrowser does.
  static bool OpenSitePage(const std::u16string& path);
  // The maker's support address (the help menu's mail, failure texts).
  static const char16_t kSupportAddress[];
  static const char16_t kEmailFailedMessage[];
  static const char16_t kBrowserFailedMessage[];
};
