/*
 * Opens web addresses and mail links through the desktop's handler and tells the user when that
 * fails. The page calls build a full address and pass it to LaunchDefaultBrowser, which settles by
 * the scheme what may be opened; mail links carry a fixed scheme and skip that step. Both ways
 * deactivate the controls first and end in OpenOrTell.
 */
#include "foundation/RWeb.h"

#include <atomic>

#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "platform/PlatformShell.h"

// The maker's addresses, defined once for the whole program.
#define TARLEN_MAKER_WEB_SITE u"https://www.larkspinel.com"
// Arrays initialised from literals are ready before any code runs, so static initialisers
// elsewhere can use them.
const char16_t RWeb::kWebSite[] = TARLEN_MAKER_WEB_SITE;
const char16_t RWeb::kHomePage[] = TARLEN_MAKER_WEB_SITE u"/";
#undef TARLEN_MAKER_WEB_SITE
const char16_t RWeb::kHelpDocsPage[] = u"/help/1.html";
const char16_t RWeb::kHotkeysPage[] = u"/help/TarlenHotkeys.html";
const char16_t RWeb::kAboutPage[] = u"/about.html";
const char16_t RWeb::kAcknowledgementsPage[] = u"/acknowledgements.html";
const char16_t RWeb::kTermsPage[] = u"/terms.html";
const char16_t RWeb::kPrivacyPage[] = u"/privacy.html";
const char16_t RWeb::kPlatformsPage[] = u"/platforms.html";
const char16_t RWeb::kSupportAddress[] = u"support@larkspinel.com";
const char16_t RWeb::kEmailFailedMessage[] =
    u"Failed to open a default email client. Make sure you have one installed and setup like "
    u"Microsoft OutLook.";
const char16_t RWeb::kBrowserFailedMessage[] =
    u"Failed to open a default web browser. Make sure you have one installed.";

namespace {
// Borrowed, not owned: the object must outlive its registration and any call that has already
// loaded the pointer.
std::atomic<RWebUserInterface*> g_ui{nullptr};

void DeactivateControls() {
  if (RWebUserInterface* ui = g_ui.load()) ui->DeactivateOtherControls();
}

// Any thread.
void TellUser(const char16_t* message) {
  if (RWebUserInterface* ui = g_ui.load()) {
    ui->ShowActionBarMessage(RLang::GetInstance().Translate(message), 5000);
  }
}

// Hands the target to the desktop; the user hears of a handler that cannot
// start at once, and of one that ends in failure when it ends.
bool OpenOrTell(const std::string& target, const char16_t* failure) {
  // The callback keeps only the pointer `failure` and may run after this function has returned, so
  // the message must be a lasting constant, not a temporary's text.
  const bool started = Platform::OpenWithDesktop(target, [failure](bool succeeded) {
    if (!succeeded) TellUser(failure);
  });
  if (!started) TellUser(failure);
  return started;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The lower-cased scheme of an address, empty when it has none. "host:8080"
// is a host and port, not a scheme.
std::u16string SchemeOf(const std::u16string& url) {
  if (url.empty() || !IsAsciiLetter(url[0])) return {};
  size_t i = 1;
  while (i < url.size() && (IsAsciiLetter(url[i]) || IsAsciiDigit(url[i]) || url[i] == u'+' ||
                            url[i] == u'-' || url[i] == u'.'))
    ++i;
  if (i >= url.size() || url[i] != u':') return {};
  if (i + 1 < url.size() && IsAsciiDigit(url[i + 1])) return {};
  return RStringUtils::ToLower(url.substr(0, i));
}

// The address the browser gets, or empty when it must not be opened.
std::u16string BrowserTarget(const std::u16string& url) {
  const std::u16string lower = RStringUtils::ToLower(url);
  // Compared in lower case, but `url` goes out as written, because the case of a path can matter.
  if (RStringUtils::StartsWith(lower, u"http://") || RStringUtils::StartsWith(lower, u"https://"))
    return url;
  const std::u16string scheme = SchemeOf(url);
  if (scheme.empty()) return u"http://" + url;
  // http and https count here too, for addresses without the slashes, such as "http:page".
  if (scheme == u"http" || scheme == u"https" || scheme == u"mailto" || scheme == u"file")
    return url;
  return {};
}
}  // namespace

bool RWeb::LaunchDefaultBrowser(const std::u16string& url) {
  const std::string narrow = RStringUtils::ToUTF8(url);
  LogMessage("RWeb::LaunchDefaultBrowser sURL:%s", narrow.c_str());
  DeactivateControls();
  if (url.empty()) return false;
  const std::u16string target = BrowserTarget(url);
  // A refused scheme gives false without a message; only a failing handler is reported to the
  // user.
  if (target.empty()) return false;
  return OpenOrTell(RStringUtils::ToUTF8(target), kBrowserFailedMessage);
}

bool RWeb::OpenHomePage() { return LaunchDefaultBrowser(kHomePage); }

bool RWeb::OpenSitePage(const std::u16string& path) {
  std::u16string site = kWebSite;
  while (!site.empty() && site.back() == u'/') site.pop_back();
  // Slashes are stripped on both sides so that exactly one joins them: "about.html" and
  // "//about.html" open the same page, and an empty path opens the home page.
  size_t start = 0;
  while (start < path.size() && path[start] == u'/') ++start;
  return LaunchDefaultBrowser(site + u"/" + path.substr(start));
}

bool RWeb::LaunchEmailClient(const std::u16string& address, const std::u16string& subject) {
  DeactivateControls();
  // Encoding the subject keeps a '&' or '#' in it from ending the field early.
  const std::string link = "mailto:" + RStringUtils::ToUTF8(address) +
                           "?subject=" + RStringUtils::URLEncode(RStringUtils::ToUTF8(subject));
  return OpenOrTell(link, kEmailFailedMessage);
}

bool RWeb::LaunchEmail(const std::u16string& address, const std::u16string& subject) {
  return LaunchEmailClient(address, subject);
}

void RWeb::SetUserInterface(RWebUserInterface* ui) { g_ui.store(ui); }

RWebUserInterface* RWeb::GetUserInterface() { return g_ui.load(); }
