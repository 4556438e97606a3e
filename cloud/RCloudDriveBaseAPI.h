#pragma once
// RCloudDriveBaseAPI: a cloud drive's client as the home screen asks about
// it: whether a sign-in was saved, whether it is signed in, whether a
// sign-in runs. Kept to those questions until the cloud drives arrive; the
// base answers false to all three. Any thread may ask; nothing fails.
class RCloudDriveBaseAPI {
 public:
  RCloudDriveBaseAPI() = default;
  virtual ~RCloudDriveBaseAPI();
  RCloudDriveBaseAPI(const RCloudDriveBaseAPI&) = delete;
  RCloudDriveBaseAPI& operator=(const RCloudDriveBaseAPI&) = delete;

  // The service's saved sign-in file exists.
  virtual bool HasSavedSession() const { return false; }
  // Signed in: the saved sign-in is set up and no sign-in runs.
  virtual bool IsSignedIn() const { return false; }
  // A sign-in runs.
  virtual bool IsAuthenticating() const { return false; }
};
