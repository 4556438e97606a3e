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

#include <memory>
#include <string>

#include "foundation/RStringUtils.h"

// The session's HTTP client configuration and OAuth 2.0 configuration,
// guarded by the session's lock.
struct ROAuth2SessionHttp {
  web::http::client::http_client_config config;
  std::unique_ptr<web::http::oauth2::experimental::oauth2_config> oauth2;
};

namespace CloudHttp {
inline utility::string_t ToLib(const std::u16string& text) { return RStringUtils::ToUTF8(text); }
inline std::u16string FromLib(const utility::string_t& text) { return RStringUtils::ToUTF16(text); }
}  // namespace CloudHttp
