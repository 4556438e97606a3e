// The token refresh of ROAuth2Session (see its header).
#include <exception>
#include <memory>
#include <thread>

#include "cloud/CloudHttp.h"
#include "cloud/ROAuth2Session.h"
#include "foundation/RDevice.h"
#include "foundation/RReceiverHooks.h"

namespace {
constexpr int kRefreshAttempts = 4;
constexpr int64_t kBusyStepMs = 100;
}  // namespace

void ROAuth2Session::InstallRefreshedToken() {
  RMutexLock lock(mtxCloud);
  auto& config = *pHttp->oauth2;
  web::http::oauth2::experimental::oauth2_token token = config.token();
  // An answer without a refresh token leaves the one in use valid.
  if (token.refresh_token().empty())
    token.set_refresh_token(pHttp->config.oauth2() ? pHttp->config.oauth2()->token().refresh_token()
                                                   : utility::string_t());
  config.set_token(std::move(token));
  pHttp->config.set_oauth2(config);
}

const void*& CloudHttp::RenewingOnThisThread() {
  thread_local const void* session = nullptr;
  return session;
}

void ROAuth2Session::ClearToken() {
  RMutexLock lock(mtxCloud);
  if (pHttp->oauth2) pHttp->oauth2->set_token(web::http::oauth2::experimental::oauth2_token());
}

void ROAuth2Session::RefreshTokenTask(ROAuth2Session* session, std::u16string& errorText,
                                      bool failed) {
  auto settle = [&](const std::u16string& text, bool result) {
    errorText = text;
    if (IsAliveSession(session)) session->SetFlags(result, false);
  };
  if (failed) return settle(u"Update token failed.", false);
  if (!IsAliveSession(session)) return;
  try {
    session->InstallRefreshedToken();
  } catch (...) {
    return settle(u"Update token failed.", false);
  }
  if (!session->SaveSession())
    return settle(u"Refreshing token failed to save authentication session info.", false);
  std::u16string reason;
  if (!session->TestService(reason))
    return settle(u"Refreshing token succeeded but testing of cloud service failed: " + reason,
                  false);
  if (!session->SetUpAppFolder(reason))
    return settle(u"Refreshing token succeeded but creating the app folder failed: " + reason,
                  false);
  settle(u"Authentication successful. New access token.", true);
}

bool ROAuth2Session::RefreshToken(std::u16string& errorText) {
  // Asked from inside this thread's own sign-in or refresh: no second
  // refresh, and no wait for itself; the caller keeps its failure text.
  const void*& renewing = CloudHttp::RenewingOnThisThread();
  if (renewing == this) return false;
  bool waited = false;
  {
    RMutexLock lock(mtxCloud);
    if (!bBusy.load()) {
      SetFlags(false, true);
    } else {
      waited = true;
    }
  }
  if (waited) {
    // Bounded like a sign-in, and over once the session is gone.
    const int64_t steps = kSignInLimitSeconds * 1000 / kBusyStepMs;
    for (int64_t i = 0; i < steps; ++i) {
      if (!IsAliveSession(this)) return false;
      if (!bBusy.load()) return bSucceeded.load();
      RDevice::Sleep(kBusyStepMs);
    }
    return false;
  }
  bool hasConfig = false;
  {
    RMutexLock lock(mtxCloud);
    hasConfig = pHttp->oauth2 != nullptr;
  }
  if (!hasConfig) {
    errorText = u"Service has no session data.";
    bBusy.exchange(false);
    return false;
  }
  const void* outer = renewing;
  renewing = this;
  struct Restore {
    const void*& slot;
    const void* value;
    ~Restore() { slot = value; }
  } restore{renewing, outer};
  for (int attempt = 0; attempt < kRefreshAttempts; ++attempt) {
    try {
      pplx::task<void> request;
      {
        RMutexLock lock(mtxCloud);
        request = pHttp->oauth2->token_from_refresh();
      }
      // The answer is settled on this thread, not the library's pool: the
      // session file's encryption leaves per-thread state that only a
      // thread's end frees, and the pool's threads never end.
      bool failed = false;
      try {
        request.get();
      } catch (...) {
        failed = true;
      }
      RefreshTokenTask(this, errorText, failed);
      if (!IsAliveSession(this)) return false;
      RMutexLock lock(mtxCloud);
      bBusy.exchange(false);
      return bSucceeded.load();
    } catch (...) {
      if (!IsAliveSession(this)) return false;
    }
  }
  RMutexLock lock(mtxCloud);
  ClearToken();
  errorText = u"Update token failed.";
  SetFlags(false, false);
  return false;
}

void ROAuth2Session::AuthenticateRefreshThread(ROAuth2Session* session,
                                               ROAuth2SignInRequest request) {
  // Waits here for the answer rather than continuing on the library's
  // pool (see RefreshToken); the scope the thread was started with keeps
  // the session until the sign-in has ended.
  bool failed = false;
  try {
    pplx::task<void> refresh;
    {
      RMutexLock lock(session->mtxCloud);
      refresh = session->pHttp->oauth2->token_from_refresh();
    }
    refresh.get();
  } catch (...) {
    failed = true;
  }
  AuthenticateRefreshTask(session, request, failed);
}

void ROAuth2Session::AuthenticateRefreshTask(ROAuth2Session* session,
                                             const ROAuth2SignInRequest& request, bool failed) {
  auto end = [&](const std::u16string& text, bool result, int32_t id) {
    RReceiverHooks::PostMessageStr(request.receiver, id, text);
    if (IsAliveSession(session)) session->SetFlags(result, false);
  };
  bool broken = failed;
  if (!broken) {
    if (!IsAliveSession(session)) return;
    try {
      session->InstallRefreshedToken();
      std::u16string reason;
      if (!session->SaveSession())
        return end(u"Refreshing token failed to save authentication session info.", false,
                   request.failureId);
      if (!session->TestService(reason))
        return end(u"Refreshing token succeeded but testing of cloud service failed: " + reason,
                   false, request.failureId);
      if (!session->SetUpAppFolder(reason))
        return end(u"Refreshing token succeeded but creating the app folder failed: " + reason,
                   false, request.failureId);
      return end(u"Authentication successful. New access token.", true, request.successId);
    } catch (...) {
      broken = true;
    }
  }
  if (!IsAliveSession(session)) return;
  {
    RMutexLock lock(session->mtxCloud);
    session->ClearToken();
    session->bBusy.exchange(false);
  }
  session->Authenticate(request);
}
