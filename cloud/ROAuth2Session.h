#pragma once
// ROAuth2Session: the OAuth 2.0 side of one cloud drive client (the root of
// RCloudDriveBaseAPI): the service's client key and endpoints, the OAuth 2.0
// configuration with the current token, the HTTP client configuration that
// every request of the client uses, the sign-in flags and the saved session
// "Session.xml" in the service folder.
//
// Threads: any thread. Every field is guarded by the recursive lock
// "ROAuth2Session::mtxCloud", which is never held across a request or a
// wait; the flags are atomic so that workers may read them without it. A
// process-wide registry ("ROAuth2Session::mtxSessions", taken alone) knows
// every live session, so that a worker can ask IsAlive before it touches
// its client. Failures are false results; a missing or damaged
// Session.xml leaves the session without a token.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/RMutex.h"

class RInput;
class RXMLTag;
struct ROAuth2SessionHttp;

// What a sign-in reports to and asks of its receiver: message ids posted
// (success, failure, started, sign-in needed, code entry) and value ids
// asked (cancel, restart, code). A sign-in-needed id of 0 means the
// browser may be opened; otherwise the sign-in only says that one is due.
struct ROAuth2SignInRequest {
  int32_t successId = 0;
  int32_t failureId = 0;
  int32_t cancelQueryId = 0;
  int32_t restartQueryId = 0;
  int32_t startedId = 0;
  int32_t signInNeededId = 0;
  int32_t codeQueryId = 0;
  int32_t codeEntryId = 0;
  RInput* receiver = nullptr;
  // The page the browser is sent on to after the redirect ("": "OK.").
  std::u16string successPage;
  std::u16string text2;
};

// The parts of the OAuth 2.0 configuration that Session.xml keeps, as
// plain values (the library's types stay inside cloud/'s sources).
struct ROAuth2Settings {
  std::u16string scope;
  std::u16string state;
  bool implicitGrant = false;
  bool bearerAuth = false;
  bool httpBasicAuth = true;
  std::u16string accessTokenKey;
  std::u16string userAgent;
  std::u16string accessToken;
  std::u16string refreshToken;
  std::u16string tokenType;
  std::u16string tokenScope;
  // Seconds; -1 undefined.
  int64_t expiresIn = 0;
  bool operator==(const ROAuth2Settings&) const = default;
};

class ROAuth2Session {
 public:
  ROAuth2Session(const std::u16string& serviceName, const std::u16string& clientKey,
                 const std::u16string& clientSecret, const std::u16string& authEndpoint,
                 const std::u16string& tokenEndpoint, const std::u16string& redirectUri,
                 const std::u16string& altRedirectUri, bool useAltRedirect);
  virtual ~ROAuth2Session();
  ROAuth2Session(const ROAuth2Session&) = delete;
  ROAuth2Session& operator=(const ROAuth2Session&) = delete;

  // Deletes the client once no thread uses it (services).
  virtual void ReleaseWhenIdle() = 0;
  // Finds or creates the application folder on the drive (services).
  virtual bool SetUpAppFolder(std::u16string& errorText) = 0;
  // One cheap authorised request (services).
  virtual bool TestService(std::u16string& errorText) = 0;
  // Signs in on a worker thread: the saved token when the service accepts
  // it, a refresh when it has expired, else the browser authorization with
  // a loopback listener or a typed code. Every outcome is posted to the
  // request's receiver; returns at once, false when no worker was started
  // (a sign-in or refresh already runs: nothing is posted then).
  virtual bool Authenticate(const ROAuth2SignInRequest& request);
  // The synchronous token refresh (a request's 401): true when a usable
  // token is in place afterwards, with the outcome text. Waits for a
  // running sign-in or refresh (bounded) and takes its result.
  virtual bool RefreshToken(std::u16string& errorText);

  // How long a sign-in may wait for the user (seconds of RTime::Now).
  static constexpr int64_t kSignInLimitSeconds = 15 * 60;

  // Whether the pointer is a live session (the registry lock only).
  static bool IsAliveSession(const void* session);

  // <data folder>/<service name>/Session.xml; "" before start-up.
  std::u16string GetSessionFilePath() const;
  // The service name; "" before start-up (and for a session without one).
  std::u16string GetServiceFolderName() const;
  // Reads Session.xml into the session (the constructor does).
  bool LoadSession();
  // Fills the session from one "ROAuth2Session" element.
  bool ReadSessionXml(const RXMLTag* element);
  // The "ROAuth2Session" element of the session; stamps the acquisition time.
  std::unique_ptr<RXMLTag> WriteSessionXml();
  // Writes Session.xml (0600, its folder 0700): the file keeps its
  // protection keys beside the ciphertexts.
  bool SaveSession();
  // Redirects are answered to the caller instead of followed.
  void DisableRedirects();

  ROAuth2Settings GetOAuth2Settings() const;
  // Replaces the saved parts of the configuration (sign-in and refresh).
  void SetOAuth2Settings(const ROAuth2Settings& settings);
  int64_t GetTokenAcquiredAt() const;
  // expires_in >= 0 and acquisition + expires_in <= now.
  bool IsTokenExpired(int64_t now) const;

 protected:
  // The sign-in and refresh workers (detached threads and the HTTP
  // library's continuations); each holds a scope for the session.
  static void AuthenticateTask(ROAuth2Session* session, ROAuth2SignInRequest request);
  static void AuthorizeTask(ROAuth2Session* session, ROAuth2SignInRequest request);
  static void AuthenticateRefreshThread(ROAuth2Session* session, ROAuth2SignInRequest request);
  // Ends the sign-in after a refresh answer (`failed`: the request threw).
  static void AuthenticateRefreshTask(ROAuth2Session* session, const ROAuth2SignInRequest& request,
                                      bool failed);
  // Settles a refresh answer into `errorText` and the flags; may throw
  // (the caller then tries again).
  static void RefreshTokenTask(ROAuth2Session* session, std::u16string& errorText, bool failed);
  // Makes the refreshed token the one in use (session lock).
  void InstallRefreshedToken();
  // Clears the configuration's token (the client configuration keeps its copy).
  void ClearToken();
  // Posts `text` with the failure id and clears the flags.
  static void EndSignIn(ROAuth2Session* session, const ROAuth2SignInRequest& request,
                        const std::u16string& text, bool result);
  void SetFlags(bool result, bool busy);

  mutable RMutex mtxCloud{"ROAuth2Session::mtxCloud"};
  std::u16string sServiceName;
  std::u16string sRedirectUri;
  std::atomic<bool> bBusy{false};
  std::atomic<bool> bSucceeded{false};
  std::u16string sAltRedirectUri;
  std::atomic<bool> bUseAltRedirect{false};
  // Shared with the request hooks, which may run on the HTTP library's
  // threads after their request returned.
  std::shared_ptr<std::atomic<bool>> pReleaseRequested;
  std::unique_ptr<ROAuth2SessionHttp> pHttp;
  int64_t iTokenAcquiredAt = 0;
};
