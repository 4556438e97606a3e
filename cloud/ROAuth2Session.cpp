/*
 * Holds one session's OAuth 2.0 state and hands it out as plain values. The constructor registers
 * the session, builds the library configuration and then loads what was saved; the destructor
 * undoes this in the same order, registry first. The configuration in pHttp->oauth2 is the master
 * copy, and pHttp->config gets a copy of it after a change so that requests use the new token.
 * Expiry is worked out from the token's lifetime and the separately kept acquisition time.
 */
#include "cloud/ROAuth2Session.h"

#include <set>

#include "cloud/CloudHttp.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"

namespace {

struct SessionRegistry {
  RMutex mtx{"ROAuth2Session::mtxSessions"};
  std::set<const void*> sessions;
};

// Never destroyed: a worker may still ask about its client while the
// process exits.
SessionRegistry& Registry() {
  static auto* registry = new SessionRegistry();
  return *registry;
}

}  // namespace

ROAuth2Session::ROAuth2Session(const std::u16string& serviceName,
                               const std::u16string& clientKey,
                               const std::u16string& clientSecret,
                               const std::u16string& authEndpoint,
                               const std::u16string& tokenEndpoint,
                               const std::u16string& redirectUri,
                               const std::u16string& altRedirectUri, bool useAltRedirect)
    : pReleaseRequested(std::make_shared<std::atomic<bool>>(false)),
      pHttp(std::make_unique<ROAuth2SessionHttp>()) {
  {
    // The inner scope ends the registry lock before mtxCloud is taken, so the two are not held
    // together here and cannot deadlock through their order.
    SessionRegistry& registry = Registry();
    RMutexLock lock(registry.mtx);
    registry.sessions.insert(this);
  }
  RMutexLock lock(mtxCloud);
  sServiceName = serviceName;
  bBusy.store(false);
  bSucceeded.store(false);
  iTokenAcquiredAt = 0;
  sRedirectUri = redirectUri;
  sAltRedirectUri = altRedirectUri;
  bUseAltRedirect.store(useAltRedirect);
  pReleaseRequested->store(false);
  using CloudHttp::ToLib;
  pHttp->oauth2 = std::make_unique<web::http::oauth2::experimental::oauth2_config>(
      ToLib(clientKey), ToLib(clientSecret), ToLib(authEndpoint), ToLib(tokenEndpoint),
      ToLib(redirectUri), utility::string_t(), utility::string_t());
  // Comes last because it fills the configuration created just above. It locks mtxCloud again, as
  // do the path getters it calls, so this works only with a recursive lock. A false result is
  // ignored: the session then starts without saved data.
  LoadSession();
}

ROAuth2Session::~ROAuth2Session() {
  {
    // Leaves the registry before anything is torn down, so IsAliveSession already answers false
    // while the configuration is being destroyed.
    SessionRegistry& registry = Registry();
    RMutexLock lock(registry.mtx);
    registry.sessions.erase(this);
  }
  RMutexLock lock(mtxCloud);
  pHttp->oauth2.reset();
}

// Only compares the address and does not dereference it, so a pointer to a deleted session may be
// asked about. The set holds the address of the ROAuth2Session part, so callers should convert
// from that type.
bool ROAuth2Session::IsAliveSession(const void* session) {
  SessionRegistry& registry = Registry();
  RMutexLock lock(registry.mtx);
  return registry.sessions.count(session) != 0;
}

std::u16string ROAuth2Session::GetServiceFolderName() const {
  if (!RReceiverHooks::IsAppStarted()) return {};
  RMutexLock lock(mtxCloud);
  return sServiceName;
}

std::u16string ROAuth2Session::GetSessionFilePath() const {
  RMutexLock lock(mtxCloud);
  const std::u16string name = GetServiceFolderName();
  // Without a name the path would fall on the data folder itself.
  if (name.empty()) return {};
  return RFile::GetAppDataFolder() + u"/" + name + u"/Session.xml";
}

void ROAuth2Session::DisableRedirects() {
  RMutexLock lock(mtxCloud);
  pHttp->config.set_max_redirects(0);
}

ROAuth2Settings ROAuth2Session::GetOAuth2Settings() const {
  RMutexLock lock(mtxCloud);
  ROAuth2Settings s;
  // Without a configuration the caller gets the defaults of ROAuth2Settings, such as httpBasicAuth
  // true and an empty access token.
  if (!pHttp->oauth2) return s;
  auto& c = *pHttp->oauth2;
  using CloudHttp::FromLib;
  s.scope = FromLib(c.scope());
  s.state = FromLib(c.state());
  s.implicitGrant = c.implicit_grant();
  s.bearerAuth = c.bearer_auth();
  s.httpBasicAuth = c.http_basic_auth();
  s.accessTokenKey = FromLib(c.access_token_key());
  s.userAgent = FromLib(c.user_agent());
  const auto& token = c.token();
  s.accessToken = FromLib(token.access_token());
  s.refreshToken = FromLib(token.refresh_token());
  s.tokenType = FromLib(token.token_type());
  s.tokenScope = FromLib(token.scope());
  s.expiresIn = token.expires_in();
  return s;
}

// Replaces every listed value, the token included. To change one field, start from
// GetOAuth2Settings; a fresh ROAuth2Settings would blank the rest. The acquisition time is not
// touched here.
void ROAuth2Session::SetOAuth2Settings(const ROAuth2Settings& s) {
  RMutexLock lock(mtxCloud);
  if (!pHttp->oauth2) return;
  auto& c = *pHttp->oauth2;
  using CloudHttp::ToLib;
  c.set_scope(ToLib(s.scope));
  c.set_state(ToLib(s.state));
  c.set_implicit_grant(s.implicitGrant);
  c.set_bearer_auth(s.bearerAuth);
  c.set_http_basic_auth(s.httpBasicAuth);
  c.set_access_token_key(ToLib(s.accessTokenKey));
  c.set_user_agent(ToLib(s.userAgent));
  web::http::oauth2::experimental::oauth2_token token;
  token.set_access_token(ToLib(s.accessToken));
  token.set_refresh_token(ToLib(s.refreshToken));
  token.set_token_type(ToLib(s.tokenType));
  token.set_scope(ToLib(s.tokenScope));
  token.set_expires_in(s.expiresIn);
  c.set_token(std::move(token));
  // Requests carry the token through the client configuration's copy.
  pHttp->config.set_oauth2(c);
}

int64_t ROAuth2Session::GetTokenAcquiredAt() const {
  RMutexLock lock(mtxCloud);
  return iTokenAcquiredAt;
}

bool ROAuth2Session::IsTokenExpired(int64_t now) const {
  RMutexLock lock(mtxCloud);
  if (!pHttp->oauth2) return false;
  const int64_t expiresIn = pHttp->oauth2->token().expires_in();
  // A token acquired at 1000 with a lifetime of 3600 counts as expired from 4600 on. A negative
  // lifetime means undefined and does not expire.
  return expiresIn >= 0 && iTokenAcquiredAt + expiresIn <= now;
}
