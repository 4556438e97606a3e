/*
 * Carries a paper size between its fields, XML attributes and the stored export settings. The
 * three unit pairs are independent: nothing here converts one into another, so whoever changes a
 * size must set all of them. ReadOption turns the current default into a tag, offers it to the
 * settings as the fallback and builds the result from the tag that comes back.
 */
#include "export/RPageSize.h"

#include "export/RExportFormats.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"

namespace {

// Built during static initialisation, so initialisers in other source files must not read it.
RPageSize g_default = RPageSize::Letter();

float ReadNumber(const RXMLTag& tag, std::u16string_view name) {
  const std::u16string* text = tag.GetAttribute(name);
  return text ? static_cast<float>(RStringUtils::ToDoubleW(*text)) : 0.0f;
}

std::u16string ReadText(const RXMLTag& tag, std::u16string_view name) {
  const std::u16string* text = tag.GetAttribute(name);
  return text ? *text : std::u16string();
}

}  // namespace

RPageSize::RPageSize(std::u16string nameValue, std::u16string descriptionValue, float wMM,
                     float hMM, float wIN, float hIN, float wPT, float hPT)
    : name(std::move(nameValue)),
      description(std::move(descriptionValue)),
      widthMM(wMM),
      heightMM(hMM),
      widthIN(wIN),
      heightIN(hIN),
      widthPT(wPT),
      heightPT(hPT) {}

RPageSize::RPageSize(const RXMLTag& tag) { FromXml(tag); }

// Replaces all eight fields, so an attribute the tag lacks clears the old value instead of keeping
// it.
bool RPageSize::FromXml(const RXMLTag& tag) {
  name = ReadText(tag, u"name");
  description = ReadText(tag, u"description");
  widthMM = ReadNumber(tag, u"widthMM");
  heightMM = ReadNumber(tag, u"heightMM");
  widthIN = ReadNumber(tag, u"widthIN");
  heightIN = ReadNumber(tag, u"heightIN");
  widthPT = ReadNumber(tag, u"widthPT");
  heightPT = ReadNumber(tag, u"heightPT");
  return true;
}

RXMLTag* RPageSize::ToXml(RXMLTag* tag) const {
  if (tag == nullptr) return nullptr;
  tag->SetName(u"Size");
  tag->SetAttribute(u"name", name);
  tag->SetAttribute(u"description", description);
  tag->SetAttributeFloat(u"widthMM", widthMM);
  tag->SetAttributeFloat(u"heightMM", heightMM);
  tag->SetAttributeFloat(u"widthIN", widthIN);
  tag->SetAttributeFloat(u"heightIN", heightIN);
  tag->SetAttributeFloat(u"widthPT", widthPT);
  tag->SetAttributeFloat(u"heightPT", heightPT);
  return tag;
}

// The reference is to the shared object itself: a later SetDefault changes what its holder sees.
const RPageSize& RPageSize::GetDefault() { return g_default; }
void RPageSize::SetDefault(const RPageSize& size) { g_default = size; }

RPageSize RPageSize::Letter() {
  return RPageSize(u"Letter", u"", 215.9f, 279.4f, 8.5f, 11.0f, 612.0f, 792.0f);
}

RPageSize RPageSize::A4() {
  // Points are rounded to whole numbers: 210 / 25.4 * 72 is about 595.3, stored as 595.
  return RPageSize(u"A4", u"", 210.0f, 297.0f, 8.27f, 11.69f, 595.0f, 842.0f);
}

RPageSize RPageSize::DefaultForLanguage(const std::u16string& languageCode) {
  // The whole code must match, so "en-US" gives A4.
  return languageCode == u"en" ? Letter() : A4();
}

RPageSize RPageSize::ReadOption(int format) {
  RXMLTag fallback;
  GetDefault().ToXml(&fallback);
  const RXMLTag tag =
      RSettings::GetTag(RExportFormats::kSection, RExportFormats::kGroup,
                        RExportFormats::Key(format, RExportFormats::kPageSizeOption), fallback);
  return RPageSize(tag);
}
