/*
 * Draws a button as a card: a header band, a content control, a footer band and an optional edit
 * button that overhangs the top right corner. Update computes the layout, and OutputCard replays
 * it for the screen, SVG and PDF alike. The content is owned through pContent but is not a child,
 * so its update, tick, output, saving and deletion are done by hand here. The edit button is a
 * child that pEditButton also names. A header or footer control takes precedence over the text
 * line of the same band.
 */
#include "gui/core/RGUIContentButton.h"

#include <algorithm>

#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RControlOutput.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpritePathAdvance.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr RColorRGBA kNoColour{0, 0, 0, 0};

void Shift(RRectF& rect, float by) {
  rect.top += by;
  rect.left += by;
  rect.bottom += by;
  rect.right += by;
}

bool LineHasRtl(RSpriteTextSingleline& line) {
  // Brings the layout up to date before its runs are read; a line without runs counts as not
  // right-to-left.
  line.layout.Update(false);
  for (const auto& [key, run] : line.layout.mpRuns) {
    if (run.rightToLeft) return true;
  }
  return false;
}

bool Alive(RGUIControl* c) { return c != nullptr && IsControlAlive(c, kAnyControlType); }

}  // namespace

RGUIContentButton::RGUIContentButton(bool bUseDPI)
    : RGUIButton(bUseDPI),
      txtHeader(std::make_unique<RSpriteTextSingleline>()),
      txtFooter(std::make_unique<RSpriteTextSingleline>()) {
  // Runs after both text lines exist, because methods of this class such as SetTextColor
  // dereference them unchecked.
  InitCard();
}

RGUIContentButton::RGUIContentButton(int commandId, int editCommandId, RInput* receiver,
                                     RGUIControl* secondTarget, bool bUseDPI)
    : RGUIButton(commandId, receiver, secondTarget, bUseDPI),
      txtHeader(std::make_unique<RSpriteTextSingleline>()),
      txtFooter(std::make_unique<RSpriteTextSingleline>()) {
  InitCard();
  // Command id 0 means a card without an edit button; the other methods test pEditButton before
  // using it.
  if (editCommandId == 0) return;
  pEditButton = new RGUIButton(editCommandId, receiver, secondTarget, bUseDPI);
  pEditButton->SetCurrentResource(u"GUI/Buttons/Round");
  pEditButton->SetColor({255, 255, 255, 255});
  pEditButton->SetIcon(u"Icons/Simple/64x64/Pencil1");
  pEditButton->SetIconColor({20, 20, 20, 255});
  pEditButton->SetIconLimit(DpiScaleX(18), DpiScaleY(18));
  AddChild(pEditButton);
}

RGUIContentButton::~RGUIContentButton() {
  // The content is not a child, so the base would leave it behind.
  if (Alive(pContent)) {
    // Unlinked first, so that the content does not keep pointing at a card that is going away.
    pContent->parent = nullptr;
    pContent->DeleteLater();
  }
  pContent = nullptr;
}

RGUIControl* RGUIContentButton::Create(bool bUseDPI) { return new RGUIContentButton(bUseDPI); }

void RGUIContentButton::CopyContentButton(RGUIControl& target, const RGUIControl& source) {
  // The casts are unchecked: both controls must be content buttons.
  static_cast<RGUIContentButton&>(target).CopyProperties(
      static_cast<const RGUIContentButton&>(source));
}

void RGUIContentButton::InitCard() {
  ctControlType = kType;
  SetCurrentResource(u"GUI/Buttons/Flat");
  AddDropShadow();
  iMargins = 0;
  // Called from the constructors, so this class's ApplySkin runs, not an override in a derived
  // class.
  ApplySkin();
}

void RGUIContentButton::CopyProperties(const RGUIContentButton& other) {
  // Without this guard a self-copy would remove the very children it is about to clone.
  if (&other == this) return;
  bShowHeader = other.bShowHeader;
  bShowFooter = other.bShowFooter;
  fMinLineHeight = other.fMinLineHeight;
  fMaxLineHeight = other.fMaxLineHeight;
  fMinHeaderHeight = other.fMinHeaderHeight;
  RemoveAllChildren();
  // These pointers may name children that were just removed, so they are cleared before the clones
  // arrive.
  pHeaderControl = pFooterControl = nullptr;
  pEditButton = nullptr;
  SetVisibleRange(other.GetVisibleFirst(), other.GetVisibleLast());
  for (int i = 0; i < other.GetChildCount(); ++i) {
    RGUIControl* clone = RGUIControl::Clone(other.GetChild(i));
    if (clone != nullptr) AddChild(clone);
  }
  // Each part pointer names the clone at the source part's index, never
  // the source's own control.
  auto cloneOf = [&](const RGUIControl* part) -> RGUIControl* {
    // A part that is null or not a child of the source gives -1 and so a null pointer here; a part
    // at index 1 maps to this card's child 1.
    const int index = part ? other.GetChildIndex(part) : -1;
    return index >= 0 ? GetChild(index) : nullptr;
  };
  pHeaderControl = cloneOf(other.pHeaderControl);
  pFooterControl = cloneOf(other.pFooterControl);
  RGUIControl* edit = cloneOf(other.pEditButton);
  // The clone comes back as a plain control, so its kind is checked before the downcast.
  pEditButton = edit != nullptr && edit->IsButton() ? static_cast<RGUIButton*>(edit) : nullptr;
  RGUIButton::operator=(other);
}

void RGUIContentButton::SetContent(RGUIControl* content) {
  // Setting the same control again must stop here, or it would be deleted below and then kept.
  if (content == pContent) return;
  if (Alive(pContent)) {
    pContent->parent = nullptr;
    pContent->DeleteLater();
  }
  pContent = content;
  // The card takes ownership. Null is allowed and leaves the card without content.
  if (pContent) pContent->parent = this;
  InvalidateAll(false);
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIContentButton::Update() {
  // A hidden card leaves bNeedsRebuild and the laid-out size alone, so a pending layout is still
  // done once it is visible.
  if (!bVisible) return;
  const float W = iWidth;
  const float H = iHeight;
  // Comparing the sizes catches a resize even when nobody asked for a rebuild.
  if (!bNeedsRebuild && W == fLaidOutW && H == fLaidOutH) {
    RGUIButton::Update();
    return;
  }
  Background().SetPosition(0, 0);
  Background().SetSize(W, H);
  const float p = bUseDPI ? DpiScaleX(5) : 5;
  // Width inside the padding: a 200 wide card without DPI scaling gives 190.
  const float w = W - 2 * p;

  float h1 = 0;
  if (bShowHeader) {
    // Expects the natural height in h1. If that is below the minimum, y moves down by half the
    // spare and h1 grows to the minimum: with h1 = 30, a minimum of 40 and p = 5, y becomes 10 and
    // h1 40.
    auto centre = [&](float& y) {
      y = p;
      if (h1 < fMinHeaderHeight) {
        y = (fMinHeaderHeight - h1) / 2 + p;
        h1 = fMinHeaderHeight;
      }
    };
    float y = p;
    if (pHeaderControl != nullptr) {
      h1 = fMinLineHeight + 2 * p;
      centre(y);
      pHeaderControl->SetPosition(p, y);
      pHeaderControl->SetSize(w, h1);
    } else if (!txtHeader->GetText().empty()) {
      // The text height that fits the width, kept within the line limits; std::clamp requires that
      // fMinLineHeight does not exceed fMaxLineHeight.
      const float th = std::clamp(FitTextHeightToWidthDefault(txtHeader->GetText(), w),
                                  fMinLineHeight, fMaxLineHeight);
      txtHeader->SetTextHeight(th);
      h1 = 2 * p + th;
      centre(y);
      txtHeader->SetPosition(p, y);
      txtHeader->SetSize(w, h1);
    }
  }

  // The footer ends p above the card's bottom edge, inside the band h2
  // that the content leaves it; placed at H - line height + p it would
  // always be cut off by the card's clip.
  float h2 = 0;
  if (bShowFooter) {
    if (pFooterControl != nullptr) {
      // With H = 100, p = 5 and a line height of 20 the control spans 75 to 95, and h2 is 25.
      pFooterControl->SetPosition(p, H - fMinLineHeight - p);
      pFooterControl->SetSize(w, fMinLineHeight);
      h2 = p + fMinLineHeight;
    } else if (!txtFooter->GetText().empty()) {
      const float th = std::clamp(FitTextHeightToWidthDefault(txtFooter->GetText(), w),
                                  fMinLineHeight, fMaxLineHeight);
      txtFooter->SetTextHeight(th);
      // Unlike a footer control, a text line also keeps p free above it: a height of 20 with p = 5
      // takes a band of 30.
      h2 = 2 * p + th;
      txtFooter->SetPosition(p, H - th - p);
      txtFooter->SetSize(w, th);
    }
  }

  // A negative margin counts as none.
  const float m = std::max(0.0f, iMargins);
  if (pContent != nullptr) {
    // The margin applies left, right and below, not under the header. A 200 x 100 card with h1 =
    // h2 = 30 and no margin gives the content 200 x 40 at (0, 30).
    pContent->SetPosition(m, h1);
    pContent->SetSize(W - 2 * m, H - (h2 + h1 + m));
    pContent->Update();
  }
  RGUIButton::Update();
  // Remembered so that the next Update of the same size can take the short path.
  fLaidOutW = W;
  fLaidOutH = H;
  if (pEditButton != nullptr) {
    const float e = bUseDPI ? DpiScaleY(40) : 40;
    pEditButton->SetSize(e, e);
    // With W = 200 and e = 40 the button stands at x = 170 and y = about -11.4, so it reaches 10
    // past the right edge and 11.4 above the top.
    pEditButton->SetPosition(W - 0.75f * e, -(e / 3.5f));
  }
  RGUIButton::Update();
}

// ---------------------------------------------------------------------------
// Input and tick.

bool RGUIContentButton::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool fromParent) {
  if (pEditButton != nullptr && event != nullptr && bVisible) {
    // The edit button is asked first, so it wins where it overlaps the card and can be hit where
    // it overhangs. It gets the unshifted card rectangle, the same frame OutputCard draws it in.
    const RRectF card = ComputeButtonRect(rect, scale);
    if (pEditButton->HandleInput(card, scale, event, true)) return true;
  }
  return RGUIButton::HandleInput(rect, scale, event, fromParent);
}

bool RGUIContentButton::Tick() {
  const bool result = RGUIButton::Tick();
  // TickChildren does not reach the content, which is not a child.
  if (pContent != nullptr) pContent->Tick();
  TickChildren();
  return result;
}

// ---------------------------------------------------------------------------
// Output.

template <typename Out>
void RGUIContentButton::OutputCard(RRectF& rect, const Out& out) {
  // rect serves as the working frame below; the caller's value is put back at the end.
  const RRectF incoming = rect;
  rect = ComputeButtonRect(incoming, out.scale);
  // The face follows the pressed flag at once; the edit button stays put.
  const bool pressed = bPressed;
  // The flag was read once into pressed, so this shift and the one that undoes it match.
  if (pressed) Shift(rect, 2);
  // Output before the clip is narrowed to the card, which would cut the shadow off, and before the
  // face so that it lies beneath.
  if (dropShadow && dropShadow->sprite && dropShadow->bOn && IsShown()) {
    out.Sprite(*dropShadow->sprite, rect);
  }
  const RRectF clip = GetCurrentClipRect();
  // Intersected with the clip in force, so the card cannot draw outside the area its surroundings
  // allow.
  if (out.clips) SetClipRect(IntersectRects(clip, rect));
  out.Sprite(Background(), rect);
  if (pContent != nullptr) out.Control(*pContent, rect);
  if (bShowHeader) {
    if (pHeaderControl != nullptr) {
      out.Control(*pHeaderControl, rect);
    } else if (!txtHeader->GetText().empty()) {
      out.Sprite(*txtHeader, rect);
    }
  }
  if (bShowFooter) {
    if (pFooterControl != nullptr) {
      out.Control(*pFooterControl, rect);
    } else if (!txtFooter->GetText().empty()) {
      out.Sprite(*txtFooter, rect);
    }
  }
  // Restored before the edit button, whose overhang the card's clip would cut away.
  if (out.clips) SetClipRect(clip);
  if (pressed) Shift(rect, -2);
  if (pEditButton != nullptr) out.Control(*pEditButton, rect);
  rect = incoming;
}

void RGUIContentButton::Draw(RRectF& rect, float scale) {
  // Tests IsShown, while the exports test bVisible: a hidden card whose background is still drawn
  // appears on screen but not in an export.
  if (!IsShown()) return;
  OutputCard(rect, RScreenOutput{scale});
}

void RGUIContentButton::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!bVisible) return;
  OutputCard(rect, RSvgOutput{scale, tag});
}

void RGUIContentButton::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (!bVisible) return;
  OutputCard(rect, RPdfOutput{scale, pdfDocument, doc, page});
}

// ---------------------------------------------------------------------------
// XML.

RXMLTag* RGUIContentButton::SaveXml() {
  RXMLTag* tag = RGUIButton::SaveXml();
  if (tag != nullptr && pContent != nullptr) {
    // Wrapped in an element of its own, which LoadXml looks for to rebuild the content.
    RXMLTag* inner = SaveControlXml(pContent);
    if (inner != nullptr) tag->AddNewChild(u"Content")->AddChild(inner);
  }
  return tag;
}

bool RGUIContentButton::LoadXml(RXMLTag* tag) {
  RGUIButton::LoadXml(tag);
  RXMLTag* content = tag ? tag->FindChild(u"Content") : nullptr;
  // Reads the first element inside Content; if there is none, or no control can be made from it,
  // the present content stays.
  if (content != nullptr && content->GetChildCount() > 0) {
    RGUIControl* created = CreateControlFromXml(content->GetChildAt(0), this, bUseDPI);
    if (created != nullptr) SetContent(created);
  }
  Invalidate();
  return true;
}

// ---------------------------------------------------------------------------
// Properties.

void RGUIContentButton::ApplySkin() {
  // A card loaded from XML keeps its own look, and its children are not reskinned through it
  // either.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  RGUIButton::ApplySkin();
}

void RGUIContentButton::SetVisible(bool bShow) {
  // The text lines are sprites, not child controls, so they are switched by hand.
  txtHeader->SetVisible(bShow);
  txtFooter->SetVisible(bShow);
  RGUIButton::SetVisible(bShow);
}

bool RGUIContentButton::IsShown() const { return bVisible || BackgroundDrawn(); }

bool RGUIContentButton::HasText() const {
  // Looks at the two text lines alone, not at header or footer controls or the content.
  return !txtHeader->GetText().empty() || !txtFooter->GetText().empty();
}

bool RGUIContentButton::HasRtlText() const {
  return LineHasRtl(*txtHeader) || LineHasRtl(*txtFooter);
}

bool RGUIContentButton::UsesCjkFont() const {
  return txtHeader->layout.UsesCjkFont() || txtFooter->layout.UsesCjkFont();
}

bool RGUIContentButton::UsesShapedFont() const {
  return txtHeader->layout.UsesShapedFont() || txtFooter->layout.UsesShapedFont();
}

void RGUIContentButton::SetTextColor(const RColorRGBA& colour) {
  txtHeader->SetTextColor(colour);
  txtFooter->SetTextColor(colour);
  RGUIButton::SetTextColor(colour);
}

void RGUIContentButton::SetIconColor(const RColorRGBA& colour) {
  // Goes to the content alone: the edit button's icon keeps its colour, and without content the
  // call has no effect.
  if (pContent != nullptr) pContent->SetIconColor(colour);
}

RColorRGBA RGUIContentButton::GetIconColor() const {
  return pContent != nullptr ? pContent->GetIconColor() : kNoColour;
}

void RGUIContentButton::SetFade(bool fade) { RGUIButton::SetFade(fade); }

void RGUIContentButton::IncrementCommandIds() {
  // The edit button carries its own command id, which has to move in step with the card's.
  if (pEditButton != nullptr) pEditButton->IncrementCommandIds();
  RGUIButton::IncrementCommandIds();
}

void RGUIContentButton::DecrementCommandIds() {
  if (pEditButton != nullptr) pEditButton->DecrementCommandIds();
  RGUIButton::DecrementCommandIds();
}
