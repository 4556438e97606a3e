// Session.xml: reading and writing the saved OAuth 2.0 session.
#include <sys/stat.h>

#include "cloud/CloudHttp.h"
#include "cloud/ROAuth2Session.h"
#include "foundation/RFile.h"
#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"

namespace {
constexpr char16_t kElement[] = u"ROAuth2Session";
constexpr char16_t kToken[] = u"token";
}  // namespace

bool ROAuth2Session::LoadSession() {
  RMutexLock lock(mtxCloud);
  const std::u16string path = GetSessionFilePath();
  if (!RFile::FileExists(path)) return false;
  RXMLDocument document;  // LoadFile makes its own tries
  // A file that parses but has no element under its root counts as not loaded, which also keeps
  // GetChildAt(0) within range. Only that first child is read, matching the single one SaveSession
  // writes.
  if (!document.LoadFile(path) || document.GetRoot().GetChildCount() == 0) return false;
  return ReadSessionXml(document.GetRoot().GetChildAt(0));
}

// Every check comes before the first setter, so a refused element leaves the session as it was.
// Missing attributes fall back to the defaults given here, which for the three flags equal those
// of ROAuth2Settings.
bool ROAuth2Session::ReadSessionXml(const RXMLTag* element) {
  RMutexLock lock(mtxCloud);
  if (!element || element->GetName() != kElement || !pHttp->oauth2) return false;
  auto& c = *pHttp->oauth2;
  using CloudHttp::ToLib;
  c.set_scope(ToLib(element->GetAttributeDecrypted(u"scope", u"")));
  c.set_state(ToLib(element->GetAttributeDecrypted(u"state", u"")));
  const RXMLTag* token = element->FindChild(kToken);
  if (token) {
    web::http::oauth2::experimental::oauth2_token t;
    t.set_access_token(ToLib(token->GetAttributeDecrypted(u"access_token", u"")));
    t.set_refresh_token(ToLib(token->GetAttributeDecrypted(u"refresh_token", u"")));
    t.set_token_type(ToLib(token->GetAttributeDecrypted(u"token_type", u"")));
    t.set_scope(ToLib(token->GetAttributeDecrypted(u"scope", u"")));
    t.set_expires_in(token->GetAttributeInt64(u"expires_in", 0));
    c.set_token(std::move(t));
  }
  c.set_implicit_grant(element->GetAttributeBool(u"implicit_grant", false));
  c.set_bearer_auth(element->GetAttributeBool(u"bearer_auth", false));
  c.set_http_basic_auth(element->GetAttributeBool(u"http_basic_auth", true));
  c.set_access_token_key(ToLib(element->GetAttributeDecrypted(u"access_token_key", u"")));
  c.set_user_agent(ToLib(element->GetAttributeDecrypted(u"user_agent", u"")));
  // The attribute's spelling is part of the file format and must match WriteSessionXml. Under
  // another name it would read as 0, and a token with a lifetime of 3600 would then look expired
  // at once.
  iTokenAcquiredAt = token ? token->GetAttributeInt64(u"token_aquired_at", 0) : 0;
  // Requests use the client configuration's own copy, so the loaded token takes effect only
  // through this call.
  pHttp->config.set_oauth2(c);
  return true;
}

std::unique_ptr<RXMLTag> ROAuth2Session::WriteSessionXml() {
  RMutexLock lock(mtxCloud);
  auto element = std::make_unique<RXMLTag>();
  if (!pHttp->oauth2) return element;
  auto& c = *pHttp->oauth2;
  using CloudHttp::FromLib;
  element->SetName(kElement);
  element->SetAttributeEncrypted(u"scope", FromLib(c.scope()));
  element->SetAttributeEncrypted(u"state", FromLib(c.state()));
  RXMLTag* token = element->AddNewChild(kToken);
  const auto& t = c.token();
  token->SetAttributeEncrypted(u"access_token", FromLib(t.access_token()));
  token->SetAttributeEncrypted(u"refresh_token", FromLib(t.refresh_token()));
  token->SetAttributeEncrypted(u"token_type", FromLib(t.token_type()));
  token->SetAttributeEncrypted(u"scope", FromLib(t.scope()));
  token->SetAttributeInt64(u"expires_in", t.expires_in());
  element->SetAttributeBool(u"implicit_grant", c.implicit_grant());
  element->SetAttributeBool(u"bearer_auth", c.bearer_auth());
  element->SetAttributeBool(u"http_basic_auth", c.http_basic_auth());
  element->SetAttributeEncrypted(u"access_token_key", FromLib(c.access_token_key()));
  element->SetAttributeEncrypted(u"user_agent", FromLib(c.user_agent()));
  // Building the element also changes the session: the member and the attribute get the same time,
  // so the running session and a later reload agree on expiry. Each save restarts the count; a
  // lifetime of 3600 written at 10000 ends at 13600.
  iTokenAcquiredAt = RTime::Now();
  token->SetAttributeInt64(u"token_aquired_at", iTokenAcquiredAt);
  return element;
}

bool ROAuth2Session::SaveSession() {
  // Held until the file is written, so the fields cannot change between building the document and
  // storing it, and two saves of one session cannot overlap.
  RMutexLock lock(mtxCloud);
  const std::u16string path = GetSessionFilePath();
  // Returns before WriteSessionXml runs, so a session without a path keeps its old acquisition
  // time.
  if (path.empty()) return false;
  RXMLDocument document;
  document.GetRoot().SetName(sServiceName);
  // release() gives up ownership to the document's tree, so the element must not be deleted here.
  document.GetRoot().AddChild(WriteSessionXml().release());
  const std::u16string folder = RFile::GetFolderPath(path);
  if (!RFile::IsFolder(folder) && !RFile::CreateFolderTree(folder)) return false;
  // The file holds the keys beside the ciphertexts: only its owner may
  // read it, or enter its folder.
  ::chmod(RFile::PathToSystem(folder).c_str(), 0700);
  std::u16string text;
  if (!document.Write(text, nullptr, true, true, u"", true)) return false;
  // The size is counted in UTF-8 bytes, not in the UTF-16 units of the text, so the conversion has
  // to come first.
  const std::string bytes = RStringUtils::ToUTF8(text);
  return RFile::WriteProtectedFile(path, bytes.data(), bytes.size());
}
