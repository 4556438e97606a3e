// The change record's XML form, and the editor's two record operations:
// filling a record from its text state and applying one back by change
// bits. Records come from undo steps and from files, so whatever they
// carry for caret and selection is clamped to the text they are applied to.
#include "gui/core/RTextChangeInfo.h"

#include <algorithm>
#include <climits>

#include "foundation/RDecimalText.h"
#include "foundation/RXMLTag.h"
#include "render/RRunMap.h"
#include "render/RTextLayoutKinds.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

namespace {

constexpr RColorRGBA kRecordSelectionColour{255, 255, 150, 200};

uint32_t ReadUInt32(const RXMLTag& tag, const std::u16string& name, uint32_t fallback) {
  const std::u16string* text = tag.GetAttribute(name);
  return text ? static_cast<uint32_t>(RDecimalText::ReadUnsigned(*text, UINT32_MAX)) : fallback;
}

}  // namespace

// ---- XML form ----

RXMLTag* RTextChangeInfo::SaveXml() const {
  RXMLTag* tag = format.SaveXml();
  tag->SetAttribute(u"sText", sText);
  tag->SetAttributeUInt64(u"uSelectionStart", uSelectionStart);
  tag->SetAttributeUInt64(u"uSelectionLength", uSelectionLength);
  tag->SetAttributeUInt64(u"uCursorPos", uCursorPos);
  tag->SetAttributeUInt64(u"verticalAlignment", verticalAlignment);
  tag->SetAttributeBool(u"bShowingBackground", bShowingBackground);
  tag->SetAttributeColor(u"cBackgroundColor", cBackgroundColor);
  return tag;
}

bool RTextChangeInfo::LoadXml(const RXMLTag* tag) {
  if (tag == nullptr) return false;
  // The format reader adds to what it finds; a record reads as a whole.
  format = RSpriteTextFormat();
  format.LoadXml(tag);
  const std::u16string* text = tag->GetAttribute(u"sText");
  sText = text ? *text : std::u16string();
  uSelectionStart = ReadUInt32(*tag, u"uSelectionStart", 0);
  uSelectionLength = ReadUInt32(*tag, u"uSelectionLength", 0);
  uCursorPos = ReadUInt32(*tag, u"uCursorPos", 0);
  // Records written before the attribute existed were centred.
  verticalAlignment = ReadUInt32(*tag, u"verticalAlignment", 1);
  bShowingBackground = tag->GetAttributeBool(u"bShowingBackground", false);
  cBackgroundColor = tag->GetAttributeColor(u"cBackgroundColor", RColorRGBA{0, 0, 0, 0});
  return true;
}

// ---- The editor's record operations ----

RTextChangeInfo* RGUIEditTextMultiline::GetTextChangeInfo() {
  const RTextLayoutMLineMFormat& layout = ReadLayout();
  auto* info = new RTextChangeInfo();
  info->sText = layout.sText;
  info->format = layout.format;
  // Vertical alignment and background stay at their defaults: the caller
  // fills them where it needs them.
  RTextEditState& state = RTextEditState::GetInstance();
  if (bActivated && MadeContent() && state.GetEditedContent() == MadeContent()) {
    info->uCursorPos = static_cast<uint32_t>(std::max(state.GetCaretPosition(), 0));
    info->uSelectionStart = static_cast<uint32_t>(std::max(GetTextSelectionStart(), 0));
    info->uSelectionLength = static_cast<uint32_t>(std::max(GetTextSelectionLength(), 0));
  }
  return info;
}

void RGUIEditTextMultiline::ApplyFormatChange(const RTextChangeInfo& info, bool withText,
                                              uint64_t bits) {
  const RSpriteTextFormat& f = info.format;
  if (bits != 0) {
    if (bits & kChangeBold) SetBold(GetRunValueAt(f.mpBold, 0u, false));
    if (bits & kChangeItalic) SetItalic(GetRunValueAt(f.mpItalic, 0u, false));
    if (bits & kChangeUnderline) SetUnderline(GetRunValueAt(f.mpUnderline, 0u, false));
    if (bits & kChangeStrikeOut) SetStrikeOut(GetRunValueAt(f.mpStrikeOut, 0u, false));
    if (bits & kChangeFont) {
      std::u16string font = GetRunValueAt(f.mpTextFont, 0u, std::u16string());
      if (font.empty()) font = RSpriteTextFormat::DefaultFontName();
      SetFont(font.c_str());
    }
    if (bits & kChangeAlignment) SetAlignment(f.GetParagraphAt(0).alignment);
    if (bits & kChangeVerticalAlignment) {
      // 0 top, 1 centre, 2 bottom. The editor shows any other stored value
      // at the top; it keeps 0 then, a value it can save again.
      const uint32_t v = info.verticalAlignment;
      SetContentAlignV(v <= 2 ? static_cast<int>(v) : 0);
    }
    if (bits & kChangeTextHeight) SetTextHeight(f.GetTextHeightAt(0));
    if (bits & kChangeTextColor) {
      SetTextColor(GetRunValueAt(f.mpTextColor, 0u, f.cDefaultTextColor));
    }
    if (bits & kChangeSelectionColor) {
      SetSelectionColor(GetRunValueAt(f.mpSelectionColor, 0u, RSpriteTextFormat::kNoColor));
    }
    if (bits & kChangeSignificance) SetSignificance(f.GetParagraphAt(0).significance);
  }

  if (withText) {
    // Through the layout, not the C-string setter: a stored text may hold
    // U+0000 and is kept whole. A single-line box keeps its one line.
    const std::u16string text =
        IsSingleLineEdit() ? RGUIEditTextSingleline::ToSingleLine(info.sText) : info.sText;
    if (GetLayout().SetText(text)) Invalidate();
  }

  RTextEditState& state = RTextEditState::GetInstance();
  if (bActivated && MadeContent() && state.GetEditedContent() == MadeContent()) {
    // The record's selection replaces the current one, which may not even
    // fit the new text; caret and selection are clamped to the text.
    state.ClearSelection();
    MadeContent()->LayoutIfDirty();
    const int64_t n = MadeContent()->GetTextLength();
    MadeContent()->SetCaretPosition(static_cast<int>(std::min<int64_t>(info.uCursorPos, n)));
    if (info.uSelectionLength != 0) {
      const int64_t s = std::min<int64_t>(info.uSelectionStart, n);
      const int64_t e = std::min<int64_t>(s + info.uSelectionLength, n);
      if (e > s) {
        MadeContent()->HighlightRange(static_cast<int>(s), static_cast<int>(e - s),
                                 kRecordSelectionColour);
      }
    }
  }

  OrUserChanges(bits);
  InvalidateAll(false);
}
