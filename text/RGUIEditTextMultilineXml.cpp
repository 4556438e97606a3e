// The rich-text editor's XML element: its own keys, the size limits of a
// growing editor, the spacing, and the text with its format; older
// elements kept one style for the whole text in keys of their own.
#include <string>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlXmlOut.h"
#include "gui/core/RScreenScale.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

constexpr RColorRGBA kWhite{255, 255, 255, 255};
constexpr RColorRGBA kLegacyTextColour{20, 20, 20, 254};

// The keys an element of the one-style form may hold.
constexpr const char16_t* kLegacyKeys[] = {u"alignment", u"significance", u"cTextColor",
                                           u"bBold",     u"bItalic",      u"bUnderline",
                                           u"bStrikeOut", u"sFont",       u"iTextHeight"};

// Black, white and near-black keep alpha 254: the mark of a text colour
// chosen for the document rather than taken from the skin.
RColorRGBA MarkStoredColour(RColorRGBA colour) {
  if (colour == RColorRGBA(0, 0, 0, 255) || colour == RColorRGBA(255, 255, 255, 255) ||
      colour == RColorRGBA(20, 20, 20, 255)) {
    colour.a = 254;
  }
  return colour;
}

// "FNT/LiberationMonoBold" -> "LiberationMono".
std::u16string LegacyFontFamily(std::u16string name) {
  if (name.rfind(u"FNT/", 0) == 0 || name.rfind(u"TTF/", 0) == 0) name.erase(0, 4);
  StripFontStyleSuffix(name);
  return name;
}

// The largest size limit an editor takes: the width of a text that never
// wraps.
constexpr float kLargestSizeLimit = 1e8f;

// Whether a stored number is a written zero: the number reader also gives
// 0 for what is no finite number ("nan", "inf", "1e999").
bool IsWrittenZero(const std::u16string& text) {
  bool digit = false;
  for (char16_t c : text) {
    if (c >= u'1' && c <= u'9') return false;
    digit = digit || c == u'0';
  }
  return digit;
}

// A size limit as stored; one that is no number, negative or beyond the
// largest (a damaged or hostile file) reads as its default.
float ReadSizeLimit(const RXMLTag& tag, const char16_t* key, float fallback) {
  const std::u16string* text = tag.GetAttribute(key);
  if (text == nullptr) return fallback;
  const double value = RStringUtils::ToDoubleW(*text);
  if (value == 0 && !IsWrittenZero(*text)) return fallback;
  return value >= 0 && value <= kLargestSizeLimit ? static_cast<float>(value) : fallback;
}

bool HasOneStyleForm(const RXMLTag& tag) {
  if (tag.FindChild(u"Text") || !tag.GetValue().empty()) return true;
  for (const char16_t* key : kLegacyKeys) {
    if (tag.HasAttribute(key)) return true;
  }
  return false;
}

}  // namespace

RXMLTag* RGUIEditTextMultiline::SaveXml() { return SaveXmlThrough(this, &RGUIEditTextMultiline::BeginEditTextXml); }

void RGUIEditTextMultiline::WriteXml(RXMLOut& out) { WriteXmlThrough(this, &RGUIEditTextMultiline::BeginEditTextXml, out); }

void RGUIEditTextMultiline::BeginEditTextXml(RXMLOut& out) {
  BeginPanelXml(out);
  if (bReadOnly) out.SetAttributeBool(u"bReadOnly"sv, true);
  if (bShowBackgroundOnlyWhenActivated) {
    out.SetAttributeBool(u"bShowBackgroundOnlyWhenActivated"sv, true);
  }
  if (bShowEditBackground) out.SetAttributeBool(u"bShowEditBackground"sv, true);
  if (const int32_t v = GetControlTextDiffuse(); v != 0) {
    out.SetAttributeInt(u"fsControlTextDiffuse"sv, v);
  }
  if (const int32_t v = GetControlTextHeight(); v != 0) {
    out.SetAttributeInt(u"fsControlTextHeight"sv, v);
  }
  // The editor's colour, not the panel's (which follows activation).
  out.SetAttributeColor(u"cBackgroundColor"sv, cBackgroundColor);
  const RTextRenderMLineMFormat& layout = ReadLayout();
  if (layout.bGrowControlWithText) {
    out.SetAttributeBool(u"bGrowControlWithText"sv, true);
    out.SetAttributeFloat(u"fMinWidth"sv, layout.fMinContentWidth);
    out.SetAttributeFloat(u"fMaxWidth"sv, layout.fWrapWidth);
    out.SetAttributeFloat(u"fMinHeight"sv, layout.fMinHeight);
    out.SetAttributeFloat(u"fMaxHeight"sv, layout.fMaxHeight);
    out.SetAttributeFloat(u"fMaxVisibleLines"sv, layout.fMaxVisibleLines);
  }
  out.SetAttributeFloat(u"fSpacing"sv, layout.fLineSpacing);
  // The whole text, zero characters too: the writer escapes them, and a
  // note cut at one would lose its rest on the next save.
  if (!layout.sText.empty()) {
    out.AddValueChild(u"Text"sv, layout.sText);
    layout.format.WriteXml(out);
  }
}

bool RGUIEditTextMultiline::LoadXml(RXMLTag* tag) {
  if (!tag) return true;
  RGUIPanel::LoadXml(tag);
  RTextRenderMLineMFormat& layout = GetContent()->layout;

  SetReadOnly(tag->GetAttributeBool(u"bReadOnly"sv, false));
  bShowBackgroundOnlyWhenActivated = tag->GetAttributeBool(u"bShowBackgroundOnlyWhenActivated"sv, false);
  SetControlTextDiffuse(tag->GetAttributeInt(u"fsControlTextDiffuse"sv, 0));
  SetControlTextHeight(tag->GetAttributeInt(u"fsControlTextHeight"sv, 0));
  const bool showBackground = tag->GetAttributeBool(u"bShowEditBackground"sv, false);
  // The colour first: setting it switches the background by transparency,
  // the flag then decides.
  SetBackgroundColor(tag->GetAttributeColor(u"cBackgroundColor"sv, kWhite));
  SetShowBackground(showBackground);

  layout.bGrowControlWithText = tag->GetAttributeBool(u"bGrowControlWithText"sv, false);
  if (layout.bGrowControlWithText) {
    layout.fMinContentWidth = ReadSizeLimit(*tag, u"fMinWidth", 50.0f);
    if (layout.fWrapWidth < layout.fMinContentWidth) layout.fWrapWidth = layout.fMinContentWidth;
    layout.fWrapWidth = ReadSizeLimit(*tag, u"fMaxWidth", 500.0f);
    if (layout.fMinContentWidth > layout.fWrapWidth) layout.fMinContentWidth = layout.fWrapWidth;
    layout.fMinHeight = ReadSizeLimit(*tag, u"fMinHeight", bUseDPI ? DpiScaleY(20.0f) : 20.0f);
    if (layout.fMaxHeight < layout.fMinHeight) layout.fMaxHeight = layout.fMinHeight;
    layout.fMaxHeight = ReadSizeLimit(*tag, u"fMaxHeight", 800.0f);
    if (layout.fMinHeight > layout.fMaxHeight) layout.fMinHeight = layout.fMaxHeight;
    layout.fMaxVisibleLines = ReadSizeLimit(*tag, u"fMaxVisibleLines", 10.0f);
  }
  GetContent()->MarkLayoutDirty();

  if (tag->FindChild(u"RSpriteTextFormat")) {
    layout.LoadXml(tag);
  } else if (HasOneStyleForm(*tag)) {
    // The text first, so that the whole-text styles cover it.
    const RXMLTag* text = tag->FindChild(u"Text");
    layout.SetText(text ? text->GetValue() : tag->GetValue());
    layout.SetAlignment(tag->GetAttributeInt(u"alignment"sv, 0));
    layout.SetSignificance(tag->GetAttributeInt(u"significance"sv, 0));
    layout.SetTextColor(MarkStoredColour(tag->GetAttributeColor(u"cTextColor"sv, kLegacyTextColour)));
    layout.SetBold(tag->GetAttributeBool(u"bBold"sv, false));
    layout.SetItalic(tag->GetAttributeBool(u"bItalic"sv, false));
    layout.SetUnderline(tag->GetAttributeBool(u"bUnderline"sv, false));
    layout.SetStrikeOut(tag->GetAttributeBool(u"bStrikeOut"sv, false));
    const std::u16string* font = tag->GetAttribute(u"sFont"sv);
    layout.SetFont(LegacyFontFamily(font ? *font : std::u16string(u"LiberationSans")));
    layout.SetTextHeight(tag->GetAttributeFloat(u"iTextHeight"sv, 23.0f));
  }
  // An element saved with an empty text has neither form: the editor keeps
  // its text and format.

  // Every load sets the margins: the control base's were read above.
  const float mx = bUseDPI ? DpiScaleX(8.0f) : 8.0f;
  const float my = bUseDPI ? DpiScaleY(8.0f) : 8.0f;
  if (tag->HasAttribute(u"rMargins"sv)) {
    const RXMLTag::Rect m = tag->GetAttributeRect(u"rMargins"sv, RXMLTag::Rect{my, mx, my, mx});
    SetMargins(m[0], m[1], m[2], m[3]);
  } else {
    SetMarginsAll(tag->GetAttributeFloat(u"fMargins"sv, mx));
  }
  if (tag->HasAttribute(u"fSpacing"sv)) {
    layout.fLineSpacing = tag->GetAttributeFloat(u"fSpacing"sv, bUseDPI ? DpiScaleY(2.0f) : 2.0f);
  }
  // A relayout starts at the first dirty character; after a load that is
  // the first one.
  layout.uFirstDirtyChar = 0;
  GetContent()->MarkLayoutDirty();
  InvalidateAll(false);
  return true;
}
