#pragma once
// FakeDropbox, FakeGoogleDrive and a fake OAuth provider on 127.0.0.1 with
// both drives' clients, the internet probe and the token endpoint pointed
// at them, and real clients of either drive made signed in against them.
// Point() in a fixture's SetUp, Release() in its TearDown once nothing
// lent a client any more; the drives' data folders are cleared at both.
#include <string>
#include <vector>

#include "cloud/RDropBoxAPI.h"
#include "cloud/RGoogleDriveAPI.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RStringUtils.h"
#include "support/FakeDropbox.h"
#include "support/FakeGoogleDrive.h"
#include "support/FakeOAuthProvider.h"
#include "support/TestEnv.h"

enum class Drive { kDropBox, kGoogleDrive };

class CloudFakeDrives {
 public:
  void Point() {
    RDevice::SetInternetProbeUrl(dropbox.server.BaseUrl() + "/");
    RDropBoxAPI::SetEndpoints(U16(dropbox.ApiBase()), U16(dropbox.ContentBase()),
                              U16(provider.AuthorizeUrl()), U16(provider.TokenUrl()));
    RGoogleDriveAPI::SetEndpoints(U16(google.BaseUrl()), U16(provider.AuthorizeUrl()),
                                  U16(provider.TokenUrl()));
    ClearFolders();
  }
  void Release() {
    dropbox.server.ReleaseHeld();
    google.server.ReleaseHeld();
    for (RCloudDriveBaseAPI* client : clients) {
      client->ReleaseWhenIdle();
      EXPECT_TRUE(TestEnv::WaitUntil([&]() { return !RCloudDriveBaseAPI::IsAlive(client); }));
    }
    clients.clear();
    RDevice::SetInternetProbeUrl("");
    ClearFolders();
  }

  // A client of the drive; with `session` its Session.xml is saved, with
  // `signedIn` also its app folder found on the fake.
  RCloudDriveBaseAPI* Client(Drive drive, bool session = true, bool signedIn = true) {
    RCloudDriveBaseAPI* client = nullptr;
    if (drive == Drive::kDropBox) {
      RFile::CreateFolderTree(RFile::GetAppDataFolder() + u"/DropBox/Tarlen");
      if (signedIn && dropbox.appFolderId.empty()) dropbox.AddAppFolder();
      client = new RDropBoxAPI();
    } else {
      if (signedIn && googleAppFolder.empty())
        googleAppFolder = google.AddFolder("Tarlen", "root", "app");
      client = new RGoogleDriveAPI();
    }
    clients.push_back(client);
    ROAuth2Settings settings = client->GetOAuth2Settings();
    settings.bearerAuth = true;
    settings.accessToken = u"access";
    settings.refreshToken = u"refresh";
    client->SetOAuth2Settings(settings);
    if (signedIn) {
      std::u16string error;
      EXPECT_TRUE(client->SetUpAppFolder(error)) << RStringUtils::ToUTF8(error);
    }
    if (session) {
      EXPECT_TRUE(client->SaveSession());
    }
    EXPECT_EQ(client->HasSavedSession(), session);
    EXPECT_EQ(client->IsSignedIn(), session && signedIn);
    return client;
  }

  FakeDropbox dropbox;
  FakeGoogleDrive google;
  FakeOAuthProvider provider;
  std::vector<RCloudDriveBaseAPI*> clients;
  // The Google app folder's id once made.
  std::string googleAppFolder;

 private:
  static std::u16string U16(const std::string& text) { return RStringUtils::ToUTF16(text); }
  static void ClearFolders() {
    for (const char16_t* folder : {u"/DropBox", u"/GoogleDrive"})
      RFile::DeleteFolder(RFile::GetAppDataFolder() + folder);
  }
};
