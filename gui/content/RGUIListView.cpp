/*
 * Keeps the rows, selection, look and XML form of a scrolling list. Rows are the control's
 * children, and the adding methods all end in InsertItem, which gives a row the list's heights,
 * applies the line limit and refreshes the scroll ranges. RemoveItem and ClearItems take rows out,
 * forget the selection and move the vertical bar. The two scroll bars have the list as parent but
 * are not children, so the setters for alpha, colour, fade and visibility must reach them one by
 * one. Heights have to be in place before rows are added, an order that CopyProperties and LoadXml
 * both keep.
 */
#include "gui/content/RGUIListView.h"

#include <algorithm>
#include <cmath>

#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"

namespace {
// The destructor passes these to IsControlAlive as the expected control type, so they must match
// the types of the bars that Init creates.
constexpr int kScrollBarVType = 10;
constexpr int kScrollBarHType = 9;

std::u16string Lower(const std::u16string& s) { return RStringUtils::ToLower(s); }
}  // namespace

// The scroll handler base gets the addresses of the bar pointers, not the bars: bases are
// constructed before the members, and Init fills the pointers only afterwards.
RGUIListView::RGUIListView(bool bUseDPIValue)
    : RGUIControl(kType, bUseDPIValue), RGUIScrollHandler(this, &pHBar, &pVBar) {
  Init();
}

RGUIListView::RGUIListView(int selectId, int scrollId, RInput* receiver, bool bUseDPIValue)
    : RGUIListView(bUseDPIValue) {
  iSelectCommand = selectId;
  iScrollCommand = scrollId;
  commandReceiver = receiver;
}

RGUIListView::RGUIListView(int selectId, int longPressId, int dropId, RInput* receiver,
                           bool bUseDPIValue)
    : RGUIListView(bUseDPIValue) {
  iSelectCommand = selectId;
  iLongPressCommand = longPressId;
  iDropCommand = dropId;
  commandReceiver = receiver;
}

// The bars are not children, so the list has to dispose of them itself. Each is first checked to
// be still alive, because the stored pointer may outlast the bar; both fields end up null either
// way.
RGUIListView::~RGUIListView() {
  DropDragCopy();
  for (RGUIScrollBarV** field : {&pVBar, &pHBar}) {
    RGUIScrollBarV* bar = *field;
    const int type = field == &pVBar ? kScrollBarVType : kScrollBarHType;
    if (bar && IsControlAlive(bar, type)) {
      bar->DeleteLater();
      bar->parent = nullptr;
    }
    *field = nullptr;
  }
}

RGUIControl* RGUIListView::Create(bool bUseDPI) { return new RGUIListView(bUseDPI); }

// The casts are unchecked: both controls must really be list views.
void RGUIListView::CopyListView(RGUIControl& target, const RGUIControl& source) {
  static_cast<RGUIListView&>(target).CopyProperties(static_cast<const RGUIListView&>(source));
}

// Builds the parts every constructor needs. The shape, divider and frame must exist before
// ApplySkin at the end, which sets colours on them.
void RGUIListView::Init() {
  pBackShape = std::make_unique<RGUIShape>();
  pDivider = std::make_unique<RSpritePathAdvance>();
  pFrame = std::make_unique<RSpritePathAdvance>();
  pDivider->SetFade(false);
  pFrame->SetFade(false);
  iItemContentHeight = bUseDPI ? DpiScaleY(30) : 30.0f;
  const float mx = bUseDPI ? DpiScaleX(5) : 5.0f;
  const float my = bUseDPI ? DpiScaleY(5) : 5.0f;
  SetControlMargins({my, mx, my, mx});
  pVBar = RGUIScrollBarV::ConstructWithReceiver(kVBarId, this, bUseDPI);
  pHBar = RGUIScrollBarH::ConstructWithReceiver(kHBarId, this, bUseDPI);
  pHBar->SetWidth(100);
  pHBar->SetCurrentResource(u"GUI/ScrollBars/Default");
  // The bars hang off the list without being rows.
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    // The parent is set directly instead of through AddChild, so GetChildCount stays the number of
    // rows and row indices are not shifted by the bars.
    bar->parentRelationship = 1;
    bar->parent = this;
    bar->SetHidden(true);
  }
  pVBar->SetWheelEnabled(true);
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Rows.

void RGUIListView::SetScrollBarSkin(const std::u16string& path) {
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar) bar->SetCurrentResource(path);
  }
  Invalidate();
}

void RGUIListView::SetTextItems(const std::vector<std::u16string>& texts, float width) {
  ClearItems();
  for (const auto& text : texts) AddTextItem(text, width);
}

// A null control is refused with null. Otherwise the control itself is answered, also when
// AddChild turns it down, so the result does not tell whether the row went in. The row's own
// height, text height and fade are overwritten with the list's.
RGUIControl* RGUIListView::InsertItem(RGUIControl* control, int index, float width) {
  if (control == nullptr) return nullptr;
  ResetVisibleRange();
  control->SetHeight(iItemContentHeight);
  control->SetTextHeight(GetTextHeight());
  control->SetFade(false);
  const int at = std::clamp(index, 0, GetChildCount());
  if (AddChild(control, at) < 0) return control;
  control->SetWidth(width);
  // The test is "at or above", so a limit of 5 settles at 4 rows: the fifth insertion makes the
  // count 5 and row 0 goes. With kNone as the limit the count never gets there.
  if (static_cast<uint32_t>(GetChildCount()) >= uMaxLines) DropRow(GetChild(0));
  UpdateScrollRanges();
  // Insertion only raises this value; ClearItems puts it back to 0.
  fWidestRow = std::max(fWidestRow, width);
  Invalidate();
  return control;
}

RGUIControl* RGUIListView::AddItem(RGUIControl* control, float width) {
  return InsertItem(control, GetChildCount(), width);
}

// Builds a detached row; the caller has to insert it. An icon path that already carries a
// "diffuse=" tint, in upper or lower case, keeps it, while other icons are given the skin's text
// colour.
RGUIControl* RGUIListView::MakeIconRow(const std::u16string& text, const std::u16string& icon,
                                       int iconPosition, const std::u16string& stateIcon) {
  const RColorRGBA textColour = SkinText();
  auto* row = new RGUITextWithIcon(bUseDPI);
  row->SetText(text.c_str());
  row->SetIconWithPosition(icon, iconPosition);
  if (Lower(icon).find(u"diffuse=") == std::u16string::npos) row->SetIconColor(textColour);
  row->SetTextColor(textColour);
  if (!stateIcon.empty()) {
    // The state mark goes to the position two steps on from the icon: 0 pairs with 2 and 1 with 3,
    // so an icon at 1 puts the mark at 3. Positions outside 0 to 3 pass 255.
    static const int kOpposite[] = {2, 3, 0, 1};
    const int p = iconPosition >= 0 && iconPosition <= 3 ? kOpposite[iconPosition] : 255;
    // A state mark without a tint of its own takes the text colour, like the
    // icon, so that it shows on light and dark rows alike.
    std::u16string path = stateIcon;
    if (Lower(path).find(u"diffuse=") == std::u16string::npos) {
      // The tint is appended as a query parameter, so the separator depends on whether the path
      // has a query already: "a.png" continues with "?", "a.png?x=1" with "&".
      path += path.find(u'?') == std::u16string::npos ? u"?" : u"&";
      path += u"Diffuse=" + textColour.ToHexString(u"0x", true);
    }
    row->SetStateIconWithPosition(path, p);
  }
  return row;
}

RGUIControl* RGUIListView::InsertIconItem(const std::u16string& text, const std::u16string& icon,
                                          int iconPosition, int index, float width,
                                          const std::u16string& stateIcon) {
  return InsertItem(MakeIconRow(text, icon, iconPosition, stateIcon), index, width);
}

RGUIControl* RGUIListView::AddIconItem(const std::u16string& text, const std::u16string& icon,
                                       int iconPosition, float width,
                                       const std::u16string& stateIcon) {
  return InsertIconItem(text, icon, iconPosition, GetChildCount(), width, stateIcon);
}

RGUIControl* RGUIListView::InsertTextItem(const std::u16string& text, int index, float width) {
  auto* row = new RGUIStaticText(bUseDPI);
  row->SetText(text.c_str());
  return InsertItem(row, index, width);
}

RGUIControl* RGUIListView::AddTextItem(const std::u16string& text, float width) {
  return InsertTextItem(text, GetChildCount(), width);
}

// Appends to the rows already here. The clones take this list's heights and fall under its line
// limit; a row that cannot be cloned is skipped. The other list must not be this one, since the
// count is read again on each pass and would keep growing.
void RGUIListView::CopyItemsFrom(const RGUIListView& other) {
  for (int i = 0; i < other.GetChildCount(); ++i) {
    RGUIControl* clone = RGUIControl::Clone(other.GetChild(i));
    if (clone) AddItem(clone, 0);
  }
}

void RGUIListView::DropRow(RGUIControl* row) {
  // A control that is not a child is left untouched and is not queued for deletion.
  if (row == nullptr || !RemoveChild(row)) return;
  // Out of the rows at once; the object itself goes in the deletion step.
  row->parent = nullptr;
  row->DeleteLater();
}

// A list with a select command goes back to its top, one without goes to its end: a total of 500
// with a page of 200 gives position 300.
void RGUIListView::MoveBarAfterRemoval() {
  if (!pVBar) return;
  if (iSelectCommand != 0) {
    pVBar->SetPosition(0, true, false);
  } else {
    pVBar->SetPosition(pVBar->GetTotal() - pVBar->GetPageSize(), true, false);
  }
}

// The selection is forgotten even when the control turns out not to be a row and the answer is
// false.
bool RGUIListView::RemoveItem(RGUIControl* control) {
  ResetVisibleRange();
  uSelectedIndex = kNone;
  if (control == nullptr || !HasChild(control)) return false;
  // Deactivated while it is still a row, so that the activation does not stay with a control about
  // to be deleted.
  if (GetActivatedControl() == control) control->SetActivated(false, nullptr, false, false);
  DropRow(control);
  // This matters when the limit was lowered after the rows were added. With 10 rows and a new
  // limit of 5, one removal leaves 9, row 0 goes too, and 8 remain. The count test keeps a limit
  // of 0 from asking an empty list for row 0.
  if (GetChildCount() > 0 && static_cast<uint32_t>(GetChildCount()) >= uMaxLines) {
    DropRow(GetChild(0));
  }
  UpdateScrollRanges();
  MoveBarAfterRemoval();
  Invalidate();
  return true;
}

// The scroll ranges are worked out after the rows have gone and the widest width is 0, and the bar
// is moved last because its target position comes from the new total.
void RGUIListView::ClearItems() {
  ResetVisibleRange();
  uSelectedIndex = kNone;
  uFirstVisible = uLastVisible = 0;
  RemoveAllChildren();
  fWidestRow = 0;
  UpdateScrollRanges();
  MoveBarAfterRemoval();
  Invalidate();
}

// Sends no message to the receiver. An index past the count changes nothing, while kNone is let
// through and clears the selection. Only clearing touches the old row here; choosing another row
// just stores the index.
void RGUIListView::SelectItem(uint32_t index) {
  if (index != kNone && index >= static_cast<uint32_t>(GetChildCount())) return;
  if (index == kNone) {
    if (RGUIControl* old = GetItem(uSelectedIndex)) {
      old->SetHighlightOff(true);
      old->SetActivated(false, nullptr, false, false);
    }
  }
  uSelectedIndex = index;
  Invalidate();
}

// Takes the first row whose text is exactly equal, including case. Rows without text are passed
// over, and when none matches the selection is cleared.
void RGUIListView::SelectItemByText(const std::u16string& text) {
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* row = GetChild(i);
    const char16_t* t = row ? row->GetText() : nullptr;
    if (t && text == t) {
      SelectItem(static_cast<uint32_t>(i));
      return;
    }
  }
  SelectItem(kNone);
}

const char16_t* RGUIListView::GetSelectedText() const {
  RGUIControl* row = GetSelectedItem();
  return row ? row->GetText() : nullptr;
}

RGUIControl* RGUIListView::GetSelectedItem() const { return GetItem(uSelectedIndex); }

RGUIControl* RGUIListView::GetItem(uint32_t index) const {
  if (index == kNone || index >= static_cast<uint32_t>(GetChildCount())) return nullptr;
  return GetChild(static_cast<int>(index));
}

// Needs all three: the option, a receiver that is still registered, and a select command other
// than 0.
bool RGUIListView::CanSelect() const {
  return bSelectable && RInput::IsRegistered(commandReceiver) && iSelectCommand != 0;
}

void RGUIListView::SetItemContentHeight(float height) {
  if (height == fLastContentHeightApplied) return;
  fLastContentHeightApplied = height;
  iItemContentHeight = height;
  // Rows present now are resized here; later ones get the height in InsertItem.
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* row = GetChild(i)) row->SetHeight(height);
  }
  Invalidate();
}

// With a content height of 30 and item margins of 2 above and 3 below, a cell is 35 high.
float RGUIListView::GetItemHeight() const {
  return rcItemMargins.top + iItemContentHeight + rcItemMargins.bottom;
}

float RGUIListView::SetItemTextHeight(uint32_t index, float height) {
  RGUIControl* row = GetItem(index);
  if (row == nullptr) return 0;
  row->SetTextHeight(height);
  return row->GetContentWidth();
}

void RGUIListView::SetItemWidth(uint32_t index, float width) {
  if (RGUIControl* row = GetItem(index)) row->SetWidth(width);
}

void RGUIListView::SetItemMargins(const RRectF& margins) {
  rcItemMargins = margins;
  InvalidateAll(false);
}

// The order is top, left, bottom, right, as in RRectF, not left first.
void RGUIListView::SetItemMargins(float top, float left, float bottom, float right) {
  SetItemMargins(RRectF{top, left, bottom, right});
}

// Colours the bars along with the shape, using a lightened tone. SetBackgroundColor changes the
// shape alone, and SetColor also passes the colour on to the base control.
void RGUIListView::SetBackColor(const RColorRGBA& colour) {
  pBackShape->SetBackColor(colour);
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar) bar->SetColor(colour.Lighten(0.5f));
  }
}

// Colours the separate frame path. The frame colour given to SetStyle belongs to the background
// shape and does not change this one.
void RGUIListView::SetFrameColor(const RColorRGBA& colour) {
  cFrameColor = colour;
  pFrame->SetLineColor(colour);
}

void RGUIListView::SetDividerColor(const RColorRGBA& colour) {
  cDividerColor = colour;
  pDivider->SetLineColor(colour);
}

void RGUIListView::SetShowDividers(bool show) {
  if (bShowDividers == show) return;
  bShowDividers = show;
  InvalidateAll(false);
}

void RGUIListView::SetStyle(int type, const RColorRGBA& back, const RColorRGBA& frame,
                            const RColorRGBA& shadow, const RColorRGBA& selection,
                            bool dropShadow, float frameThickness, float cornerPercent,
                            int cornerPosition, float cornerLength, uint8_t cornerBits) {
  pBackShape->SetTypeAndCorners(type, cornerPercent, cornerPosition, cornerLength, cornerBits);
  pBackShape->SetBackColor(back);
  pBackShape->SetFrameColor(frame);
  pBackShape->cShadowColor = shadow;
  pBackShape->cSelectionColor = selection;
  pBackShape->bDoShadow = dropShadow;
  pBackShape->fFrameThickness = frameThickness;
  InvalidateAll(false);
}

// Makes this list a copy with rows of its own. The shape, divider and frame are assigned by value,
// so each list keeps its own objects. Heights and the line limit are copied before the rows
// because InsertItem applies them to every clone.
void RGUIListView::CopyProperties(const RGUIListView& other) {
  // Without this test, copying a list onto itself would clear its rows before they could be
  // cloned.
  if (&other == this) return;
  bAnimateMoves = other.bAnimateMoves;
  bShowBackground = other.bShowBackground;
  bShowFrame = other.bShowFrame;
  bShowDividers = other.bShowDividers;
  bShowHighlight = other.bShowHighlight;
  bSelectable = other.bSelectable;
  bScrollable = other.bScrollable;
  bAllowVerticalScroll = other.bAllowVerticalScroll;
  bAllowHorizontalScroll = other.bAllowHorizontalScroll;
  bShowVScrollOnlyWhileScrolling = other.bShowVScrollOnlyWhileScrolling;
  bShowHScrollOnlyWhileScrolling = other.bShowHScrollOnlyWhileScrolling;
  cTextColor = other.cTextColor;
  iItemContentHeight = other.iItemContentHeight;
  iTextHeight = other.iTextHeight;
  rcItemMargins = other.rcItemMargins;
  iSelectCommand = other.iSelectCommand;
  iLongPressCommand = other.iLongPressCommand;
  iDropCommand = other.iDropCommand;
  iScrollCommand = other.iScrollCommand;
  uMaxLines = other.uMaxLines;
  *pBackShape = *other.pBackShape;
  *pDivider = *other.pDivider;
  *pFrame = *other.pFrame;
  cFrameColor = other.cFrameColor;
  cDividerColor = other.cDividerColor;
  const uint32_t selected = other.uSelectedIndex;
  RGUIControl::CopyFrom(&other);
  ClearItems();
  CopyItemsFrom(other);
  // Set last, because ClearItems resets the selection to kNone.
  uSelectedIndex = selected;
}

// ---------------------------------------------------------------------------
// Properties.

void RGUIListView::InvalidateAll(bool bRecurse) { RGUIControl::InvalidateAll(bRecurse); }

void RGUIListView::SetCurrentResource(const std::u16string& path) {
  sCurrentResource = path;
  Invalidate();
}

bool RGUIListView::OnPress(const RRectF&, float, float, float) { return true; }

// Ignores the rectangle passed in and tests the point against the list's own rectangle on screen.
bool RGUIListView::OnDrag(const RRectF& /*rect*/, float /*scale*/, float x, float y) {
  return RectContainsPoint(const_cast<RGUIListView*>(this)->GetTargetScreenRect(true, false),
                           {x, y});
}

// A list loaded from XML that names a resource keeps its look: neither its own colours nor its
// rows are reskinned.
void RGUIListView::ApplySkin() {
  if (bLoadedFromXml && !sCurrentResource.empty()) return;
  ApplySkinToChildren();
  RColorRGBA text = SkinText();
  // Alpha 254 marks the colour as automatic, the same mark LoadXml gives to stored default
  // colours. The field is assigned directly, since SetTextColor would overwrite the colour of each
  // row.
  text.a = 254;
  cTextColor = text;
  SetDividerColor(SkinBackground());
  SetFrameColor(RColorRGBA(0, 0, 0, 255));
  SetBackgroundColor(SkinContent());
}

RGUIControl* RGUIListView::GetHorizontalScrollBar() const { return pHBar; }
RGUIControl* RGUIListView::GetVerticalScrollBar() const { return pVBar; }

void RGUIListView::SetVisible(bool bShow) {
  pBackShape->SetVisible(bShow);
  pFrame->SetVisible(bShow);
  pDivider->SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
  // Showing the list does not by itself show a bar: it must also be needed, and not be set to
  // appear only while scrolling. Hiding the list hides both bars.
  if (pVBar) pVBar->SetVisible(bShow && bVBarNeeded && !bShowVScrollOnlyWhileScrolling);
  if (pHBar) pHBar->SetVisible(bShow && bHBarNeeded && !bShowHScrollOnlyWhileScrolling);
}

// Stays true after the list is hidden for as long as the background fill still reports being
// drawn.
bool RGUIListView::IsShown() const { return bVisible || pBackShape->pathFill.IsDrawn(); }

void RGUIListView::SetTextHeight(float height) {
  if (height == fLastTextHeightApplied) return;
  fLastTextHeightApplied = height;
  iTextHeight = height;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* row = GetChild(i)) row->SetTextHeight(height);
  }
  // The content height is raised to fit the text but never lowered. From 30, a text height of 40
  // makes it 40, and going back to 20 leaves it at 40.
  SetItemContentHeight(std::max(height, iItemContentHeight));
}

float RGUIListView::GetTextHeight() const {
  // A text height below 1 counts as not set and gives the default of 30, scaled when the list uses
  // DPI.
  if (iTextHeight >= 1) return iTextHeight;
  return bUseDPI ? DpiScaleY(30) : 30.0f;
}

float RGUIListView::GetTextWidth(int index) {
  // A negative index turns into a huge unsigned one, -1 becoming kNone, so GetItem answers null
  // and the width is 0.
  RGUIControl* row = GetItem(static_cast<uint32_t>(index));
  return row ? row->GetTextWidth(0) : 0.0f;
}

// Recolours the rows present now; InsertItem does not hand cTextColor to rows added later.
void RGUIListView::SetTextColor(const RColorRGBA& colour) {
  cTextColor = colour;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* row = GetChild(i)) row->SetTextColor(colour);
  }
}

RColorRGBA RGUIListView::GetTextColor() const { return cTextColor; }

void RGUIListView::SetAlpha(int alpha) {
  if (alpha == GetAlpha()) return;
  // Clamped before narrowing to a byte, where 300 would otherwise wrap round to 44.
  const auto a = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  pBackShape->SetAlpha(a);
  pDivider->SetAlpha(a);
  pFrame->SetAlpha(a);
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar) bar->SetAlpha(alpha);
  }
  RGUIControl::SetAlpha(alpha);
}

void RGUIListView::SetColor(const RColorRGBA& colour) {
  pBackShape->SetBackColor(colour);
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar) bar->SetColor(colour.Lighten(0.5f));
  }
  RGUIControl::SetColor(colour);
}

// Shares the shape's alpha with SetAlpha, so whichever of the two takes effect last decides it.
void RGUIListView::SetBackgroundAlpha(int alpha) {
  pBackShape->SetAlpha(static_cast<uint8_t>(std::clamp(alpha, 0, 255)));
}

uint8_t RGUIListView::GetBackgroundAlpha() const { return pBackShape->cBackColor.a; }

void RGUIListView::SetBackgroundColor(const RColorRGBA& colour) {
  pBackShape->SetBackColor(colour);
}

RColorRGBA RGUIListView::GetBackgroundColor() const { return pBackShape->cBackColor; }

// Init turns fading off for the divider and frame; a call here replaces that for them as well as
// for the shape's four paths and the bars.
void RGUIListView::SetFade(bool fade) {
  pBackShape->pathFill.SetFade(fade);
  pBackShape->pathFrame.SetFade(fade);
  pBackShape->pathShadow.SetFade(fade);
  pBackShape->pathGlow.SetFade(fade);
  pDivider->SetFade(fade);
  pFrame->SetFade(fade);
  for (RGUIScrollBarV* bar : {pVBar, pHBar}) {
    if (bar) bar->SetFade(fade);
  }
  RGUIControl::SetFade(fade);
}

// Tells whether a bar is needed at present, not whether the bScrollable option is on.
bool RGUIListView::IsScrollable() const {
  return bVBarNeeded || bHBarNeeded;
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIListView::SaveXml() {
  RXMLTag* tag = RGUIControl::SaveXml();
  const std::pair<const char16_t*, bool> flags[] = {
      {u"bShowBackground", bShowBackground},
      {u"bShowFrame", bShowFrame},
      {u"bShowDividers", bShowDividers},
      {u"bShowHighlight", bShowHighlight},
      {u"bSelectable", bSelectable},
      {u"bScrollable", bScrollable},
      {u"bAllowVerticalScroll", bAllowVerticalScroll},
      {u"bAllowHorizontalScroll", bAllowHorizontalScroll},
      {u"bShowVScrollOnlyWhileScrolling", bShowVScrollOnlyWhileScrolling},
      {u"bShowHScrollOnlyWhileScrolling", bShowHScrollOnlyWhileScrolling},
  };
  // Only true flags are written, because LoadXml reads a missing flag as false whatever the
  // field's initial value is.
  for (const auto& [name, value] : flags) {
    if (value) tag->SetAttribute(name, u"1");
  }
  tag->SetAttributeColor(u"cTextColor", cTextColor);
  tag->SetAttributeFloat(u"iItemContentHeight", iItemContentHeight);
  tag->SetAttributeFloat(u"iTextHeight", iTextHeight);
  tag->SetAttributeRect(u"rcItemMargins", rcItemMargins.top, rcItemMargins.left,
                        rcItemMargins.bottom, rcItemMargins.right);
  // Stored as signed numbers, so kNone is written as -1 and turns back into kNone when cast on
  // loading.
  tag->SetAttributeInt(u"uSelectedIndex", static_cast<int32_t>(uSelectedIndex));
  tag->SetAttributeInt(u"uMaxLines", static_cast<int32_t>(uMaxLines));
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RXMLTag* row = SaveControlXml(GetChild(i))) tag->AddChild(row);
  }
  RXMLTag* shape = pBackShape->SaveXml();
  // The shape sits among the row elements, and this name is how LoadXml tells it from a row.
  shape->SetName(u"pBackShape");
  tag->AddChild(shape);
  return tag;
}

// Rows are added to those already present; nothing is cleared first. Sizes are read before the
// children because InsertItem gives them to each row as it arrives, replacing the height the row
// was stored with.
bool RGUIListView::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  RGUIControl::LoadXml(tag);
  bShowBackground = tag->GetAttributeBool(u"bShowBackground", false);
  bShowFrame = tag->GetAttributeBool(u"bShowFrame", false);
  bShowDividers = tag->GetAttributeBool(u"bShowDividers", false);
  bShowHighlight = tag->GetAttributeBool(u"bShowHighlight", false);
  bSelectable = tag->GetAttributeBool(u"bSelectable", false);
  bScrollable = tag->GetAttributeBool(u"bScrollable", false);
  bAllowVerticalScroll = tag->GetAttributeBool(u"bAllowVerticalScroll", false);
  bAllowHorizontalScroll = tag->GetAttributeBool(u"bAllowHorizontalScroll", false);
  bShowVScrollOnlyWhileScrolling = tag->GetAttributeBool(u"bShowVScrollOnlyWhileScrolling", false);
  bShowHScrollOnlyWhileScrolling = tag->GetAttributeBool(u"bShowHScrollOnlyWhileScrolling", false);
  RColorRGBA text = tag->GetAttributeColor(u"cTextColor", SkinText());
  // Stored plain black, white or the old text grey are automatic colours.
  if (text == RColorRGBA(0, 0, 0, 255) || text == RColorRGBA(255, 255, 255, 255) ||
      text == RColorRGBA(20, 20, 20, 255)) {
    text.a = 254;
  }
  cTextColor = text;
  // Sizes that are no finite number or below 0 read as absent.
  const auto size = [&](const char16_t* key) {
    const float v = tag->GetAttributeFloat(key, 0);
    return std::isfinite(v) && v >= 0 ? v : 0.0f;
  };
  iItemContentHeight = size(u"iItemContentHeight");
  iTextHeight = size(u"iTextHeight");
  const RXMLTag::Rect margins = tag->GetAttributeRect(u"rcItemMargins", {0, 0, 0, 0});
  rcItemMargins = {margins[0], margins[1], margins[2], margins[3]};
  uSelectedIndex = static_cast<uint32_t>(tag->GetAttributeInt(u"uSelectedIndex", 0));
  // An element without a limit has none: a limit of 0 would drop every row
  // as it is added.
  const uint32_t limit = static_cast<uint32_t>(tag->GetAttributeInt(u"uMaxLines", -1));
  // The limit is lifted while stored rows are added, so none is dropped and the selected index
  // still fits. With a limit of 5 in force, the fifth stored row would push out row 0 and shift
  // the others down by one.
  uMaxLines = kNone;
  bool shapeRead = false;
  for (uint32_t i = 0; i < tag->GetChildCount(); ++i) {
    RXMLTag* child = tag->GetChildAt(i);
    if (child->GetName() == u"pBackShape") {
      // Only the first shape element is read. Further ones are skipped and never treated as rows.
      if (!shapeRead) pBackShape->LoadXml(child);
      shapeRead = true;
      continue;
    }
    RGUIControl* row = CreateControlFromXml(child, this, bUseDPI);
    if (row) {
      // The row was created with the list as its parent; it is detached so that AddItem can link
      // it as a child and update the scroll ranges.
      row->parent = nullptr;
      AddItem(row, 0);
    }
  }
  // Putting the limit back drops nothing by itself; the next insertion or removal applies it.
  uMaxLines = limit;
  Invalidate();
  return true;
}
