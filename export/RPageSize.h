#pragma once
// RPageSize: a named paper size in millimetres, inches and points, a plain
// copyable value, with its XML element "Size" (eight attributes) and the
// one process-wide default page size (Letter until the export menu picks
// Letter or A4 by the interface language). Paged output reads the point
// sizes; turning a page is left to its users. Reading never fails: missing
// texts are empty and missing or unreadable numbers 0. The default is read
// and replaced on the main thread only.
#include <string>

class RXMLTag;

class RPageSize {
 public:
  RPageSize() = default;
  RPageSize(std::u16string name, std::u16string description, float widthMM, float heightMM,
            float widthIN, float heightIN, float widthPT, float heightPT);
  explicit RPageSize(const RXMLTag& tag);

  bool FromXml(const RXMLTag& tag);
  // Makes tag the "Size" element of this record and returns it.
  RXMLTag* ToXml(RXMLTag* tag) const;

  // The process-wide default page size.
  static const RPageSize& GetDefault();
  static void SetDefault(const RPageSize& size);
  static RPageSize Letter();
  static RPageSize A4();
  // Letter for the interface language "en", otherwise A4.
  static RPageSize DefaultForLanguage(const std::u16string& languageCode);

  // The stored page size of an export format ("PageSizeDef" with the
  // format's prefix), or the default.
  static RPageSize ReadOption(int format);

  bool operator==(const RPageSize&) const = default;

  std::u16string name;
  std::u16string description;
  float widthMM = 0;
  float heightMM = 0;
  float widthIN = 0;
  float heightIN = 0;
  float widthPT = 0;
  float heightPT = 0;
};
