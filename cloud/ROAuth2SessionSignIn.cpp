// The browser sign-in of ROAuth2Session (see its header).
#include <exception>
#include <memory>
#include <thread>

#include "cloud/CloudHttp.h"
#include "cloud/ROAuth2CodeListener.h"
#include "cloud/ROAuth2Session.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RReceiverHooks.h"
#include "foundation/RThreadScope.h"
#include "foundation/RTime.h"
#include "platform/PlatformShell.h"

namespace {

// Wait between two looks at the listener or the receiver, so a cancel, a restart or a typed code
// is noticed up to about half a second late.
constexpr int64_t kPollMs = 500;

// The text is lowercased before the comparison, so any capitalisation of the library's generic
// message is replaced by the translated hint. Other messages are returned in lower case too, and a
// null `what` is treated as an empty text.
std::u16string ExceptionText(const char* what) {
  const std::u16string text = RStringUtils::ToLower(RStringUtils::ToUTF16(what ? what : ""));
  if (text == u"unknown exception") return RLang::GetInstance().Translate(u"Check connection");
  return text;
}

// Without a redirect address the service must not see the parameter at all.
std::string WithoutEmptyRedirect(std::string uri) {
  // The two spellings cover the parameter's two positions. "?redirect_uri=&state=x" loses the name
  // and the "&" after it and becomes "?state=x"; "?state=x&redirect_uri=" loses the "&" before it
  // and becomes "?state=x".
  for (const char* empty : {"redirect_uri=&", "&redirect_uri="}) {
    const size_t at = uri.find(empty);
    // Both spellings are 14 characters long. The one starting with "&" also matches a parameter
    // that has a value, so it counts only when the address ends right after it.
    if (at != std::string::npos &&
        (std::string(empty)[0] == '&' ? at + 14 == uri.size() : true)) {
      uri.erase(at, std::string(empty).size());
      break;
    }
  }
  return uri;
}

// A detached worker with a scope made before it starts.
template <class Body>
void StartWorker(ROAuth2Session* session, Body body) {
  // The scope is made on the calling thread, so the session is already held when the caller
  // returns and before the new thread first runs. The thread's lambda shares it and lets it go
  // when the body has ended.
  auto scope = std::make_shared<RThreadScope>(session, false);
  std::thread([scope, session, body]() mutable {
    // Marks this thread as the one renewing the session, so a RefreshToken call made from within
    // the body returns at once. Without the mark it would wait for a busy flag that this same
    // thread has to clear. The slot is per thread, so each new worker sets it again.
    CloudHttp::RenewingOnThisThread() = session;
    body();
  }).detach();
}

}  // namespace

// The result is stored before the busy flag. RefreshToken waits for busy to drop and then reads
// the result, so the other order could hand it the old one.
void ROAuth2Session::SetFlags(bool result, bool busy) {
  bSucceeded.exchange(result);
  bBusy.exchange(busy);
}

// The message needs only the receiver and goes out even when the session is gone; the flags live
// in the session and are touched only while it is alive. The failure id is used whatever `result`
// is.
void ROAuth2Session::EndSignIn(ROAuth2Session* session, const ROAuth2SignInRequest& request,
                               const std::u16string& text, bool result) {
  RReceiverHooks::PostMessageStr(request.receiver, request.failureId, text);
  if (IsAliveSession(session)) session->SetFlags(result, false);
}

// True means only that a worker was started; how the sign-in ended reaches the receiver as a
// message. False comes without a message when the session is gone or already busy.
bool ROAuth2Session::Authenticate(const ROAuth2SignInRequest& request) {
  if (!IsAliveSession(this)) return false;
  {
    RMutexLock lock(mtxCloud);
    if (!pHttp->oauth2) {
      RReceiverHooks::PostMessageStr(request.receiver, request.failureId,
                                     u"Service has no session data.");
      return false;
    }
    // The test and the set happen under one lock, so of two simultaneous callers only one gets
    // past. From then on the session refuses further sign-ins until an ending clears the flag.
    if (bBusy.load()) return false;
    SetFlags(false, true);
  }
  try {
    // Starting a thread can throw. The flag is already set by then, so the handler must clear it
    // through EndSignIn.
    StartWorker(this, [this, request]() { AuthenticateTask(this, request); });
  } catch (...) {
    EndSignIn(this, request, u"Authentication failure.", false);
    return false;
  }
  return true;
}

// Picks the cheapest way in: refresh an expired token, else try the saved one, else ask the
// receiver or open the browser. Handing over to another worker leaves the busy flag set, and that
// worker's scope is made before this one's ends.
void ROAuth2Session::AuthenticateTask(ROAuth2Session* session, ROAuth2SignInRequest request) {
  if (!RDevice::HasInternetConnection()) {
    EndSignIn(session, request, u"No internet access.", false);
    return;
  }
  if (!IsAliveSession(session)) return;
  // These are copied under the lock so that the service calls below can run without holding it.
  bool hasSaved = false;
  bool expired = false;
  bool noCredentials = false;
  std::u16string name;
  {
    RMutexLock lock(session->mtxCloud);
    auto& config = *session->pHttp->oauth2;
    noCredentials = config.client_key().empty() || config.client_secret().empty();
    name = session->sServiceName;
    // A token counts as saved only if it is both in memory and backed by a session file; expiry is
    // not looked at otherwise.
    hasSaved = !config.token().access_token().empty() &&
               RFile::FileExists(session->GetSessionFilePath());
    expired = hasSaved && session->IsTokenExpired(RTime::Now());
  }
  if (noCredentials) {
    // The text names the service it is about.
    EndSignIn(session, request, u"App key or secret is empty. Configure " + name + u" cloud.",
              false);
    return;
  }
  // If the refresh fails, its task clears the token and calls Authenticate again. `hasSaved` is
  // then false, so the second pass goes on to the sign-in instead of refreshing once more.
  if (expired) {
    StartWorker(session, [session, request]() { AuthenticateRefreshThread(session, request); });
    return;
  }
  if (hasSaved) {
    std::u16string reason;
    // A saved token that the service rejects is not reported: control falls through to a new
    // sign-in.
    if (session->TestService(reason)) {
      if (session->SetUpAppFolder(reason))
        RReceiverHooks::PostMessageStr(request.receiver, request.successId,
                                       u"Authentication successful. Using existing access token.");
      else
        RReceiverHooks::PostMessageStr(
            request.receiver, request.failureId,
            u"Refreshing token succeeded but creating the app folder failed: " + reason);
      // The succeeded flag is set whether or not the folder could be made; the receiver tells the
      // two apart by the message id.
      if (IsAliveSession(session)) session->SetFlags(true, false);
      return;
    }
  }
  // A nonzero id means the receiver wants to be asked before a browser opens. Busy is cleared
  // before that id is posted, because a receiver that answers by calling Authenticate would
  // otherwise be refused.
  if (request.signInNeededId != 0) {
    RReceiverHooks::PostMessageId(request.receiver, request.failureId);
    if (IsAliveSession(session)) session->SetFlags(false, false);
    RReceiverHooks::PostMessageId(request.receiver, request.signInNeededId);
    return;
  }
  StartWorker(session, [session, request]() { AuthorizeTask(session, request); });
}

namespace {

// The authorization-code grant of a typed code, sent without a redirect
// address when the service wants none (the library's own request always
// names one).
void RequestTokenByCode(web::http::oauth2::experimental::oauth2_config& config,
                        const std::string& code, RMutex& mtx) {
  using web::uri;
  // A typed code may hold characters with a meaning in a form body, so it is percent-encoded:
  // "4/x" is sent as "4%2Fx".
  std::string body = "grant_type=authorization_code&code=" + uri::encode_data_string(code);
  std::string key, secret, endpoint, redirect;
  bool basic = false;
  {
    // Settings are copied under the lock and the request runs outside it, so a slow service does
    // not block other users of the session.
    RMutexLock lock(mtx);
    key = config.client_key();
    secret = config.client_secret();
    endpoint = config.token_endpoint();
    redirect = config.redirect_uri();
    basic = config.http_basic_auth();
  }
  if (!redirect.empty()) body += "&redirect_uri=" + uri::encode_data_string(redirect);
  web::http::http_request request(web::http::methods::POST);
  // Key and secret are encoded before they are joined, so a colon inside the key is not taken for
  // the separator: key "a:b" gives "a%3Ab:" and then the secret.
  if (basic) {
    const std::string credentials = uri::encode_data_string(key) + ":" +
                                    uri::encode_data_string(secret);
    request.headers().add("Authorization",
                          "Basic " + utility::conversions::to_base64(std::vector<unsigned char>(
                                         credentials.begin(), credentials.end())));
  } else {
    body += "&client_id=" + uri::encode_data_string(key) +
            "&client_secret=" + uri::encode_data_string(secret);
  }
  request.set_body(body, "application/x-www-form-urlencoded");
  web::http::client::http_client client(endpoint);
  // Passing true parses the body as JSON whatever content type the service declares. Both waits
  // block this worker. A refusal is recognised by the missing access token, not by the status
  // code.
  const web::json::value answer =
      client.request(request).get().extract_json(true).get();
  if (!answer.has_string_field("access_token")) {
    throw web::http::oauth2::experimental::oauth2_exception("no access token");
  }
  web::http::oauth2::experimental::oauth2_token token;
  token.set_access_token(answer.at("access_token").as_string());
  if (answer.has_string_field("refresh_token"))
    token.set_refresh_token(answer.at("refresh_token").as_string());
  if (answer.has_string_field("token_type"))
    token.set_token_type(answer.at("token_type").as_string());
  if (answer.has_string_field("scope")) token.set_scope(answer.at("scope").as_string());
  // Only a JSON integer is accepted as a lifetime. Anything else, such as the string "3600", gives
  // -1, the library's value for an unknown expiry.
  if (answer.has_field("expires_in") && answer.at("expires_in").is_integer())
    token.set_expires_in(answer.at("expires_in").as_number().to_int64());
  else
    token.set_expires_in(-1);
  // The token is replaced only once the whole answer has been read, so a failed attempt leaves the
  // previous one in place.
  RMutexLock lock(mtx);
  config.set_token(std::move(token));
}

}  // namespace

// Each round of the outer loop builds an address, opens the browser and waits, either for the
// listener or for a code typed at the receiver. A restart begins a new round; leaving the loop
// means the configuration holds a token, which is then saved and tested.
void ROAuth2Session::AuthorizeTask(ROAuth2Session* session, ROAuth2SignInRequest request) {
  RInput* const receiver = request.receiver;
  RReceiverHooks::PostMessageId(receiver, request.startedId);
  bool codeEntry = false;
  {
    RMutexLock lock(session->mtxCloud);
    codeEntry = session->bUseAltRedirect.load() && !session->sAltRedirectUri.empty();
  }
  if (codeEntry) RReceiverHooks::PostMessageId(receiver, request.codeEntryId);
  // Taken once before the loop, so restarts do not extend the time limit.
  const int64_t started = RTime::Now();
  // A sign-in whose receiver is gone, or that waited past the limit, ends:
  // otherwise its busy flag would refuse every later sign-in.
  auto abandoned = [&]() {
    return !RReceiverHooks::IsRegistered(receiver) ||
           RTime::Now() - started >= kSignInLimitSeconds;
  };
  try {
    for (;;) {
      // Authorization address, with a new state each time.
      if (!IsAliveSession(session)) return;
      std::string address;
      std::u16string redirect;
      std::unique_ptr<ROAuth2CodeListener> listener;
      try {
        {
          RMutexLock lock(session->mtxCloud);
          auto& config = *session->pHttp->oauth2;
          // An alternative address of "-" stands for no redirect at all: the configuration gets an
          // empty one, which is then cut from the address and left out of the token request. It is
          // chosen anew each round because a restart can switch to code entry.
          redirect = codeEntry ? (session->sAltRedirectUri == u"-" ? u"" : session->sAltRedirectUri)
                               : session->sRedirectUri;
          config.set_redirect_uri(CloudHttp::ToLib(redirect));
          address = WithoutEmptyRedirect(config.build_authorization_uri(true));
        }
      } catch (const std::exception& e) {
        if (IsAliveSession(session)) EndSignIn(session, request, ExceptionText(e.what()), false);
        return;
      }
      // The listener is open before the browser is: a quick browser's
      // redirect would otherwise find no one there.
      if (!codeEntry) {
        // If making the listener throws, the outermost handler reports it and clears the busy
        // flag.
        RMutexLock lock(session->mtxCloud);
        listener = std::make_unique<ROAuth2CodeListener>(redirect, request.successPage,
                                                         *session->pHttp->oauth2);
      }
      try {
        Platform::OpenWithDesktop(address);
      } catch (const std::exception& e) {
        listener.reset();
        if (IsAliveSession(session)) EndSignIn(session, request, ExceptionText(e.what()), false);
        return;
      }
      bool restart = false;
      if (!codeEntry) {
        try {
          for (;;) {
            const auto outcome = listener->GetOutcome();
            // An outcome that is neither pending nor failed leaves the wait with `restart` still
            // false, which leads past the outer loop to the saving of the token.
            if (outcome != ROAuth2CodeListener::Outcome::kPending) {
              listener.reset();
              if (outcome == ROAuth2CodeListener::Outcome::kFailed) {
                EndSignIn(session, request, u"User closed or canceled authentication.", false);
                RDevice::BringToFront();
                return;
              }
              break;
            }
            if (RReceiverHooks::GetBoolValue(receiver, request.cancelQueryId) || abandoned() ||
                !IsAliveSession(session)) {
              listener.reset();
              EndSignIn(session, request, u"Authentication canceled.", false);
              return;
            }
            // A restart moves on to typed codes if an alternative address is configured, for
            // browsers whose redirect does not arrive here; otherwise the next round repeats the
            // listener way. Code entry, once chosen, stays on for the rest of this sign-in.
            if (RReceiverHooks::GetBoolValue(receiver, request.restartQueryId)) {
              listener.reset();
              RMutexLock lock(session->mtxCloud);
              if (!session->sAltRedirectUri.empty()) {
                RReceiverHooks::PostMessageId(receiver, request.codeEntryId);
                codeEntry = true;
              }
              restart = true;
              break;
            }
            RDevice::Sleep(kPollMs);
          }
        } catch (const std::exception& e) {
          RReceiverHooks::PostMessageStr(receiver, request.failureId, ExceptionText(e.what()));
          RDevice::BringToFront();
          listener.reset();
          if (!IsAliveSession(session)) return;
          session->SetFlags(false, false);
          restart = true;
        }
        if (restart) continue;
      } else {
        for (;;) {
          if (RReceiverHooks::GetBoolValue(receiver, request.cancelQueryId) || abandoned() ||
              !IsAliveSession(session)) {
            EndSignIn(session, request, u"Authentication canceled.", false);
            return;
          }
          if (RReceiverHooks::GetBoolValue(receiver, request.restartQueryId)) {
            RReceiverHooks::PostMessageId(receiver, request.codeEntryId);
            restart = true;
            break;
          }
          // The same id is asked twice: as a bool for whether a code is ready, then as a string
          // for the code itself.
          if (RReceiverHooks::GetBoolValue(receiver, request.codeQueryId)) {
            const std::u16string code = RReceiverHooks::GetWStringValue(receiver, request.codeQueryId);
            // Failures are caught inside the wait, so a mistyped code costs one attempt and not
            // the whole sign-in. Success leaves by the break, so the code entry message below goes
            // out only after a failed attempt.
            try {
              RequestTokenByCode(*session->pHttp->oauth2, RStringUtils::ToUTF8(code),
                                 session->mtxCloud);
              bool empty = false;
              {
                RMutexLock lock(session->mtxCloud);
                empty = session->pHttp->oauth2->token().access_token().empty();
              }
              if (!empty) break;
              RReceiverHooks::QueueActionBarMessage(
                  RLang::GetInstance().Translate(u"Authorization request failed. Try Again."), 0);
            } catch (const std::exception& e) {
              const std::string what = e.what() ? e.what() : "";
              RReceiverHooks::QueueAlert(
                  RLang::GetInstance().Translate(u"Authorization request failed:") +
                  (what.empty() ? u"Unknown exception" : RStringUtils::ToUTF16(what)));
            }
            RReceiverHooks::PostMessageId(receiver, request.codeEntryId);
          }
          RDevice::Sleep(kPollMs);
        }
        if (restart) continue;
      }
      break;
    }
    // A token came.
    if (!IsAliveSession(session)) return;
    {
      RMutexLock lock(session->mtxCloud);
      // The client configuration keeps its own copy of the OAuth settings, so the new token must
      // be copied in before TestService and later requests can use it.
      session->pHttp->config.set_oauth2(*session->pHttp->oauth2);
    }
    // Saving comes before testing, so a token that fails the test is still on disk for the next
    // sign-in to try.
    if (!session->SaveSession()) {
      RReceiverHooks::PostMessageStr(receiver, request.failureId,
                                     u"Failed to save authentication session info.");
      RDevice::BringToFront();
      if (IsAliveSession(session)) session->SetFlags(false, false);
      return;
    }
    std::u16string reason;
    if (!session->TestService(reason)) {
      RReceiverHooks::PostMessageStr(
          receiver, request.failureId,
          u"Authentication succeeded but testing of cloud service failed: " + reason);
      RDevice::BringToFront();
      if (IsAliveSession(session)) session->SetFlags(true, false);
      return;
    }
    if (!session->SetUpAppFolder(reason))
      RReceiverHooks::PostMessageStr(
          receiver, request.failureId,
          u"Authentication succeeded but creating the app folder failed: " + reason);
    else
      RReceiverHooks::PostMessageStr(receiver, request.successId,
                                     u"Authentication successful. New access token.");
    RDevice::BringToFront();
    if (IsAliveSession(session)) session->SetFlags(true, false);
  } catch (const std::exception& e) {
    RReceiverHooks::PostMessageStr(receiver, request.failureId, ExceptionText(e.what()));
    RDevice::BringToFront();
    if (IsAliveSession(session)) session->SetFlags(false, false);
  } catch (...) {
    RReceiverHooks::PostMessageStr(receiver, request.failureId, ExceptionText(nullptr));
    RDevice::BringToFront();
    if (IsAliveSession(session)) session->SetFlags(false, false);
  }
}
