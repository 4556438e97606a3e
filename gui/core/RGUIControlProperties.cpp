// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

#include "gui/core/RTextChangeInfo.h"

void RGUIControl::SetHighlighted(bool /*on*/) {}
void RGUIControl::SetHighlightOff(bool /*off*/) {}
void RGUIControl::SetEnabled(bool /*enable*/, bool /*recurse*/) {}
void RGUIControl::SetDisabled(bool /*disable*/, bool /*recurse*/) {}
void RGUIControl::SetHidden(bool /*hide*/) {}
bool RGUIControl::IsShown() const { return false; }
void RGUIControl::SetToggleStyle(int /*style*/) {}
void RGUIControl::SetMarginsAll(float /*v*/) {}
void RGUIControl::SetMargins(float /*top*/, float /*left*/, float /*bottom*/, float /*right*/) {}
void RGUIControl::SetMarginsRect(const RRectF& /*margins*/) {}
RRectF* RGUIControl::GetMargins() { return {}; }
void RGUIControl::SetIcon(std::u16string /*path*/) {}
void RGUIControl::SetIconWithPosition(std::u16string /*path*/, int /*position*/) {}
void RGUIControl::SetIconFlip(bool /*flipH*/, bool /*flipV*/) {}
void RGUIControl::SetIconRotation(int /*degrees*/) {}
std::u16string RGUIControl::GetIconName() const { return {}; }
std::u16string RGUIControl::GetIconPath() const { return {}; }
int RGUIControl::GetIconPosition() const { return 0; }
void RGUIControl::SetStateIconImage(RImg::RBitmap* /*image*/, int /*position*/) {}
void RGUIControl::SetStateIconWithOffset(std::u16string /*path*/, int /*position*/, float /*offsetX*/, float /*offsetY*/, const RColorRGBA& /*colour*/) {}
void RGUIControl::SetStateIconWithOffset(std::u16string /*path*/, int /*position*/, float /*offsetX*/, float /*offsetY*/) {}
void RGUIControl::SetStateIconWithPosition(std::u16string /*path*/, int /*position*/, const RColorRGBA& /*colour*/) {}
void RGUIControl::SetStateIconWithPosition(std::u16string /*path*/, int /*position*/) {}
void RGUIControl::SetStateIcon(std::u16string /*path*/, const RColorRGBA& /*colour*/) {}
void RGUIControl::SetStateIcon(std::u16string /*path*/) {}
void RGUIControl::SetStateIconColor(const RColorRGBA& /*colour*/) {}
std::u16string RGUIControl::GetStateIconName() const { return {}; }
std::u16string RGUIControl::GetStateIconPath() const { return {}; }
bool RGUIControl::SetText(const char16_t* /*text*/) { return false; }
const char16_t* RGUIControl::GetText() const { return {}; }
int RGUIControl::GetTextLength() const { return 0; }
bool RGUIControl::HasText() const { return false; }
bool RGUIControl::HasRtlText() const { return false; }
bool RGUIControl::UsesCjkFont() const { return false; }
bool RGUIControl::UsesShapedFont() const { return false; }
float RGUIControl::GetItemTopAt(float /*x*/, float /*y*/) { return 0; }
void RGUIControl::SetTextHeight(float /*height*/) {}
float RGUIControl::GetTextHeightAt(int /*pos*/) const { return 0; }
float RGUIControl::GetTextHeight() const { return 0; }
float RGUIControl::GetTextWidth(int /*index*/) { return 0; }
void RGUIControl::SetTextColorRange(const RColorRGBA& /*colour*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetTextColor(const RColorRGBA& /*colour*/) {}
RColorRGBA RGUIControl::GetTextColorAt(int /*pos*/) const { return {}; }
RColorRGBA RGUIControl::GetTextColor() const { return {}; }
void RGUIControl::SetSelectionColorRange(const RColorRGBA& /*colour*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetSelectionColor(const RColorRGBA& /*colour*/) {}
RColorRGBA RGUIControl::GetSelectionColorAt(int /*pos*/) const { return {}; }
RColorRGBA RGUIControl::GetSelectionColor() const { return {}; }
void RGUIControl::SetAlignment(int /*alignment*/) {}
int RGUIControl::GetAlignment() const { return 0; }
int RGUIControl::FindText(const std::u16string& /*text*/, int /*from*/, bool /*caseSensitive*/, bool /*forward*/) { return 0; }
void RGUIControl::ScrollToTextRange(int /*start*/, int /*length*/) {}
void RGUIControl::ClearTextHighlights() {}
void RGUIControl::AddTextHighlight(int /*start*/, int /*length*/, bool /*flag*/, const RColorRGBA* /*colour*/) {}
void RGUIControl::SetFontStyleInfo(const RFont::RFontStyleInfo& /*style*/) {}
RFont::RFontStyleInfo RGUIControl::GetFontStyleInfo() const { return {}; }
RTextChangeInfo* RGUIControl::GetTextChangeInfo() { return {}; }
void RGUIControl::ApplyFormatChange(const RTextChangeInfo& /*info*/, bool /*withText*/, uint64_t /*flags*/) {}
void RGUIControl::SetFontRange(const char16_t* /*name*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetFont(const char16_t* /*name*/) {}
const char16_t* RGUIControl::GetFontNameAt(int /*pos*/) const { return {}; }
const char16_t* RGUIControl::GetFontName() const { return {}; }
RFontTTF* RGUIControl::GetFont() const { return {}; }
void RGUIControl::SetBoldRange(bool /*value*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetItalicRange(bool /*value*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetUnderlineRange(bool /*value*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetStrikeOutRange(bool /*value*/, int /*start*/, int /*count*/) {}
void RGUIControl::SetBold(bool /*value*/) {}
void RGUIControl::SetItalic(bool /*value*/) {}
void RGUIControl::SetUnderline(bool /*value*/) {}
void RGUIControl::SetStrikeOut(bool /*value*/) {}
bool RGUIControl::GetBoldAt(int /*pos*/) const { return false; }
bool RGUIControl::GetItalicAt(int /*pos*/) const { return false; }
bool RGUIControl::GetUnderlineAt(int /*pos*/) const { return false; }
bool RGUIControl::GetStrikeOutAt(int /*pos*/) const { return false; }
bool RGUIControl::GetBold() const { return false; }
bool RGUIControl::GetItalic() const { return false; }
bool RGUIControl::GetUnderline() const { return false; }
bool RGUIControl::GetStrikeOut() const { return false; }
RSpriteTextFormat RGUIControl::GetTextFormat() const { return {}; }
RTextLayoutBase* RGUIControl::GetTextLayout() const { return {}; }
void RGUIControl::SetSignificance(int /*significance*/) {}
int RGUIControl::GetSignificance() const { return 0; }
bool RGUIControl::GetTextQuery1() const { return false; }
bool RGUIControl::GetTextQuery2() const { return false; }
bool RGUIControl::GetTextQuery3() const { return false; }
bool RGUIControl::GetTextQuery4() const { return false; }
bool RGUIControl::HasUserChange(int /*bits*/) const { return false; }
void RGUIControl::AddUserChanges(int /*bits*/) {}
void RGUIControl::RemoveUserChanges(int /*bits*/) {}
uint64_t RGUIControl::GetUserChanges() const { return 0; }
void RGUIControl::SetUserChanges(uint64_t /*bits*/) {}
void RGUIControl::OrUserChanges(uint64_t /*bits*/) {}
void RGUIControl::SetAlpha(int /*alpha*/) {}
uint8_t RGUIControl::GetAlpha() const { return 0; }
void RGUIControl::SetColor(const RColorRGBA& /*colour*/) {}
RColorRGBA RGUIControl::GetColor() const { return {}; }
void RGUIControl::SetBackgroundAlpha(int /*alpha*/) {}
uint8_t RGUIControl::GetBackgroundAlpha() const { return 0; }
uint8_t RGUIControl::GetShapeAlpha() const { return 0; }
void RGUIControl::SetBackgroundColor(const RColorRGBA& /*colour*/) {}
RColorRGBA RGUIControl::GetBackgroundColor() const { return {}; }
void RGUIControl::StoreBackgroundColor(const RColorRGBA& /*colour*/) {}
RColorRGBA RGUIControl::GetStoredBackgroundColor() const { return {}; }
bool RGUIControl::GetColorQuery() const { return false; }
void RGUIControl::SetIconAlpha(int /*alpha*/) {}
uint8_t RGUIControl::GetIconAlpha() const { return 0; }
void RGUIControl::SetIconColor(const RColorRGBA& /*colour*/) {}
RColorRGBA RGUIControl::GetIconColor() const { return {}; }
void RGUIControl::SetFade(bool /*fade*/) {}
bool RGUIControl::GetFade() const { return false; }
void RGUIControl::SetContentAlignH(int /*align*/) {}
void RGUIControl::SetContentAlignV(int /*align*/) {}
float RGUIControl::GetContentWidth() const { return 0; }
