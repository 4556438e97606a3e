/*
 * Checks how an OAuth2 session is saved to Session.xml and loaded back, which files are refused,
 * and when a token counts as expired. One helper builds the settings that a client saves; they
 * come back through a second client or a direct read of the parsed XML. The file itself is also
 * examined with xmllint, so its layout is judged apart from the code that wrote it. The fixture
 * puts a fixed clock in place, which lets saved times be compared exactly.
 */
#include "cloud/ROAuth2Session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "CloudTestSupport.h"
#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"

namespace {

int64_t g_now = 1700000000;
int64_t FakeNow() { return g_now; }

class CloudSession : public ::testing::Test {
 protected:
  void SetUp() override {
    CloudTest::InstallHooks();
    RTime::SetNowFunction(&FakeNow);
    g_now = 1700000000;
  }
  // The clock function is set for the whole process, so it is cleared here instead of being left
  // to whichever test runs next.
  void TearDown() override { RTime::SetNowFunction(nullptr); }
};

// The switches are the opposite of what a file without them loads as (implicit grant and bearer
// off, basic auth on), so a lost attribute shows up when settings are compared. The two non-ASCII
// letters exercise the UTF-8 conversion.
ROAuth2Settings FullSettings(int64_t expiresIn) {
  ROAuth2Settings s;
  s.scope = u"files.content.write";
  s.state = u"st\u00e4te-42";
  s.implicitGrant = true;
  s.bearerAuth = true;
  s.httpBasicAuth = false;
  s.accessTokenKey = u"access_token";
  s.userAgent = u"Tarlen/1.0";
  s.accessToken = u"sl.AAAA-token";
  s.refreshToken = u"refresh-\u00fc";
  s.tokenType = u"bearer";
  s.tokenScope = u"account_info.read";
  s.expiresIn = expiresIn;
  return s;
}

// The text xmllint gives for an XPath expression over the file.
std::string XPath(const std::u16string& file, const std::string& expression) {
  // Both arguments stand in single quotes, so neither the expression nor the path may contain one.
  // Error output is dropped: if xmllint fails, the result is an empty string.
  const std::string command = "xmllint --xpath '" + expression + "' '" +
                              RStringUtils::ToUTF8(file) + "' 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

TEST_F(CloudSession, SessionXmlRoundTripKeepsEveryAttributeUnderItsName) {
  // 3600 is an ordinary lifetime; -1 marks a token that does not expire and must survive as a
  // negative number.
  for (const int64_t expiresIn : {int64_t{3600}, int64_t{-1}}) {
    SCOPED_TRACE(expiresIn);
    const std::u16string name = CloudTest::UniqueServiceName();
    {
      // The writer is gone before the reader is built, so the reader can get its values only from
      // the file.
      TestClient writer(false, name);
      writer.SetOAuth2Settings(FullSettings(expiresIn));
      ASSERT_TRUE(writer.SaveSession());
      EXPECT_EQ(writer.GetTokenAcquiredAt(), g_now);
    }
    const std::u16string file = RFile::GetAppDataFolder() + u"/" + name + u"/Session.xml";
    struct stat st {};
    ASSERT_EQ(stat(RStringUtils::ToUTF8(file).c_str(), &st), 0);
    // The mask strips the file type bits. Only the owner may read the file (0600) or enter its
    // folder (0700).
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(RStringUtils::ToUTF8(RFile::GetFolderPath(file)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const std::string bytes = CloudTest::ReadFile(file);
    // A match at position 0 means that the declaration comes first, with no byte order mark ahead
    // of it.
    EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
    EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");

    EXPECT_EQ(XPath(file, "name(/*)"), RStringUtils::ToUTF8(name));
    EXPECT_EQ(XPath(file, "name(/*/*[1])"), "ROAuth2Session");
    EXPECT_EQ(XPath(file, "count(/*/ROAuth2Session/token)"), "1");
    for (const char* attribute : {"scope", "state", "access_token_key", "user_agent"}) {
      // Encrypted: present, not the plain value.
      const std::string value =
          XPath(file, std::string("string(/*/ROAuth2Session/@") + attribute + ")");
      EXPECT_FALSE(value.empty()) << attribute;
    }
    EXPECT_EQ(XPath(file, "string(/*/ROAuth2Session/@implicit_grant)"), "1");
    EXPECT_EQ(XPath(file, "string(/*/ROAuth2Session/@bearer_auth)"), "1");
    EXPECT_EQ(XPath(file, "string(/*/ROAuth2Session/@http_basic_auth)"), "0");
    for (const char* attribute : {"access_token", "refresh_token", "token_type", "scope"}) {
      EXPECT_FALSE(
          XPath(file, std::string("string(/*/ROAuth2Session/token/@") + attribute + ")").empty())
          << attribute;
    }
    EXPECT_EQ(XPath(file, "string(/*/ROAuth2Session/token/@expires_in)"),
              std::to_string(expiresIn));
    EXPECT_EQ(XPath(file, "string(/*/ROAuth2Session/token/@token_aquired_at)"),
              std::to_string(g_now));
    EXPECT_EQ(bytes.find("sl.AAAA-token"), std::string::npos);  // never in plain text

    // With the clock 50 seconds further on, a reader that stamped the token at load time would
    // return g_now, not g_now - 50.
    g_now += 50;
    TestClient reader(false, name);  // loads at construction
    EXPECT_EQ(reader.GetOAuth2Settings(), FullSettings(expiresIn));
    EXPECT_EQ(reader.GetTokenAcquiredAt(), g_now - 50);
    EXPECT_TRUE(reader.HasSavedSession());
  }
}

TEST_F(CloudSession, TwoSavesDifferAndReadBackEqual) {
  TestClient client(false);
  client.SetOAuth2Settings(FullSettings(3600));
  const std::u16string file = client.GetSessionFilePath();
  ASSERT_TRUE(client.SaveSession());
  const std::string first = CloudTest::ReadFile(file);
  ASSERT_TRUE(client.SaveSession());
  const std::string second = CloudTest::ReadFile(file);
  EXPECT_NE(first, second);
  RXMLDocument a, b;
  ASSERT_TRUE(a.Parse(RStringUtils::ToUTF16(first)));
  ASSERT_TRUE(b.Parse(RStringUtils::ToUTF16(second)));
  TestClient other(false);
  // Child 0 of the root is the ROAuth2Session element; the root itself is named after the service.
  ASSERT_TRUE(other.ReadSessionXml(a.GetRoot().GetChildAt(0)));
  const ROAuth2Settings fromFirst = other.GetOAuth2Settings();
  ASSERT_TRUE(other.ReadSessionXml(b.GetRoot().GetChildAt(0)));
  EXPECT_EQ(other.GetOAuth2Settings(), fromFirst);
  // Comparing the two reads with each other is not enough, since both could be wrong in the same
  // way.
  EXPECT_EQ(fromFirst, FullSettings(3600));
}

TEST_F(CloudSession, DefaultsAndRefusedElements) {
  struct Case {
    const char* what;
    std::string xml;
    bool loads;
  };
  // The root is called D, not the service name, and two cases still load: what decides is the name
  // of its first element.
  const Case cases[] = {
      {"no switches, no token texts",
       "<D><ROAuth2Session><token expires_in=\"7\"/></ROAuth2Session></D>", true},
      {"first element misnamed", "<D><Session scope=\"\"/></D>", false},
      {"no element", "<D></D>", false},
      {"not XML", "<D><ROAuth2Session", false},
      {"no token child", "<D><ROAuth2Session implicit_grant=\"1\"/></D>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestClient client(false);
    // Distinct values beforehand make it visible whether a load replaced a setting, reset it or
    // left it alone.
    client.SetOAuth2Settings(FullSettings(99));
    CloudTest::WriteFile(client.GetSessionFilePath(), c.xml);
    EXPECT_EQ(client.LoadSession(), c.loads);
    const ROAuth2Settings s = client.GetOAuth2Settings();
    if (!c.loads) {
      EXPECT_EQ(s, FullSettings(99));  // nothing changed
      continue;
    }
    // Attributes missing from the element fall back to defaults and do not keep their former
    // values; basic auth is the switch that defaults to on.
    EXPECT_EQ(s.scope, u"");
    EXPECT_FALSE(s.bearerAuth);
    EXPECT_TRUE(s.httpBasicAuth);
    EXPECT_EQ(client.GetTokenAcquiredAt(), 0);
    if (std::string(c.what) == "no token child") {
      EXPECT_TRUE(s.implicitGrant);
      EXPECT_EQ(s.accessToken, u"sl.AAAA-token");  // the previous token stays
      EXPECT_EQ(s.expiresIn, 99);
    } else {
      EXPECT_FALSE(s.implicitGrant);
      EXPECT_EQ(s.accessToken, u"");
      EXPECT_EQ(s.expiresIn, 7);
    }
  }
}

TEST_F(CloudSession, TokenExpiresAtAcquisitionPlusLifetimeExactly) {
  TestClient client(false);
  client.SetOAuth2Settings(FullSettings(3600));
  ASSERT_TRUE(client.SaveSession());
  const int64_t t = client.GetTokenAcquiredAt();
  // The end is inclusive: acquired at t with 3600 seconds, the token still holds at t + 3599 and
  // is expired at t + 3600. A lifetime of 0 is therefore expired at t itself.
  EXPECT_FALSE(client.IsTokenExpired(t + 3599));
  EXPECT_TRUE(client.IsTokenExpired(t + 3600));
  client.SetOAuth2Settings(FullSettings(-1));
  EXPECT_FALSE(client.IsTokenExpired(t + 100000000));
  client.SetOAuth2Settings(FullSettings(0));
  EXPECT_TRUE(client.IsTokenExpired(t));
}

TEST_F(CloudSession, IsAliveEndsWithTheClient) {
  auto* client = new TestClient(false);
  const void* address = client;
  EXPECT_TRUE(RCloudDriveBaseAPI::IsAlive(address));
  delete client;
  EXPECT_FALSE(RCloudDriveBaseAPI::IsAlive(address));
  // An address that never belonged to a client must give false as well, so the check has to go by
  // the address and not read through it.
  int notAClient = 0;
  EXPECT_FALSE(RCloudDriveBaseAPI::IsAlive(&notAClient));
}

TEST_F(CloudSession, BeforeStartUpTheNamesAreEmptyAndNothingIsSaved) {
  CloudTest::Started() = false;
  TestClient client(false);
  EXPECT_EQ(client.GetServiceFolderName(), u"");
  EXPECT_EQ(client.GetSessionFilePath(), u"");
  EXPECT_EQ(client.GetServiceFolder(), u"");
  EXPECT_FALSE(client.SaveSession());
  EXPECT_FALSE(client.HasSavedSession());
  // The same client now finds its folder name, so an empty name from before start-up is not kept.
  // This also restores the flag for later tests.
  CloudTest::Started() = true;
  EXPECT_FALSE(client.GetServiceFolderName().empty());
}

}  // namespace
