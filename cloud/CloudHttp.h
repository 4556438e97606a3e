#pragma once
// The HTTP library (cpprestsdk) as cloud/'s sources see it. Only cloud/'s
// .cpp files include this header: the library's headers are slow to
// compile and pull in Boost, so no header that others include may carry
// them. It holds the session's HTTP state, which ROAuth2Session keeps
// behind a pointer, and the few conversions between the library's text
// types and ours.
// No U() macro: it would rewrite every later template parameter named U.
#ifndef _TURN_OFF_PLATFORM_STRING
#define _TURN_OFF_PLATFORM_STRING
#endif
#include <cpprest/http_client.h>
#include <cpprest/oauth2.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"

// The session's HTTP client configuration and OAuth 2.0 configuration,
// guarded by the session's lock; and the clients its requests go through,
// guarded by their own lock (the session's is never held across a request).
struct ROAuth2SessionHttp {
  web::http::client::http_client_config config;
  std::unique_ptr<web::http::oauth2::experimental::oauth2_config> oauth2;

  // A client kept with what it was made from, so that requests reuse its
  // connections (CloudHttp::SharedClient); `answered` once one of its
  // exchanges ended with an answer.
  struct KeptClient {
    std::string base;
    std::string certificate;
    web::http::client::http_client_config settings;
    std::shared_ptr<web::http::client::http_client> client;
    std::shared_ptr<std::atomic<bool>> answered;
  };
  std::mutex clientsMutex;
  std::vector<KeptClient> clients;
};

namespace CloudHttp {
inline utility::string_t ToLib(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
inline std::u16string FromLib(const utility::string_t& text) { return RStringUtils::ToUTF16(text); }

// The session whose sign-in or refresh the calling thread runs (nullptr:
// none). Its service test may meet a 401 and ask for a refresh, which would
// wait for the busy flag of the very sign-in it runs in. Defined with the
// refresh.
const void*& RenewingOnThisThread();

// The session's client for `base` made with `settings` (and trusting
// `certificate` besides the system's, when not empty): made at the first
// request and kept, so that later ones reuse its open connections instead
// of connecting afresh; made again once the settings differ (a refreshed
// token, the proxy switched off) or once forgotten. The library's client
// takes requests from any number of threads at once. Defined with the
// sender.
ROAuth2SessionHttp::KeptClient SharedClient(ROAuth2SessionHttp& http, const web::uri& base,
                                            const web::http::client::http_client_config& settings,
                                            const std::string& certificate);
// Drops `client` from the kept ones (requests under way keep it alive).
void ForgetClient(ROAuth2SessionHttp& http,
                  const std::shared_ptr<web::http::client::http_client>& client);
}  // namespace CloudHttp
