#pragma once
// ROAuth2CodeListener: the short-lived HTTP listener on the loopback
// redirect address of a browser sign-in. It binds 127.0.0.1 only, at the
// redirect address's port; a redirect to "/" with a query is handed to the
// OAuth 2.0 configuration, which checks the state and exchanges the code
// for a token, and the browser gets a page at once ("OK." or one that sends
// it on to the success page). Other paths and empty queries get no reply.
//
// Threads: made and destroyed by the authorization worker; redirects are
// handled on the HTTP library's threads, one at a time. The construction
// throws when the port cannot be opened; the destructor closes the
// listener and waits for it. Any failure of the exchange reads as false.
#include <atomic>
#include <memory>
#include <string>

namespace web::http::oauth2::experimental {
class oauth2_config;
}  // namespace web::http::oauth2::experimental

class ROAuth2CodeListener {
 public:
  ROAuth2CodeListener(const std::u16string& redirectUri, const std::u16string& successPage,
                      web::http::oauth2::experimental::oauth2_config& config);
  ~ROAuth2CodeListener();
  ROAuth2CodeListener(const ROAuth2CodeListener&) = delete;
  ROAuth2CodeListener& operator=(const ROAuth2CodeListener&) = delete;

  enum class Outcome { kPending, kToken, kFailed };
  Outcome GetOutcome() const;
  // The reply body for a success page address.
  static std::string ReplyPage(const std::u16string& successPage);

 private:
  struct Impl;
  std::unique_ptr<Impl> pImpl;
};
