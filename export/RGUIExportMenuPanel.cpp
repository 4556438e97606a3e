// RGUIExportMenu: the panel itself - its parts, opening and closing, the
// auto-expand after opening, the layout of its items, drawing (with the
// PDF export's per-frame step) and input.
#include <algorithm>

#include "export/RExportFormats.h"
#include "export/RGUIExportItem.h"
#include "export/RGUIExportMenu.h"
#include "export/RPageSize.h"
#include "export/RPanelExport.h"
#include "foundation/RAppClock.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "render/RSpriteDrawing.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

using F = RExportFormats;

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kWheel = 522;
constexpr uint32_t kEscape = 9999;
constexpr int64_t kAutoExpandMs = 500;
constexpr int32_t kPreviewDoneId = 3000;
constexpr int32_t kPreviewFailedId = 3001;

}  // namespace

// Sets the starting state and creates the parts; it makes a new back button without looking for an
// earlier one, so it may run once per menu. The menu ends hidden until Open().
void RGUIExportMenu::BuildParts() {
  pOutlineNode = nullptr;
  pRenderedBitmap = nullptr;
  pSourceEditor = nullptr;
  bEditorWasInEditMode = false;
  pCanvas = nullptr;
  bLeaveEditorAfterSharing = false;
  bShown = false;
  bAutoExpandDone = false;
  iTargetMode = 0;
  // Zero means "not laid out yet": Update() then puts the items in place at once, with no
  // animation.
  fLaidOutWidth = fLaidOutHeight = 0;
  ctControlType = kType;
  // The button is not added to the children here: Update() places it, Draw() draws it and
  // SetVisible() shows it by hand.
  pBackButton = new RGUIButton(999, this, nullptr, true);
  pBackButton->SetText(u"");
  pBackButton->SetIcon(u"Icons/Simple/64x64/LeftArrowSmall?FlipH=true&Diffuse=" +
                       RColorRGBA{255, 255, 255, 255}.ToHexString(u"0x", true));
  pBackButton->SetSize(DpiScaleX(40), DpiScaleY(40));
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  sprBackdrop.SetVisible(false);
  RPageSize::SetDefault(RPageSize::DefaultForLanguage(RLang::GetInstance().GetCurrentCode()));
  SetZoomEnabled(false);
  EnsureScrollBars();
  ApplySkin();
  SetVisible(false);
}

std::u16string RGUIExportMenu::GetPreviewImagePath() {
  return RFile::GetAppDataFolder() + u"/.TEMP/ExportPreview/ExportPreview.png";
}

void RGUIExportMenu::RequestLayout() {
  // A laid-out height no size matches: the next update lays out.
  if (fLaidOutHeight != 0) fLaidOutHeight = -1;
  Invalidate();
}

// Clears the document and the items so that the menu can be filled anew. The loop may run forwards
// because DeleteLater() leaves the child list as it is for now.
void RGUIExportMenu::Reset() {
  sFileName.clear();
  pSourceEditor = nullptr;
  pCanvas = nullptr;
  bEditorWasInEditMode = false;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (child && child->parentRelationship == 0 && IsControlAlive(child, RGUIExportItem::kType) &&
        !IsControlPendingDeletion(child)) {
      // Deletion waits for the next frame, or longer while an editor saves:
      // until then the old item must neither draw nor take input.
      child->SetVisible(false);
      child->DeleteLater();
    }
  }
  // Makes the next Update() place the new items without animation.
  fLaidOutWidth = 0;
}

// Editor and canvas are kept as plain pointers, not owned; either may die while the menu is open,
// so later users check them first. The opening time restarts the wait for the auto-expand in
// Tick().
void RGUIExportMenu::Open(RGUIVevoMapEditor* editor, RGUIPanel* canvas,
                          const std::u16string& documentPath, int targetMode,
                          bool leaveEditorAfterSharing) {
  bShown = true;
  bAutoExpandDone = false;
  tOpenTime = RAppClock::GetFrameTime();
  sFileName = documentPath;
  iTargetMode = targetMode;
  bLeaveEditorAfterSharing = leaveEditorAfterSharing;
  pCanvas = canvas;
  pSourceEditor = editor;
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (IsControlAlive(child, RGUIExportItem::kType) && !IsControlPendingDeletion(child)) {
      static_cast<RGUIExportItem*>(child)->SetCaptionForMode(targetMode);
    }
  }
  if (canvas && IsControlAlive(canvas)) {
    const float zoom = canvas->GetZoomValue();
    // The scale undoes the canvas's zoom, so the preview is rendered at natural size: a zoom of
    // 0.5 gives 2. A zoom of zero or less would break the division and falls back to 1.
    StartPanelRenderJob(canvas, zoom > 0 ? 1.0f / zoom : 1.0f, kPreviewDoneId, kPreviewFailedId,
                        this, 0, true, false, nullptr, false);
  }
  SetVisible(true);
  // 350 scaled units wide, or less on a narrow screen so that 40 remain free: at a scale factor of
  // 1, a 360 wide screen gives 320.
  const float width = std::min(GetScreenWidth() - DpiScaleX(40), DpiScaleX(350));
  ShowSlideInFromRight(width, false, false);
  InvalidateAll(true);
}

void RGUIExportMenu::Close() {
  if (!bShown) return;
  bShown = false;
  sprBackdrop.SetVisible(false);
  HideSlideIn();
}

// Answers the first expanded item, or null when all are collapsed. Items waiting for deletion are
// still in the list and must be passed over.
RGUIExportItem* RGUIExportMenu::GetSelectedItem() const {
  for (int i = 0; i < GetChildCount(); ++i) {
    RGUIControl* child = GetChild(i);
    if (!IsControlAlive(child, RGUIExportItem::kType) || IsControlPendingDeletion(child)) continue;
    auto* item = static_cast<RGUIExportItem*>(child);
    if (item->IsExpanded()) return item;
  }
  return nullptr;
}

// Runs the auto-expand once per opening, then catches size changes that nobody announced. The base
// panel goes first and its result is what is returned.
bool RGUIExportMenu::Tick() {
  const bool result = RGUIPanel::Tick();
  if (bShown && !bAutoExpandDone && RAppClock::GetFrameTime() - tOpenTime > kAutoExpandMs) {
    const std::u16string title = RSettings::GetString(F::kSection, F::kGroup, F::kOpenPanelTitleKey,
                                                      F::kOpenPanelTitleDefault);
    for (int i = 0; i < GetChildCount(); ++i) {
      RGUIControl* child = GetChild(i);
      if (!IsControlAlive(child, RGUIExportItem::kType) || IsControlPendingDeletion(child)) {
        continue;
      }
      // Compares the displayed, possibly translated, title with the stored one.
      const char16_t* text = static_cast<RGUIExportItem*>(child)->GetTitleControl()->GetText();
      if (text && title == text) {
        static_cast<RGUIExportItem*>(child)->Expand();
        break;
      }
    }
    // Set whether or not a title matched, so the search is not repeated in each later frame.
    bAutoExpandDone = true;
  }
  if (bNeedsLayout || iWidth != fLaidOutWidth || iHeight != fLaidOutHeight) Update();
  if (bCopyAfterSave) FinishNativeCopy();
  return result;
}

// Stacks the items from top to bottom and records the size it did so for. The condition is tested
// again because Update() can also be reached without Tick().
void RGUIExportMenu::Update() {
  bool laidOut = false;
  if (bNeedsLayout || iWidth != fLaidOutWidth || iHeight != fLaidOutHeight) {
    fContentHeight = 0;
    sprBackdrop.SetPosition(0, 0);
    sprBackdrop.SetSize(GetScreenWidth(), GetScreenHeight());
    const bool animate = fLaidOutWidth != 0 && fLaidOutHeight != 0;
    if (animate) RInput::MarkActivity();
    const float itemWidth = iWidth - (GetVBar() ? GetVBar()->GetThickness() : 0);
    float y = 0;
    for (int i = 0; i < GetChildCount(); ++i) {
      RGUIControl* child = GetChild(i);
      if (!IsControlAlive(child, RGUIExportItem::kType) || IsControlPendingDeletion(child)) {
        continue;
      }
      auto* item = static_cast<RGUIExportItem*>(child);
      const float h = item->LayoutContent(itemWidth);
      if (animate) {
        item->AnimateToPosition(0, y);
        item->AnimateToSize(itemWidth, h);
      } else {
        item->SetPosition(0, y);
        item->SetSize(itemWidth, h);
      }
      item->Invalidate();
      // Neighbours overlap by 2 units, and the last item's overlap is added back for the content
      // height. Heights of 100 and 80 at a scale of 1 give positions 0 and 98 and a content height
      // of 178.
      y += h - DpiScaleY(2);
      fContentHeight = y + DpiScaleY(2);
    }
    fContentWidth = itemWidth;
    fLaidOutWidth = iWidth;
    fLaidOutHeight = iHeight;
    laidOut = true;
  }
  if (pBackButton) {
    // A negative x puts the button outside the panel, to the left of its edge: at a width of 40
    // and a scale of 1 it starts at -50.
    pBackButton->SetPosition(-(pBackButton->iWidth + DpiScaleX(10)),
                             (iHeight - pBackButton->iHeight) / 2);
  }
  RGUIPanel::Update();
  if (laidOut) UpdateContentBounds(true);
}

// Gives the size of the finished layout even while items are still moving towards it. Without
// items it returns false.
bool RGUIExportMenu::GetCustomContentBounds(RPointF& minOut, RPointF& maxOut) {
  if (fContentHeight <= 0) return false;
  minOut = RPointF{0, 0};
  maxOut = RPointF{fContentWidth, fContentHeight};
  return true;
}

// Also drives the PDF export: StepPdfExport() is called from here, so pages are written only while
// the menu is shown and drawn. The back button comes last because it lies outside the panel's own
// area.
void RGUIExportMenu::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  RRectF screen = ::GetScreenRect();
  sprBackdrop.Draw(screen, 1.0f);
  StepPdfExport();
  RGUIPanel::Draw(rect, scale);
  if (pBackButton && IsControlAlive(pBackButton)) {
    RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
    own.bottom = own.top + iHeight / scale;
    own.right = own.left + iWidth / scale;
    pBackButton->Draw(own, scale);
  }
}

// An input that misses the panel closes the menu and is reported as handled. Inside, the items get
// it first; what they leave is still claimed if it is a gesture, has a position, or is a wheel
// turn with the pointer inside.
bool RGUIExportMenu::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                 bool fromParent) {
  if (!bShown || event == nullptr) return false;
  if (event->uMessage == kLeftDown && GetVBar()) GetVBar()->StopAnimation(false);
  if (event->uMessage == kEscape) {
    bShown = false;
    sprBackdrop.SetVisible(false);
    HideSlideIn();
    return true;
  }
  RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  if (event->bHasPosition) {
    // Remembered between events, because a wheel event is judged by it and need not carry a
    // position itself.
    bPointerInside = event->fX >= own.left && event->fX < own.right && event->fY >= own.top &&
                     event->fY < own.bottom;
  }
  if (!InputHitsRect(own, event)) {
    Close();
    return true;
  }
  // The app hands a docked slide-in its input as a top control: its items
  // hear it as from their parent.
  (void)fromParent;
  if (RGUIPanel::HandleInput(rect, scale, event, true)) return true;
  return (event->uMessage == kWheel && bPointerInside) || event->bHasPosition || event->bGesture;
}

// A panel loaded from XML keeps the look and scrolling it was given there.
void RGUIExportMenu::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  sprBackdrop.cDiffuse = RColorRGBA{20, 20, 20, 255};
  sprBackdrop.SetAlpha(230);
  SetBackgroundColor(SkinBackground());
  if (GetVBar()) GetVBar()->SetWheelEnabled(true);
  SetAllowHorizontalScroll(false);
  SetAllowVerticalScroll(true);
}

void RGUIExportMenu::SetVisible(bool bShow) {
  sprBackdrop.SetVisible(bShow);
  if (pBackButton) pBackButton->SetVisible(bShow);
  RGUIPanel::SetVisible(bShow);
}
