// RGUIColorPicker: the palette editor - opening a user palette, adding,
// deleting and moving colour groups, naming, saving and deleting the
// palette, and the user palette file.
#include <algorithm>
#include <cmath>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollDrag.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUIColorPicker.h"
#include "styles/RGUIColorPreset.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// Edits one user palette in an XML document held in memory and writes the file only when the
// palette is saved or its deletion confirmed. Opening finds or creates the palette's element and
// builds one preset button per colour group. From then on the buttons in the panel and the groups
// in the element must keep the same order, because command ids carry the index of an item; adding,
// deleting and moving each look after both lists and the ids. A move starts in BeginPaletteMove,
// swaps neighbours as the pointer passes them, goes on scrolling from Tick near an edge, and ends
// on release.
constexpr uint32_t kMove = 512;
constexpr uint32_t kLeftUp = 514;
constexpr int kMessageEdge = 1;
constexpr RColorRGBA kNoColour{0, 0, 0, 0};

std::u16string Tr(const std::u16string& english) {
  return RLang::GetInstance().Translate(english);
}

void Tell(const std::u16string& english) { RInput::QueueActionBarMessage(Tr(english), kMessageEdge); }

// Leaves kNoColour untouched; otherwise a missing colour would turn into {0, 0, 0, 254}, a real
// black, and later tests for "none" would fail.
RColorRGBA WithAlpha254(RColorRGBA c) {
  if (c != kNoColour) c.a = 254;
  return c;
}

std::u16string NameOf(const RXMLTag* palette) {
  const std::u16string* name = palette ? palette->GetAttribute(u"name") : nullptr;
  return name ? *name : std::u16string();
}

// Ids belong to a position, not to a button. Two items that trade places therefore trade ids as
// well, so kFirstMoveId + 3 still means the item at index 3. The delete buttons carry ids of their
// own and follow when both exist.
void SwapCommandIds(RGUIColorPreset* a, RGUIColorPreset* b) {
  std::swap(a->iCommandId, b->iCommandId);
  std::swap(a->iClickCommandId, b->iClickCommandId);
  std::swap(a->iPressCommandId, b->iPressCommandId);
  std::swap(a->iLongPressCommandId, b->iLongPressCommandId);
  RGUIButton* da = a->GetDeleteButton();
  RGUIButton* db = b->GetDeleteButton();
  if (da != nullptr && db != nullptr) {
    std::swap(da->iCommandId, db->iCommandId);
    std::swap(da->iClickCommandId, db->iClickCommandId);
    std::swap(da->iPressCommandId, db->iPressCommandId);
    std::swap(da->iLongPressCommandId, db->iLongPressCommandId);
  }
}

}  // namespace

std::u16string RGUIColorPicker::PaletteFolder() { return RFile::GetAppDataFolder() + u"/Schema"; }

std::u16string RGUIColorPicker::PaletteFilePath() {
  return PaletteFolder() + u"/UserColorSchemaList.xml";
}

RGUIColorPreset* RGUIColorPicker::GetPaletteItem(int index) const {
  // The cast gives null for a missing child as well as for one that is no colour preset, so
  // callers test the result.
  return dynamic_cast<RGUIColorPreset*>(pPresetPanel->GetChild(index));
}

int RGUIColorPicker::GetPaletteItemCount() const { return pPresetPanel->GetChildCount(); }

// The index must be the place the item gets in the panel: it is built into three ids, and
// OnPaletteCommand subtracts the base to get it back.
RGUIColorPreset* RGUIColorPicker::MakePaletteItem(int index, const RXMLTag* group) {
  auto* item = new RGUIColorPreset(kFirstPresetId + index, kFirstDeleteId + index,
                                   kFirstMoveId + index, this, nullptr, bUseDPI);
  item->ReadColorGroup(group);
  pPresetPanel->AddChild(item);
  return item;
}

// ---------------------------------------------------------------------------
// Opening.

void RGUIColorPicker::OpenPaletteEditor(int32_t confirmId, int32_t cancelId, RInput* receiver,
                                        const std::u16string& paletteName) {
  // Reset first, because RemoveAllChildren below takes out the items this pointer could refer to.
  pMovingItem = nullptr;
  fAutoScrollSpeed = 0;
  ClearTargets();
  sEditedName = paletteName;
  iMode = 1;

  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const auto roundedPath = [this] {
    auto* path = new RSpritePathAdvance();
    path->AddRoundRectRadius({0, 0}, {SX(80), SY(50)}, SX(10));
    return path;
  };
  RSpritePathAdvance* shadow = roundedPath();
  // The shadow flag keeps this target out of the fill and frame searches, so its black is not
  // stored as a palette colour. Targets are drawn in the order of the list, so it also has to lie
  // before the fill and the frame.
  shadow->bPathIsShadow = true;
  AddColorTarget(u"", u"", shadow, SX(15), SY(15), SX(143), SY(78), {0, 0, 0, 255}, false);

  RColorRGBA fillColour = skin.GetColor(6);
  fillColour.a = 254;
  RSpritePathAdvance* fill = roundedPath();
  fill->bFill = true;
  fill->cFillColor = fillColour.Lighten(0.5f);
  AddColorTarget(u"Icons/Simple/64x64/Fill", u"", fill, SX(10), SY(10), SX(149),
                 SY(86), fillColour, true);

  RColorRGBA frameColour = skin.GetTextColor();
  frameColour.a = 254;
  RSpritePathAdvance* frame = roundedPath();
  frame->SetLineWidth(SX(4));
  AddColorTarget(u"Icons/Simple/64x64/Frame", u"", frame, SX(10), SY(10), SX(150),
                 SY(85), frameColour, true);

  auto* title = new RSpriteTextSingleline();
  title->SetText(Tr(u"Title"));
  title->SetTextHeight(SY(22));
  AddColorTarget(u"Icons/Simple/64x64/Title", u"", title, SX(65), SY(36), SX(120),
                 SY(30), {0, 0, 0, 254}, true);

  pPresets = nullptr;
  bShowTransparent = false;
  bPresetMode = false;
  bOpen = true;
  bShown = true;
  // iMode is already 1 at this point; SetVisible shows the title field in that mode only.
  SetVisible(true);
  // Samples go to the target selected in the bar, so one is chosen before the first drag.
  pTargetBar->SelectItem(pTargetBar->FirstVisibleItem());
  iConfirmId = confirmId;
  iCancelId = cancelId;
  commandReceiver = receiver;
  SetSize(std::min(SX(470), GetScreenWidth()), std::min(SY(530), GetScreenHeight()));
  SetPosition((GetScreenWidth() - iWidth) / 2, (GetScreenHeight() - iHeight) / 2);
  // A drag or a sample of an earlier showing does not carry over.
  bHueDrag = bSquareDrag = bHueMoved = bSquareMoved = false;
  sprHueMarker.SetVisible(false);
  sprShadeMarker.SetVisible(false);

  pPresetPanel->RemoveAllChildren();
  // The transparent button is laid out as a child of this panel, so its pointer is dropped along
  // with the children.
  pTransparentButton = nullptr;
  // Points into the old document, which the next assignment destroys.
  pEditedPalette = nullptr;

  pPaletteDoc = std::make_unique<RXMLDocument>();
  const std::u16string path = PaletteFilePath();
  bPaletteFileDamaged = false;
  if (pPaletteDoc->LoadFile(path)) {
    if (!sEditedName.empty()) {
      // A name that the list does not hold leaves this null, and a new palette is made further
      // down.
      pEditedPalette = pPaletteDoc->GetRoot().FindChildByAttribute(u"Palette", u"name",
                                                                  sEditedName);
    }
    if (pEditedPalette != nullptr) {
      for (uint32_t i = 0; i < pEditedPalette->GetChildCount(); ++i) {
        MakePaletteItem(static_cast<int>(i), pEditedPalette->GetChildAt(i));
      }
      pTitleField->SetText(sEditedName.c_str());
    }
  } else {
    // Whatever the file holds is the user's: it is set aside, never
    // written over, before the first save.
    bPaletteFileDamaged = RFile::FileExists(path);
    if (bPaletteFileDamaged) LogMessage("the user palette list does not load; kept as it is");
    pPaletteDoc = std::make_unique<RXMLDocument>();
  }
  RXMLTag& root = pPaletteDoc->GetRoot();
  // A fresh document, as after a failed load, can have a root without a name; it gets one before
  // palettes are added.
  if (root.GetName().empty()) root.SetName(u"Schema");

  // Covers a new palette, a file that did not load and a name not found. The first free name is
  // taken: "My Palette", then "My Palette 2", "My Palette 3" and so on, in the user's language.
  // The element lives only in memory until it is saved.
  if (pEditedPalette == nullptr) {
    const std::u16string base = Tr(u"My Palette");
    std::u16string name = base;
    for (int n = 2; n < 100000 && root.FindChildByAttribute(u"Palette", u"name", name); ++n) {
      name = base + u" " + RStringUtils::ToUTF16(std::to_string(n));
    }
    pEditedPalette = root.AddNewChild(u"Palette");
    pEditedPalette->SetAttribute(u"name", name);
    pTitleField->SetText(name.c_str());
  }
  SetButtonTexts();
  pPresetPanel->ScrollToTopLeft();
  pPresetPanel->SetBackgroundColor(skin.GetColor(1));
  pTitle->SetVisible(false);
  InvalidateAll(false);
  AddToTopLayer(this);
}

// ---------------------------------------------------------------------------
// Commands.

bool RGUIColorPicker::OnPaletteCommand(int id) {
  // Deletes occupy the ids from kFirstDeleteId up to kFirstMoveId and moves the 2000 after that;
  // the distance from the base is the item's index.
  if (id >= kFirstDeleteId && id < kFirstMoveId) {
    DeletePaletteColor(id - kFirstDeleteId);
    return true;
  }
  if (id >= kFirstMoveId && id < kFirstMoveId + 2000) {
    BeginPaletteMove(id - kFirstMoveId);
    return true;
  }
  switch (id) {
    case kAddColorId: {
      const int count = GetPaletteItemCount();
      if (count >= kMaxPaletteColors) {
        Tell(u"25 is the limit. Remove a color first.");
        return true;
      }
      // The hint appears while the second and the fourth colour are being added, once there is
      // something to reorder.
      if (count == 1 || count == 3) Tell(u"Long-press an item to move it.");
      AddColorGroupToPalette();
      // The child count exceeds the old one only if a group was really added. The button is then
      // built from that last group, which keeps panel and document level.
      if (pEditedPalette != nullptr &&
          pEditedPalette->GetChildCount() > static_cast<uint32_t>(count)) {
        RGUIColorPreset* item = MakePaletteItem(count, pEditedPalette->GetLastChild());
        Invalidate();
        pPresetPanel->ScrollToControl(item, 0, 0, 0, 0, true, false, false, false, false, 1,
                                      false, true);
      }
      return true;
    }
    case -108:
      // Only a named palette shares the row with the delete button, so only then does the field
      // widen over it; the next case returns it to the two thirds used by LayOutFull.
      if (!sEditedName.empty()) pTitleField->AnimateWidth(iWidth - SX(40));
      return true;
    case -109:
      if (!sEditedName.empty()) pTitleField->AnimateWidth((iWidth - SX(80)) * 2 / 3);
      return true;
    case -110:
    case -111:
      pTitleField->SetActivated(false, nullptr, true, true);
      return true;
    case kDeletePaletteId:
      // Only asks. The answer comes back as one of the two command ids passed here, and nothing is
      // deleted before that.
      ShowActionBarWithTwoButtons(Tr(u"Delete Palette?"), Tr(u"Delete"), kDeleteConfirmedId,
                                  Tr(u"Cancel"), kDeleteRefusedId, this, 5000, true, 0, true,
                                  kMessageEdge);
      return true;
    case kDeleteConfirmedId:
      CloseAllActionBars();
      if (!sEditedName.empty() && pEditedPalette != nullptr) {
        pPaletteDoc->GetRoot().DeleteChild(pEditedPalette);
        // The element is gone from the document, so the pointer must not be used again.
        pEditedPalette = nullptr;
        if (!SaveUserPalettes()) return true;
      }
      PostResult(iConfirmId);
      Close();
      return true;
    case kDeleteRefusedId:
      CloseAllActionBars();
      return true;
    default:
      return false;
  }
}

void RGUIColorPicker::AddColorGroupToPalette() {
  if (iMode != 1 || pEditedPalette == nullptr) return;
  RColorRGBA fill = WithAlpha254(GetFillTargetColor());
  RColorRGBA frame = WithAlpha254(GetFrameTargetColor());
  const RColorRGBA text = WithAlpha254(GetTextTargetColor());
  // A group needs a fill or a frame to be visible; with neither, it gets a black frame.
  if (frame == kNoColour && fill == kNoColour) frame = RColorRGBA(0, 0, 0, 254);
  if (fill == kNoColour && text != kNoColour) {
    // Text without a fill gets a background it can be read on. {100, 100, 100} sums to 300, below
    // 577, and takes white; {200, 200, 200} sums to 600 and takes black.
    fill = text.r + text.g + text.b < 577 ? RColorRGBA(255, 255, 255, 254)
                                          : RColorRGBA(0, 0, 0, 254);
  }
  // The preset button stores the colours as it will show them.
  RGUIColorPreset sample(bUseDPI);
  sample.SetPresetColors(fill, frame, text);
  RXMLTag* group = pEditedPalette->AddNewChild(u"ColorGroup");
  group->SetAttributeColor(u"cColorBackground", sample.GetBackColor());
  group->SetAttributeColor(u"cColorFrame", sample.GetFrameColor());
  group->SetAttributeColor(u"cColorTitle", sample.GetTextColor());
  // The editor has a single text colour, which serves for both title and text.
  group->SetAttributeColor(u"cColorText", sample.GetTextColor());
}

void RGUIColorPicker::DeletePaletteColor(int index) {
  if (pEditedPalette == nullptr || index < 0 || index >= GetPaletteItemCount()) return;
  RGUIColorPreset* item = GetPaletteItem(index);
  // An item being edited or otherwise active is deactivated before it leaves the panel.
  if (item != nullptr && item->bActivated) item->SetActivated(false, nullptr, true, true);
  if (item == pMovingItem) pMovingItem = nullptr;
  // Out of the list at once, so the later colours move down now.
  pPresetPanel->RemoveChild(item);
  // Deferred, since the command can come from the item's own delete button, which may still be at
  // work.
  if (item != nullptr) item->DeleteLater();
  if (static_cast<uint32_t>(index) < pEditedPalette->GetChildCount()) {
    pEditedPalette->DeleteChildAt(static_cast<uint32_t>(index));
  }
  // The later items have moved down one place and their ids must follow: deleting index 1 of four
  // turns the former 2 and 3 into 1 and 2.
  for (int i = index; i < GetPaletteItemCount(); ++i) {
    if (RGUIColorPreset* later = GetPaletteItem(i)) later->DecrementCommandIds();
  }
  Invalidate();
}

// All checks come before the first change, and a failed one leaves the editor open with a message.
// The palette being edited is left out of the name check, so it can be saved again under its own
// name. Names are compared exactly after trimming, so a difference in case makes another name.
void RGUIColorPicker::SavePalette() {
  const char16_t* raw = pTitleField->GetText();
  const std::u16string title = RStringUtils::Trimmed(raw ? std::u16string(raw) : u"");
  if (GetPaletteItemCount() == 0) {
    Tell(u"You must add at least one color.");
    return;
  }
  if (title.empty()) {
    Tell(u"Please enter a palette title.");
    return;
  }
  RXMLTag& root = pPaletteDoc->GetRoot();
  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    RXMLTag* other = root.GetChildAt(i);
    if (other != pEditedPalette && other->GetName() == u"Palette" && NameOf(other) == title) {
      Tell(u"Palette already exists, enter another name.");
      return;
    }
  }
  pEditedPalette->SetAttribute(u"name", title);
  // On failure the document is kept and the editor stays open, so the user can try again.
  if (!SaveUserPalettes()) return;
  pPaletteDoc.reset();
  PostResult(iConfirmId);
  Close();
}

// ---------------------------------------------------------------------------
// The file.

bool RGUIColorPicker::SetDamagedPaletteFileAside() {
  const std::u16string path = PaletteFilePath();
  // True means that the path may be written: the file loaded, or there is none any more.
  if (!bPaletteFileDamaged || !RFile::FileExists(path)) return true;
  // If the rename fails, the caller must not save, or the unreadable file would be overwritten.
  if (!RFile::Rename(path, path + u".bad")) {
    LogMessage("the unreadable user palette list could not be set aside");
    return false;
  }
  // Cleared so that the next save does not move the newly written, good file aside.
  bPaletteFileDamaged = false;
  LogMessage("the unreadable user palette list was set aside");
  Tell(u"Your palettes could not be read. The file was kept as UserColorSchemaList.xml.bad.");
  return true;
}

bool RGUIColorPicker::SaveUserPalettes() {
  if (pPaletteDoc == nullptr) return false;
  const std::u16string folder = PaletteFolder();
  // The order matters, and the first failure stops the rest: the folder must exist, then a damaged
  // file is moved away, and only then is the list written.
  const bool saved = (RFile::IsFolder(folder) || RFile::CreateFolder(folder)) &&
                     SetDamagedPaletteFileAside() && SaveUserColorSchemaList(*pPaletteDoc);
  if (!saved) {
    Tell(u"Failed to save palette.");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Moving a colour group.

void RGUIColorPicker::BeginPaletteMove(int index) {
  if (pEditedPalette == nullptr || index < 0 || index >= GetPaletteItemCount()) return;
  RGUIColorPreset* item = GetPaletteItem(index);
  if (item == nullptr) return;
  pMovingItem = item;
  // An item that is still sliding counts as being at its target, so the slot remembered here is
  // its resting place and not a point on the way.
  const float x = item->RawTargetX() != kNoTarget ? item->RawTargetX() : item->iRelativeX;
  const float y = item->RawTargetY() != kNoTarget ? item->RawTargetY() : item->iRelativeY;
  rMovingRest = {y, x, y + item->iHeight, x + item->iWidth};
  const float scale = fLastScale > 0 ? fLastScale : 1.0f;
  const float panelLeft = rLastScreen.left + pPresetPanel->iRelativeX / scale;
  const float contentX = (ptLastPointer.x - panelLeft) * scale +
                         pPresetPanel->GetHorizontalScrollPosition();
  // The distance between pointer and item edge is kept so the item does not jump when it is picked
  // up. A pointer at 150, panel left at 100, scale 2 and scroll 30 give content X 130; an item at
  // 110 yields 20.
  fGrabOffset = contentX - item->iRelativeX;
  item->CancelPress();
  pPresetPanel->CancelPress();
  // Ends presses and scroll drags, so the same pointer movement does not scroll the panel as well.
  StopScrollDragsExcept(nullptr);
}

void RGUIColorPicker::EndPaletteMove() {
  if (pMovingItem != nullptr) {
    // The order is already final, because the swaps happen during the drag; the item only glides
    // into the slot that is free now.
    pMovingItem->AnimateToPosition(rMovingRest.left, rMovingRest.top);
    pMovingItem->CancelPress();
  }
  pPresetPanel->CancelPress();
  StopScrollDragsExcept(nullptr);
  pMovingItem = nullptr;
  fAutoScrollSpeed = 0;
}

// Returns true for every event, also for those it does not act on, so that a move in progress
// keeps the pointer to itself.
bool RGUIColorPicker::HandlePaletteMove(const RInputEvent* event, const RPointF& point) {
  if (event->uMessage == kMove) {
    ptLastPointer = point;
    DragPaletteItem(point, true);
  } else if (event->uMessage == kLeftUp) {
    EndPaletteMove();
  }
  return true;
}

// Swaps the dragged item with the one under the pointer, moves it, and sets the scroll speed for
// Tick. With moving false the item is not placed here; Tick does that itself while the content
// scrolls.
void RGUIColorPicker::DragPaletteItem(const RPointF& pointer, bool moving) {
  if (pMovingItem == nullptr) return;
  const float scale = fLastScale > 0 ? fLastScale : 1.0f;
  const float panelLeft = rLastScreen.left + pPresetPanel->iRelativeX / scale;
  const float contentX =
      (pointer.x - panelLeft) * scale + pPresetPanel->GetHorizontalScrollPosition();
  const int dragged = pPresetPanel->GetChildIndex(pMovingItem);
  for (int i = 0; i < GetPaletteItemCount(); ++i) {
    RGUIColorPreset* other = GetPaletteItem(i);
    // An item that is still sliding is left out, or it would be swapped back while it passes under
    // the pointer.
    if (other == nullptr || other == pMovingItem || other->RawTargetX() != kNoTarget) continue;
    if (contentX < other->iRelativeX || contentX > other->iRelativeX + other->iWidth) continue;
    // Taken before the other item is sent away. When A is dragged over B, B glides into A's old
    // slot and B's rectangle becomes the free slot for A.
    const RRectF otherRect{other->iRelativeY, other->iRelativeX,
                           other->iRelativeY + other->iHeight,
                           other->iRelativeX + other->iWidth};
    pPresetPanel->SwapChildren(dragged, i);
    // The document follows the panel, provided both indices exist there.
    if (pEditedPalette != nullptr &&
        static_cast<uint32_t>(std::max(dragged, i)) < pEditedPalette->GetChildCount()) {
      pEditedPalette->SwapChildren(static_cast<uint32_t>(dragged), static_cast<uint32_t>(i));
    }
    other->AnimateToPosition(rMovingRest.left, rMovingRest.top);
    rMovingRest = otherRect;
    SwapCommandIds(pMovingItem, other);
    // One swap per call: after it, the index in dragged no longer belongs to the moving item.
    break;
  }
  if (moving) pMovingItem->SetPosition(contentX - fGrabOffset, pMovingItem->iRelativeY);

  const float width = pPresetPanel->RawTargetWidth() != kNoTarget ? pPresetPanel->RawTargetWidth()
                                                                  : pPresetPanel->iWidth;
  const float stripLeft = panelLeft;
  const float stripRight = panelLeft + width / scale;
  const float zone = width / scale / 6;
  const float speed = SX(10);
  if (zone <= 0) {
    fAutoScrollSpeed = 0;
  } else if (pointer.x < stripLeft + zone) {
    // Speed grows evenly towards the edge. For a strip from 0 to 600 the zone is 100 wide, so a
    // pointer at 25 scrolls left at three quarters of the speed. Beyond the edge it exceeds the
    // full speed.
    fAutoScrollSpeed = -speed * (stripLeft + zone - pointer.x) / zone;
  } else if (pointer.x > stripRight - zone) {
    fAutoScrollSpeed = speed * (pointer.x - (stripRight - zone)) / zone;
  } else {
    fAutoScrollSpeed = 0;
  }
}

bool RGUIColorPicker::Tick() {
  if (!bOpen) return false;
  const bool result = RGUIControl::Tick();
  TickChildren();
  if (iMode == 1 && pMovingItem != nullptr && fAutoScrollSpeed != 0) {
    // Content slides under a pointer that may be at rest and send no events, so the swap test is
    // repeated here with the last known position.
    DragPaletteItem(ptLastPointer, false);
    if (pMovingItem != nullptr) {
      const float scale = fLastScale > 0 ? fLastScale : 1.0f;
      const float panelLeft = rLastScreen.left + pPresetPanel->iRelativeX / scale;
      const float contentX = (ptLastPointer.x - panelLeft) * scale +
                             pPresetPanel->GetHorizontalScrollPosition();
      // Placed anew from the scroll position on each tick, so the item stays with the pointer
      // instead of drifting off with the content.
      pMovingItem->SetPosition(contentX - fGrabOffset, pMovingItem->iRelativeY);
      const RPointF at = pPresetPanel->GetScrollPosition();
      pPresetPanel->SetScrollPositionImmediate(at.x + fAutoScrollSpeed, at.y);
    }
  }
  return result;
}
