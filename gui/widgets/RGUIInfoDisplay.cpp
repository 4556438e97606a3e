/*
 * Shows one help page at a time over the whole screen: a bar with title and close button, and a
 * scrolling panel below it. LoadPage parses the text into the kept document and marks the layout
 * stale; the next Update sizes the parts and calls BuildPage, which fills the panel and the links
 * map that Jump reads. While bLoading is set, Update just asks for another pass, until
 * kPageReadyCommand reaches OnCommand. bPageLoaded gates input and the other commands; ClosePage
 * clears it and posts the close command.
 */
#include "gui/widgets/RGUIInfoDisplay.h"

#include "foundation/RFile.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"

namespace {

constexpr int kInfoDisplayType = 54;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

}  // namespace

RGUIInfoDisplay::RGUIInfoDisplay(bool bUseDPI) : RGUIPanel(bUseDPI) {
  ctControlType = kInfoDisplayType;
  BuildParts();
}

// The page's blocks and the three children are the panel's to destroy.
RGUIInfoDisplay::~RGUIInfoDisplay() { links.clear(); }

RGUIControl* RGUIInfoDisplay::Create(bool bUseDPI) { return new RGUIInfoDisplay(bUseDPI); }

float RGUIInfoDisplay::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIInfoDisplay::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

void RGUIInfoDisplay::BuildParts() {
  pClose = new RGUIButton(bUseDPI);
  pClose->Init(this);
  pClose->iCommandId = kCloseButtonCommand;
  pClose->SetIconWithPosition(u"Icons/Simple/64x64/X", pClose->GetIconPosition());
  pClose->iIconLimitW = ScaleX(18);
  pClose->iIconLimitH = ScaleY(18);
  pClose->SetCurrentResource(u"");
  AddChild(pClose);

  pTitle = new RGUITextWithIcon(bUseDPI);
  pTitle->SetTextHeight(ScaleY(20));
  pTitle->SetIcon(u"App/ZozuVedOdod");
  AddChild(pTitle);

  pPage = new RGUIPanel(bUseDPI);
  pPage->bAllowHorizontalScroll = false;
  pPage->bAllowVerticalScroll = true;
  AddChild(pPage);

  // The display itself stays put and only pPage scrolls, which keeps the title bar in view.
  bAllowVerticalScroll = false;
  bAllowHorizontalScroll = false;
  // A full-screen page: nothing behind it shows through.
  for (RGUIPanel* panel : {static_cast<RGUIPanel*>(this), pPage}) {
    panel->BackgroundSprite().SetAnimationGroup(u"GUI/Misc");
    panel->BackgroundSprite().SetAnimation(u"WhitePixel");
  }
  // Comes after the children exist, since it colours them; the null tests in ApplySkin would
  // silently skip a missing one.
  ApplySkin();
}

// The display is shown, the old blocks are removed and the new close command and target are stored
// before the text is read, so a false answer leaves an empty display on the screen.
bool RGUIInfoDisplay::LoadPage(const std::u16string& path, bool fromAsset, int closeCommand,
                               RInput* closeTarget) {
  SetVisible(true);
  if (pPage) pPage->RemoveAllChildren();
  // The map holds plain pointers to blocks of the page just emptied, so the two are cleared
  // together.
  links.clear();
  iCloseCommand = closeCommand;
  pCloseTarget = closeTarget;
  std::u16string text;
  const bool read = fromAsset ? RFile::ReadAssetText(path, text) : RFile::ReadTextFile(path, text);
  if (!read || !document.Parse(text)) return false;
  // BuildPage and the title search compare with lower-case names; without this step a page written
  // with "Title" or "Contents" would not match.
  document.GetRoot().LowerCaseNames();
  uint32_t counter = 0;
  if (RXMLTag* title = document.GetRoot().FindDescendantN(u"title", counter, 1)) {
    pTitle->SetText(title->GetValue().c_str());
  }
  bPageLoaded = true;
  // No block is made here: the layout needs the screen size, which Update reads.
  InvalidateAll(false);
  return true;
}

void RGUIInfoDisplay::ClosePage() {
  if (pPage) pPage->RemoveAllChildren();
  links.clear();
  bPageLoaded = false;
  RInput::PostMessageFrom(pCloseTarget, iCloseCommand, this);
}

// An entry whose text matched no title has no link, and a click on it does nothing. The page goes
// to its end first, so the scroll to the heading starts from the same place wherever the reader
// was.
void RGUIInfoDisplay::Jump(RGUIControl* entry) {
  auto it = links.find(entry);
  if (it == links.end() || !pPage) return;
  pPage->ScrollToBottomRight();
  pPage->ScrollToControl(it->second, 5, 5, 5, 5, true, true, true, true, false, 1.5f, false,
                         true);
}

bool RGUIInfoDisplay::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  // The job's end arrives whatever became of the page meanwhile.
  if (id == kPageReadyCommand) {
    bLoading = false;
    Invalidate();
    return true;
  }
  if (!bPageLoaded) return false;
  switch (id) {
    case kCloseCommand:
    case kCloseButtonCommand:
      ClosePage();
      return true;
    case kEntryClickedCommand:
      Jump(sender);
      return true;
    case kEntryPressedCommand:
    case kConsumedCommand:
      return true;
    default:
      return RGUIPanel::OnCommand(id, sender, data1, data2);
  }
}

// rect is the parent's area. Offsets and sizes are divided by scale: with scale 2, rect.left 10,
// iRelativeX 100 and iWidth 400, the display spans 60 to 260.
bool RGUIInfoDisplay::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                  bool fromParent) {
  if (event == nullptr || !bPageLoaded) return false;
  RRectF own;
  own.top = rect.top + iRelativeY / scale;
  own.left = rect.left + iRelativeX / scale;
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  const bool inside = event->bHasPosition &&
                      RectContainsPoint(own, RPointF{event->fX, event->fY});
  // Message 9999 closes from anywhere; message 513 does so only with a position outside the
  // display.
  if (event->uMessage == 9999 || (event->uMessage == 513 && event->bHasPosition && !inside)) {
    ClosePage();
    return true;
  }
  if (RGUIPanel::HandleInput(rect, scale, event, fromParent)) return true;
  // An event inside that no part used still counts as handled, so it does not go on to what lies
  // behind.
  return inside;
}

void RGUIInfoDisplay::Update() {
  if (!bVisible) return;
  if (bLoading) {
    Invalidate();
    return;
  }
  const float sw = GetScreenWidth();
  const float sh = GetScreenHeight();
  if (bNeedsRebuild || sw != fLastWidth || sh != fLastHeight || HasScreenSizeChanged()) {
    RememberScreenSize();
    SetPosition(0, 0);
    SetSize(sw, sh);
    // With unscaled units on a 1000 x 700 screen the close button is 40 wide at x 950, leaving 10
    // at the right edge, and the page is 1000 x 650 from y 50.
    const float bar = ScaleY(50);
    pTitle->SetSize(sw - bar, bar);
    pTitle->SetPosition(ScaleX(10), 0);
    pClose->SetSize(bar - ScaleX(10), bar);
    pClose->SetPosition(sw - bar, 0);
    pPage->SetSize(sw, sh - bar);
    pPage->SetPosition(0, bar);
    // Reads iWidth for its column width, so it has to follow SetSize.
    BuildPage();
  }
  RGUIPanel::Update();
  fLastWidth = sw;
  fLastHeight = sh;
}

void RGUIInfoDisplay::ApplySkin() {
  if (bLoadedFromXml) return;
  // The children take their own skin first; the colours set below then replace it where the
  // display wants others.
  ApplySkinToChildren();
  if (pClose) {
    pClose->SetColor(Skin(8));
    const RColorRGBA red = Skin(6);
    pClose->SetShape(RGUIShape::kRoundRect, red, red, red, red, false, 2, 10, 0, 0, 0);
  }
  if (pTitle) pTitle->SetTextColor(Skin(8));
  if (pPage) pPage->SetBackgroundColor(Skin(2));
  SetBackgroundColor(Skin(2));
}
