/*
 * Items live in three parallel places: the child list, mpItems keyed by child index, and mpVisible
 * keyed by child pointer. An insertion first shifts the records, then stores the new record, adds
 * the button at the same index and notes its visible flag, so a command coming up from a button
 * can be traced by index to its record and receiver. Several look setters both store a value,
 * which StyleNewButton gives to later items, and push it to the buttons already present. Changes
 * that affect the layout end in an Invalidate call, which asks for a new layout pass.
 */
#include "gui/widgets/RGUIToolBar.h"

#include <algorithm>

#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpritePathAdvance.h"

namespace {
// GetButton and LiveButton rely on this tag before they static_cast a child, so it has to match
// the ctControlType that RGUIButton objects carry.
constexpr int kButtonType = 3;
}  // namespace

RGUIToolBar::RGUIToolBar(int orientationValue, bool bUseDPIValue) : RGUIPanel(bUseDPIValue) {
  // Set before BuildParts, which derives the scroll directions from it.
  orientation = orientationValue;
  // BuildParts calls virtual methods such as ApplySkin. Inside a constructor these resolve to this
  // class, so an override in a derived bar does not run here.
  BuildParts();
  // The bar's own axis takes the mouse wheel.
  RGUIScrollBarV* bar = orientation == 1 ? GetVBar() : GetHBar();
  if (bar) bar->SetWheelEnabled(true);
}

RGUIToolBar::RGUIToolBar(bool bUseDPIValue) : RGUIToolBar(0, bUseDPIValue) {}

RGUIToolBar::~RGUIToolBar() = default;

RGUIControl* RGUIToolBar::Create(bool bUseDPI) { return new RGUIToolBar(0, bUseDPI); }

// The casts are unchecked: both controls must really be tool bars. The order matters, because the
// items are rebuilt through the normal insert calls, which style each new button from the
// properties copied just before.
void RGUIToolBar::CopyToolBar(RGUIControl& target, const RGUIControl& source) {
  auto& bar = static_cast<RGUIToolBar&>(target);
  const auto& other = static_cast<const RGUIToolBar&>(source);
  bar.CopyPanelFrom(&other);
  bar.orientation = other.orientation;
  bar.CopyToolBarProperties(other);
  bar.ClearItems();
  for (int i = 0; i < other.GetChildCount(); ++i) {
    const RGUIMenuItem* record = other.GetItemRecord(i);
    // A child without a record is left out of the copy, and since each insertion appends, the
    // items after it move down one index in the target.
    if (record == nullptr) continue;
    if (record->type == RGUIMenuItem::kSeparatorType) {
      bar.InsertSeparator(-1);
    } else {
      bar.InsertMenuItem(*record, -1);
    }
  }
}

float RGUIToolBar::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIToolBar::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

void RGUIToolBar::BuildParts() {
  ctControlType = kType;
  sButtonSkin.clear();
  fMinItemWidth = fMinItemHeight = 0;
  fTextHeight = 0;
  iButtonIconPosition = 0;
  uAlpha = 255;
  iToggleStyle = 0;
  iSelectedIndex = -1;
  // A bar scrolls only along its own axis: 0 allows horizontal scrolling, any other orientation
  // vertical.
  bAllowHorizontalScroll = orientation == 0;
  bAllowVerticalScroll = orientation != 0;

  RGUIShape shape;
  shape.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, DpiScaleX(5), 0);
  shape.fFrameThickness = DpiScaleX(2);
  shape.rPadding = {DpiScaleY(2), DpiScaleX(2), DpiScaleY(2), DpiScaleX(2)};
  // No items exist yet, so this only stores the shape for later buttons; ApplySkin below then
  // replaces its back and frame colours with the skin's.
  SetButtonsShape(shape);

  const RColorRGBA white(255, 255, 255, 255);
  SetBackShape(RGUIShape::kRoundRect, white, white, RColorRGBA(0, 0, 0, 200), white, true,
               DpiScaleX(4), 0, 0, DpiScaleX(6), 0);
  SetCurrentResource(u"GUI/Misc/WhitePixel");
  for (RGUIScrollBarV* bar : {GetVBar(), GetHBar()}) {
    if (bar) bar->SetCurrentResource(u"GUI/ScrollBars/Mobile");
  }
  ApplySkin();
}

// ---------------------------------------------------------------------------
// Items.

int RGUIToolBar::MakeRoomAt(int index) {
  // The count is read before the new child is added, so callers must call this before AddChild.
  // Appending needs no shift, as key count is still free.
  const int count = GetChildCount();
  // Anything but a real position appends, so record i stays with child i.
  if (index < 0 || index > count) return count;
  // The keys are gathered first because the loop below erases and inserts in the same map.
  std::vector<int> keys;
  for (const auto& [key, record] : mpItems) {
    (void)record;
    if (key >= index) keys.push_back(key);
  }
  // Going from the highest key down keeps a record from landing on one not yet moved. With three
  // items and index 1, record 2 goes to key 3, then record 1 to key 2, which leaves key 1 free;
  // upwards, record 1 would overwrite record 2.
  for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
    RGUIMenuItem moved = mpItems[*it];
    mpItems.erase(*it);
    mpItems[*it + 1] = moved;
  }
  return index;
}

void RGUIToolBar::StyleNewButton(RGUIButton* button, const std::u16string& icon, bool enabled) {
  button->SetEnabled(enabled, false);
  // Skin path and shape exclude each other: SetButtonsShape clears the path and SetButtonsResource
  // resets the shape, so an empty path means the shape applies.
  if (!sButtonSkin.empty()) {
    button->SetCurrentResource(sButtonSkin);
  } else {
    button->CopyShape(buttonShape);
  }
  button->SetToggleStyle(iToggleStyle);
  button->bShiftWhenPressed = iToggleStyle == 0;
  button->bHighlightOnMouseOverOrPress = false;
  button->SetColor(SkinBackground());
  button->SetTextColor(SkinText());
  // A height of 0 means none was set: the button keeps its own, and GetTextHeight then answers
  // with the first child's.
  if (fTextHeight != 0) {
    button->SetTextHeight(fTextHeight);
    button->iTextLimitH = fTextHeight;
    button->iTextMinH = DpiScaleY(10);
    button->InvalidateAll(false);
  }
  // These come after the skin colours set above and replace them, so a colour given to the bar
  // through SetColor or SetTextColor also reaches items inserted later.
  button->SetTextColor(cTextColor);
  button->SetColor(cButtonColor);
  button->SetAlpha(uAlpha);
  // An explicit Diffuse= query key of the icon path keeps its own tint.
  if (RStringUtils::ToUpper(icon).find(u"DIFFUSE=") == std::u16string::npos) {
    button->SetIconColor(cIconColor);
  }
}

RGUIButton* RGUIToolBar::InsertItem(const std::u16string& icon, const std::u16string& text,
                                    int commandId, RInput* target, bool enabled, bool visible,
                                    const std::u16string& hiddenInfo,
                                    const std::u16string& stateIcon, int index) {
  const int at = MakeRoomAt(index);
  mpItems[at] =
      RGUIMenuItem::ConstructFromSpec(icon, text, commandId, target, enabled, visible, u"");
  auto* button = new RGUIButton(commandId, this, nullptr, bUseDPI);
  AddChild(button, at);
  button->SetText(text.c_str());
  button->SetIconWithPosition(icon, iButtonIconPosition);
  if (!stateIcon.empty()) {
    // The state icon goes to the position paired with the main icon's: 0 with 2 and 1 with 3. An
    // icon at 1 thus puts the state icon at 3; a position outside 0 to 3 passes -1.
    static const int kOpposite[] = {2, 3, 0, 1};
    const int p = iButtonIconPosition >= 0 && iButtonIconPosition <= 3
                      ? kOpposite[iButtonIconPosition]
                      : -1;
    button->SetStateIconWithPosition(stateIcon, p);
  }
  // Keyed by pointer, so unlike mpItems these flags need no shifting when an item is inserted in
  // front.
  mpVisible[button] = visible;
  StyleNewButton(button, icon, enabled);
  if (!hiddenInfo.empty()) button->SetHiddenInfo(hiddenInfo);
  InvalidateWithParents();
  return button;
}

RGUIButton* RGUIToolBar::InsertMenuItem(RGUIMenuItem item, int index) {
  return InsertItem(item.sIcon, item.sText, item.iCommand, item.target, item.bEnabled,
                    item.visible, u"", item.sStateIcon, index);
}

// A separator still gets a button child, disabled and without a resource, so that it takes up a
// child index and the records after it stay aligned. It skips StyleNewButton, so the bar's shape
// and text settings are not applied on insertion.
RGUIButton* RGUIToolBar::InsertSeparator(int index) {
  const int at = MakeRoomAt(index);
  RGUIMenuItem record;
  record.type = RGUIMenuItem::kSeparatorType;
  mpItems[at] = record;
  auto* button = new RGUIButton(true);
  button->Init(nullptr);
  AddChild(button, at);
  button->SetCurrentResource(u"");
  button->SetEnabled(false, false);
  mpVisible[button] = true;
  InvalidateWithParents();
  return button;
}

void RGUIToolBar::SetItems(const std::vector<RGUIMenuItem>& list) {
  ClearItems();
  for (const RGUIMenuItem& item : list) {
    InsertItem(item.sIcon, item.sText, item.iCommand, item.target, item.bEnabled, item.visible,
               u"", u"", -1);
  }
}

// All three stores are emptied together: a leftover record would be paired with whatever child
// next takes its index, and a leftover flag would stay under the pointer of a removed child.
// Pointers from GetItemRecord are invalid afterwards.
void RGUIToolBar::ClearItems() {
  mpItems.clear();
  RemoveAllChildren();
  mpVisible.clear();
  Invalidate();
}

void RGUIToolBar::SetItemVisible(int index, bool visible) {
  RGUIControl* child = GetChild(index);
  if (child == nullptr || index >= GetChildCount()) return;
  auto it = mpVisible.find(child);
  // A child without an entry counts as visible, as in FirstVisibleItem, so hiding it is a change
  // and showing it is not.
  const bool old = it == mpVisible.end() ? true : it->second;
  mpVisible[child] = visible;
  // The record too: measuring and copies read it.
  const auto record = mpItems.find(index);
  if (record != mpItems.end()) record->second.visible = visible;
  if (old != visible) Invalidate();
}

void RGUIToolBar::SetItemTextVisible(int index, bool visible) {
  if (index < 0 || index >= GetChildCount()) return;
  RGUIButton* button = GetButton(index);
  const auto record = mpItems.find(index);
  if (button == nullptr || record == mpItems.end()) return;
  // The conditional produces a temporary string, and binding it to the reference keeps it alive to
  // the end of the function. The record's text is never altered, which is what lets a hidden label
  // come back.
  const std::u16string& label = visible ? record->second.sText : std::u16string();
  const char16_t* shown = button->GetText();
  if ((shown ? std::u16string(shown) : std::u16string()) == label) return;
  button->SetText(label.c_str());
  Invalidate();
}

void RGUIToolBar::SetItemEnabled(int index, bool enabled) {
  if (index < 0 || index >= GetChildCount()) return;
  RGUIControl* item = GetChild(index);
  if (item == nullptr || item->bEnabled == enabled) return;
  item->SetEnabled(enabled, true);
  // A clone copies the records: they keep the state the item shows.
  if (auto it = mpItems.find(index); it != mpItems.end()) it->second.bEnabled = enabled;
  Invalidate();
}

int RGUIToolBar::FirstVisibleItem() const {
  for (int i = 0; i < GetChildCount(); ++i) {
    const auto shown = mpVisible.find(GetChild(i));
    if (shown == mpVisible.end() || shown->second) return i;
  }
  return -1;
}

// The pointer leads into the map. An insertion at or before this index erases the record and
// stores it again under the next key, so do not keep the pointer across insertions.
const RGUIMenuItem* RGUIToolBar::GetItemRecord(int index) const {
  const auto it = mpItems.find(index);
  return it == mpItems.end() ? nullptr : &it->second;
}

RGUIButton* RGUIToolBar::GetButton(int index) const {
  RGUIControl* child = GetChild(index);
  return child && child->ctControlType == kButtonType ? static_cast<RGUIButton*>(child) : nullptr;
}

// Unlike GetButton this also checks that the child is still alive, so the look setters below can
// skip dead ones.
RGUIButton* RGUIToolBar::LiveButton(int index) const {
  RGUIControl* child = GetChild(index);
  if (child == nullptr || !IsControlAlive(child, kButtonType)) return nullptr;
  return static_cast<RGUIButton*>(child);
}

void RGUIToolBar::SelectItem(int index) {
  if (index < 0 || index >= GetChildCount()) return;
  // Selecting needs toggling buttons, so a bar of style 0 is switched to style 2 first, and stays
  // there.
  if (iToggleStyle == 0) SetToggleStyle(2);
  RGUIControl* chosen = GetChild(index);
  if (chosen && !chosen->bToggled) chosen->SetToggled(true);
  // Only style 2 is exclusive. With item 0 on, SelectItem(2) turns item 2 on, item 0 off and sets
  // iSelectedIndex to 2; under another non-zero style item 0 would stay on.
  if (iToggleStyle == 2) {
    for (int i = 0; i < GetChildCount(); ++i) {
      RGUIControl* child = GetChild(i);
      if (child && child != chosen && child->bToggled) child->SetToggled(false);
    }
  }
  if (index != iSelectedIndex) {
    Invalidate();
    iSelectedIndex = index;
  }
}

// ---------------------------------------------------------------------------
// Buttons' look.

void RGUIToolBar::SetButtonsShape(const RGUIShape& shape) {
  // ApplySkin passes buttonShape itself, so this may be a self-assignment.
  buttonShape = shape;
  sButtonSkin.clear();
  bool changed = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIButton* button = LiveButton(i)) {
      button->CopyShape(buttonShape);
      changed = true;
    }
  }
  if (changed) InvalidateAll(false);
}

void RGUIToolBar::SetButtonsResource(const std::u16string& path) {
  buttonShape.Reset();
  sButtonSkin = path;
  bool changed = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr || button->sCurrentResource == path) continue;
    button->RemoveShape();
    button->SetCurrentResource(path);
    changed = true;
  }
  if (changed) InvalidateAll(false);
}

void RGUIToolBar::SetButtonIconLimits(float width, float height) {
  bool any = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr) continue;
    // The width compared is that of the icon image, not the limit. With limits of 32 by 32 already
    // stored and an image 24 wide, SetIconLimit is not called again but the bar is still laid out
    // anew.
    if (button->GetIconImageWidth() == width && button->iIconLimitH == height) continue;
    any = true;
    if (button->iIconLimitW != width || button->iIconLimitH != height) {
      button->SetIconLimit(width, height);
    }
  }
  if (any) InvalidateAll(false);
}

// The bar does not store this height: items inserted later take their limit from fTextHeight
// instead.
void RGUIToolBar::SetButtonsTextLimitHeight(float height) {
  bool changed = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr || button->iTextLimitH == height) continue;
    button->iTextLimitH = height;
    button->InvalidateAll(false);
    changed = true;
  }
  if (changed) InvalidateAll(false);
}

void RGUIToolBar::SetButtonIconPosition(int position) {
  iButtonIconPosition = position;
  bool changed = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr || button->iconPosition == position) continue;
    button->SetIconWithPosition(button->GetIconName(), position);
    changed = true;
  }
  // The items change size: the bar lays them out anew.
  if (changed) InvalidateAll(false);
}

// Reaches only buttons that are visible now, and the size is not stored for later items.
void RGUIToolBar::SetButtonIconSize(float width, float height) {
  bool changed = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr || !button->bVisible) continue;
    if (button->fMinIconWidth == width && button->fMinIconHeight == height) continue;
    button->fMinIconWidth = width;
    button->fMinIconHeight = height;
    button->InvalidateAll(false);
    changed = true;
  }
  // The items change size: the bar lays them out anew.
  if (changed) InvalidateAll(false);
}

// Existing buttons are not restyled here; the values take effect on items inserted afterwards.
// Orientation is not included, so CopyToolBar sets it separately. The click target is copied as a
// pointer, so both bars send to the same receiver.
void RGUIToolBar::CopyToolBarProperties(const RGUIToolBar& other) {
  if (&other == this) return;
  iButtonIconPosition = other.iButtonIconPosition;
  cButtonColor = other.cButtonColor;
  cIconColor = other.cIconColor;
  uAlpha = other.uAlpha;
  cTextColor = other.cTextColor;
  fTextHeight = other.fTextHeight;
  sButtonSkin = other.sButtonSkin;
  buttonShape = other.buttonShape;
  iToggleStyle = other.iToggleStyle;
  fMinItemWidth = other.fMinItemWidth;
  fMinItemHeight = other.fMinItemHeight;
  iBackgroundClickCommand = other.iBackgroundClickCommand;
  pBackgroundClickTarget = other.pBackgroundClickTarget;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Properties.

void RGUIToolBar::SetToggleStyle(int style) {
  iToggleStyle = style;
  toggleStyle = style;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child == nullptr) continue;
    child->SetToggleStyle(style);
    if (RGUIButton* button = LiveButton(i)) {
      // Style 0 buttons show a press by shifting and highlighting; in the other styles both are
      // off.
      button->bShiftWhenPressed = style == 0;
      button->bHighlightOnMouseOverOrPress = style == 0;
    }
  }
}

void RGUIToolBar::SetTextHeight(float height) {
  fTextHeight = height;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child == nullptr) continue;
    child->SetTextHeight(height);
    if (RGUIButton* button = LiveButton(i)) {
      button->iTextMinH = DpiScaleY(10);
      button->iTextLimitH = height;
      button->InvalidateAll(false);
    }
  }
  InvalidateAll(false);
}

float RGUIToolBar::GetTextHeight() const {
  if (fTextHeight != 0) return fTextHeight;
  RGUIControl* first = GetChild(0);
  return first ? first->GetTextHeight() : 0.0f;
}

float RGUIToolBar::GetTextWidth(int index) {
  RGUIControl* child = GetChild(index);
  return child ? child->GetTextWidth(0) : 0.0f;
}

void RGUIToolBar::SetTextColor(const RColorRGBA& colour) {
  cTextColor = colour;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* child = GetChild(i)) child->SetTextColor(colour);
  }
}

RColorRGBA RGUIToolBar::GetTextColor() const { return cTextColor; }

void RGUIToolBar::SetAlpha(int alpha) {
  if (alpha == GetAlpha()) return;
  // The stored value is held to 0..255, so 300 is kept as 255.
  uAlpha = static_cast<uint8_t>(std::clamp(alpha, 0, 255));
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* child = GetChild(i)) child->SetAlpha(alpha);
  }
}

uint8_t RGUIToolBar::GetAlpha() const { return uAlpha; }

void RGUIToolBar::SetColor(const RColorRGBA& colour) {
  cButtonColor = colour;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* child = GetChild(i)) child->SetColor(colour);
  }
}

RColorRGBA RGUIToolBar::GetColor() const { return cButtonColor; }

void RGUIToolBar::SetIconColor(const RColorRGBA& colour) {
  cIconColor = colour;
  for (int i = 0; i < GetChildCount(); ++i) {
    if (RGUIControl* child = GetChild(i)) child->SetIconColor(colour);
  }
}

RColorRGBA RGUIToolBar::GetIconColor() const { return cIconColor; }

void RGUIToolBar::SetBackgroundColor(const RColorRGBA& colour) {
  RGUIPanel::SetBackgroundColor(colour);
  bool touched = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIButton* button = LiveButton(i);
    if (button == nullptr) continue;
    touched = true;
    button->cButtonDiffuse = colour;
    if (button->pBackShape) {
      button->pBackShape->SetBackColor(colour);
      // The shadow is made to contrast with the back colour. For 100, 100, 100 the sum is 300, not
      // above 384, so it is lightened; for 200, 200, 200 the sum is 600 and it is darkened.
      button->pBackShape->cShadowColor =
          colour.r + colour.g + colour.b <= 384 ? colour.Lighten(0.5f) : colour.Darken(0.5f);
    } else {
      button->SetBackgroundSpriteColor(colour);
    }
  }
  if (touched) InvalidateAll(false);
}

RColorRGBA RGUIToolBar::GetBackgroundColor() const {
  // A hidden background reads as fully transparent black, whatever colour is stored.
  return bShowBackground ? cBackgroundColor : RColorRGBA(0, 0, 0, 0);
}

void RGUIToolBar::ApplySkin() {
  // A bar loaded from XML keeps its colours: nothing below, including the pass over the children,
  // runs for it.
  if (bLoadedFromXml) return;
  // The children take the skin first, so that the bar's own choices for its buttons, made below,
  // have the last word.
  ApplySkinToChildren();
  const RColorRGBA b = SkinBackground();
  const RColorRGBA t = SkinText();
  buttonShape.cBackColor = b;
  buttonShape.SetBackColor(b);
  // The frame follows the skin as well; the shape's own default would stay.
  buttonShape.SetFrameColor(b);
  SetButtonsShape(buttonShape);
  if (pBackShape) pBackShape->SetBackColor(b);
  cButtonColor = b;
  cTextColor = t;
  cIconColor = t;
  SetBackgroundColor(b);
  for (RGUIScrollBarV* bar : {GetVBar(), GetHBar()}) {
    if (bar) bar->SetColor(RColorRGBA(100, 100, 100, 255));
  }
  for (auto& [control, shown] : mpVisible) {
    (void)shown;
    if (!IsControlAlive(control)) continue;
    control->SetColor(b);
    control->SetTextColor(t);
  }
}

// ---------------------------------------------------------------------------
// Input and commands.

bool RGUIToolBar::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                              bool fromParent) {
  if (event == nullptr) return false;
  const uint32_t m = event->uMessage;
  // These messages are turned down before the panel is asked, so they reach no item through this
  // bar.
  if (m == 256 || m == 257 || m == 258 || m == 99) return false;
  if (!bPressed && m == 514 && iBackgroundClickCommand != 0 && bVisible) {
    const RRectF own = BarRect(rect, scale);
    if (RectContainsPoint(own, {event->fX, event->fY})) {
      RGUIControl* hit = FindControlAt(rect, scale, {event->fX, event->fY}, nullptr,
                                       kAnyControlType, 0, 64, nullptr);
      // Without a live control under the point no command is sent and the release goes on to the
      // panel as usual. When one is sent, the panel does not see the event and the receiver's
      // answer is returned.
      if (hit && IsControlAlive(hit)) {
        return RInput::SendMessageFrom(pBackgroundClickTarget, iBackgroundClickCommand, hit);
      }
    }
  }
  return RGUIPanel::HandleInput(rect, scale, event, fromParent);
}

bool RGUIToolBar::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // The bar's own scroll bars report here. Their moves only need a new layout and are handled
  // before the child checks.
  if (id == kVBarPositionId || id == kHBarPositionId) {
    Invalidate();
    return true;
  }
  if (sender == nullptr || !HasChild(sender)) {
    return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
  const int index = GetChildIndex(sender);
  const auto it = mpItems.find(index);
  // The id has to match the record's command, so another command sent by the same button is not
  // forwarded to the receiver.
  if (it == mpItems.end() || it->second.iCommand != id || it->second.target == nullptr) {
    return false;
  }
  // Read before SelectItem, which is virtual, so the iterator is not needed after it. Selecting
  // comes before sending, so the receiver already finds the new item in GetSelectedIndex.
  RInput* target = it->second.target;
  if (iToggleStyle == 2) SelectItem(index);
  return RInput::SendMessageFrom(target, id, sender);
}
