/*
 * Gives each service operation the smallest body that lets an object be built, so the code that
 * really runs is that of RCloudDriveBaseAPI. Operations with a bool result answer false at once
 * and leave their string arguments as they were. The asynchronous ones return without touching the
 * receiver or the numbers passed with it. Both constructors only hand their values to the base,
 * and the class has no state of its own.
 */
#pragma once
// A cloud drive client without a service: every service operation is a
// stub that does nothing (asynchronous ones post nothing), so that the
// benchmarks and the tests can run the base's maps, mirror and sender on
// their own. Release deletes it once no worker uses it. Header only.
#include <string>

#include "cloud/RCloudDriveBaseAPI.h"

class CloudStubService : public RCloudDriveBaseAPI {
 public:
  // The endpoints and the redirect address all name the local machine, so a request built from
  // them does not go out to the network.
  explicit CloudStubService(const std::u16string& serviceName)
      : RCloudDriveBaseAPI(serviceName, u"key", u"secret", u"http://127.0.0.1:9/authorize",
                           u"http://127.0.0.1:9/token", u"http://127.0.0.1:8889/", u"-", false) {}
  // With the key, endpoints and redirect addresses of a test.
  CloudStubService(const std::u16string& serviceName, const std::u16string& key,
                   const std::u16string& secret, const std::u16string& authEndpoint,
                   const std::u16string& tokenEndpoint, const std::u16string& redirectUri,
                   bool useAltRedirect)
      : RCloudDriveBaseAPI(serviceName, key, secret, authEndpoint, tokenEndpoint, redirectUri,
                           u"-", useAltRedirect) {}

  // The object is deleted through here, so it has to be made with new, and the caller must not use
  // it after this call.
  void ReleaseWhenIdle() override { DeleteWhenIdle(); }
  bool SetUpAppFolder(std::u16string&) override { return false; }
  bool TestService(std::u16string&) override { return false; }
  int32_t GetServiceType() const override { return 4; }
  // Read with strftime's codes, seven minutes and one second past 3 pm ends in T15:07:01Z. The Z
  // is plain text, not a conversion, so the time formatted must already be UTC, and fractions of a
  // second have no place.
  std::u16string GetCloudTimeFormat() const override { return u"%Y-%m-%dT%H:%M:%SZ"; }
  // The receiver is ignored here, so a null one does no harm. Code that waits for an answer would
  // get none from this call.
  void QueryStorageAsync(int32_t, int32_t, RInput*) override {}
  void QueryAccountAsync(int32_t, int32_t, RInput*) override {}
  bool SetFileRecord(const std::u16string&, std::u16string&, int32_t) override { return false; }
  void DownloadAsync(const std::u16string&, int32_t, int32_t, int32_t, RInput*) override {}
  void DownloadIntoPlaceAsync(const std::u16string&, int32_t, int32_t, int32_t,
                              RInput*) override {}
  void UploadAsync(const std::u16string&, int32_t, int32_t, int32_t, int32_t, RInput*) override {}
  void UploadResumable(const std::u16string&, int32_t, int32_t, int32_t, int32_t,
                       RInput*) override {}
  // The second string is not written, so check the result before reading it.
  bool CopyToUploadingFolder(const std::u16string&, std::u16string&) override { return false; }
  void CopyAsync(const std::u16string&, const std::u16string&, int32_t, int32_t,
                 RInput*) override {}
  void CopyFolderAsync(const std::u16string&, const std::u16string&, int32_t, int32_t,
                       RInput*) override {}
  void CreateFolderAsync(const std::u16string&, int32_t, int32_t, RInput*) override {}
  bool CreateFolder(const std::u16string&, std::u16string&) override { return false; }
  void MoveAsync(const std::u16string&, const std::u16string&, int32_t, int32_t,
                 RInput*) override {}
  void MoveFolderAsync(const std::u16string&, const std::u16string&, int32_t, int32_t,
                       RInput*) override {}
  void RenameAsync(const std::u16string&, const std::u16string&, int32_t, int32_t,
                   RInput*) override {}
  void RenameFolderAsync(const std::u16string&, const std::u16string&, int32_t, int32_t,
                         RInput*) override {}
  bool Delete(const std::u16string&, std::u16string&) override { return false; }
  void DeleteAsync(const std::u16string&, int32_t, int32_t, RInput*) override {}
  bool DeleteFolder(const std::u16string&, std::u16string&) override { return false; }
  void DeleteFolderAsync(const std::u16string&, int32_t, int32_t, RInput*) override {}
  // The base's maps are not touched, so entries that a test put there are still there after a
  // poll.
  bool MapAndPollChanges(const std::u16string&, bool, bool, std::u16string&, bool) override {
    return false;
  }
  bool CompareCloudAndLocalTimes(std::u16string&) override { return false; }
  void DiscardPendingUpload(const std::u16string&) override {}
};
