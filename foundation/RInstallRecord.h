#pragma once
// The record of a per-user installation: the values that a system install
// keeps under its program key and its uninstall entry, here one XML file
// ("install.xml" in the product's config folder, see
// platform/PlatformDesktopSetup.h) with one element per value, named by the
// value. The installer writes it, the uninstaller reads the install folder
// from it and removes it. Used by one thread at a time; failures are
// results.
#include <cstdint>
#include <string>

#include "foundation/RXMLDocument.h"

class RInstallRecord {
 public:
  // The values, in the order the installer writes them.
  static constexpr char16_t kInstallFolder[] = u"InstallFolder";
  static constexpr char16_t kDisplayIcon[] = u"DisplayIcon";
  static constexpr char16_t kDisplayName[] = u"DisplayName";
  static constexpr char16_t kDisplayVersion[] = u"DisplayVersion";
  static constexpr char16_t kPublisher[] = u"Publisher";
  static constexpr char16_t kUninstallString[] = u"UninstallString";
  static constexpr char16_t kURLInfoAbout[] = u"URLInfoAbout";
  static constexpr char16_t kEstimatedSize[] = u"EstimatedSize";
  static constexpr char16_t kNoModify[] = u"NoModify";
  static constexpr char16_t kNoRepair[] = u"NoRepair";
  // The root element.
  static constexpr char16_t kRootName[] = u"InstallRecord";

  RInstallRecord();

  // Reads the record file; false (the record then empty) when it is
  // missing or is no record.
  bool Load(const std::string& path);
  // The file's bytes (UTF-8 XML with its declaration).
  std::string ToBytes();

  // Adds the value or replaces it.
  void SetString(const std::u16string& name, const std::string& text);
  void SetDword(const std::u16string& name, uint32_t value);
  // The value's text; empty when there is none.
  std::string GetString(const std::u16string& name) const;
  // False when the value is missing or no 32-bit number.
  bool GetDword(const std::u16string& name, uint32_t& value) const;
  bool Has(const std::u16string& name) const;

 private:
  RXMLDocument m_document;
};
