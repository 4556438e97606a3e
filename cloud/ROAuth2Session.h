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
  // The browser sign-in; until it is built, it posts the failure id with
  // "Authentication failure.". False when nothing was started.
  virtual bool Authenticate(int32_t successId, int32_t failureId, RInput* receiver,
                            const std::u16string& text1, const std::u16string& text2);
  // The synchronous token refresh; until it is built, false with
  // "Update token failed.".
  virtual bool RefreshToken(std::u16string& errorText);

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
