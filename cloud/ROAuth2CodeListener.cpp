/*
 * Turns the browser's redirect after a sign-in into a token. The constructor fills Impl and opens
 * the HTTP listener; a matching request starts the code exchange on the caller's configuration and
 * is answered before that exchange ends. The exchange's continuation stores its result in a shared
 * atomic, which GetOutcome maps to an enum, so the owner learns the end by polling and must keep
 * the configuration alive meanwhile.
 */
#include "cloud/ROAuth2CodeListener.h"

#include <cpprest/http_listener.h>

#include <mutex>

#include "cloud/CloudHttp.h"

using web::http::http_request;
using web::http::experimental::listener::http_listener;

struct ROAuth2CodeListener::Impl {
  std::unique_ptr<http_listener> listener;
  // Shared with the exchange's continuation, which may end after us.
  std::shared_ptr<std::atomic<int>> outcome = std::make_shared<std::atomic<int>>(0);
  web::http::oauth2::experimental::oauth2_config* config = nullptr;
  std::mutex mtx;
  std::u16string successPage;

  void HandleRedirect(http_request request);
};

std::string ROAuth2CodeListener::ReplyPage(const std::u16string& successPage) {
  if (successPage.empty()) return "OK.";
  return "<html><head><meta http-equiv=\"refresh\" content=\"0; URL = '" +
         RStringUtils::ToUTF8(successPage) + "'\" /></head><body></body></html>";
}

void ROAuth2CodeListener::Impl::HandleRedirect(http_request request) {
  const web::uri uri = request.request_uri();
  if (uri.path() != "/" || uri.query().empty()) return;
  std::lock_guard<std::mutex> lock(mtx);
  auto result = outcome;
  // The call itself may throw, which the outer catch takes, or its task may carry the exception,
  // which get() rethrows in the continuation. Both store 2, so a failed exchange does not stay
  // pending.
  try {
    config->token_from_redirected_uri(uri).then([result](pplx::task<void> exchange) {
      try {
        exchange.get();
        result->store(1);
      } catch (...) {
        // Not only the library's own refusals: a network error at the token
        // endpoint must end the wait too.
        result->store(2);
      }
    });
  } catch (...) {
    result->store(2);
  }
  request.reply(web::http::status_codes::OK, ReplyPage(successPage), "text/html");
}

ROAuth2CodeListener::ROAuth2CodeListener(const std::u16string& redirectUri,
                                         const std::u16string& successPage,
                                         web::http::oauth2::experimental::oauth2_config& config)
    : pImpl(std::make_unique<Impl>()) {
  // Set before open(), since a redirect may reach HandleRedirect on another thread as soon as the
  // port is open.
  pImpl->config = &config;
  pImpl->successPage = successPage;
  // Whatever host the redirect names, only the loopback address listens.
  const web::uri redirect(CloudHttp::ToLib(redirectUri));
  web::uri_builder address;
  address.set_scheme("http").set_host("127.0.0.1").set_port(redirect.port()).set_path("/");
  pImpl->listener = std::make_unique<http_listener>(address.to_uri());
  Impl* impl = pImpl.get();
  pImpl->listener->support([impl](http_request request) { impl->HandleRedirect(request); });
  pImpl->listener->open().wait();
}

ROAuth2CodeListener::~ROAuth2CodeListener() {
  // An exception leaving a destructor would end the process, so a failing close is swallowed.
  try {
    pImpl->listener->close().wait();
  } catch (...) {
  }
}

ROAuth2CodeListener::Outcome ROAuth2CodeListener::GetOutcome() const {
  switch (pImpl->outcome->load()) {
    case 1:
      return Outcome::kToken;
    case 2:
      return Outcome::kFailed;
    default:
      return Outcome::kPending;
  }
}
