/*
 * Holds named text values as child elements of one XML root and turns them into file bytes and
 * back. Numbers go through the text form too: SetDword stores decimal digits with SetString, and
 * GetDword takes them from GetString and checks them. Text is UTF-8 for callers and UTF-16 inside
 * the document.
 */
#include "foundation/RInstallRecord.h"

#include <cstdlib>

#include "foundation/RStringUtils.h"
#include "platform/PlatformFiles.h"

// Named at once, so that a record built from nothing has the root name that Load demands.
RInstallRecord::RInstallRecord() { m_document.GetRoot().SetName(kRootName); }

bool RInstallRecord::Load(const std::string& path) {
  std::string bytes;
  RXMLDocument document;
  if (!Platform::ReadWholeFile(path, bytes) ||
      !document.Parse(RStringUtils::ToUTF16(bytes), nullptr, true) ||
      document.GetRoot().GetName() != kRootName) {
    *this = RInstallRecord();
    return false;
  }
  m_document = document;
  return true;
}

std::string RInstallRecord::ToBytes() {
  std::u16string text;
  m_document.Write(text, nullptr, true, true, u"", true);
  return RStringUtils::ToUTF8(text);
}

void RInstallRecord::SetString(const std::u16string& name, const std::string& text) {
  RXMLTag& root = m_document.GetRoot();
  if (RXMLTag* value = root.FindChild(name)) {
    value->SetValue(RStringUtils::ToUTF16(text));
  } else {
    root.AddNewChildWithValue(name, RStringUtils::ToUTF16(text));
  }
}

void RInstallRecord::SetDword(const std::u16string& name, uint32_t value) {
  SetString(name, std::to_string(value));
}

std::string RInstallRecord::GetString(const std::u16string& name) const {
  const RXMLTag* value = m_document.GetRoot().FindChild(name);
  return value ? RStringUtils::ToUTF8(value->GetValue()) : std::string();
}

bool RInstallRecord::GetDword(const std::u16string& name, uint32_t& value) const {
  const std::string text = GetString(name);
  // Digits alone are accepted, so the sign or leading space that strtoull would allow is refused.
  // Ten digits, the length of 4294967295, cannot overflow the 64-bit result; 4294967296 gets past
  // this test and fails the next. On failure the caller's value stays as it was.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
      text.size() > 10) {
    return false;
  }
  const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
  if (number > 0xFFFFFFFFull) return false;
  value = static_cast<uint32_t>(number);
  return true;
}

bool RInstallRecord::Has(const std::u16string& name) const {
  return m_document.GetRoot().FindChild(name) != nullptr;
}
