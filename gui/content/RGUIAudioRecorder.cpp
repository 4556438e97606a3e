/*
 * Builds and runs a modal dialog for recording audio: a title bar, a microphone with a record
 * button on it, two level meters, and lines for the time and the file name. A recording's progress
 * reaches it as commands in OnCommand, which sets the name and levels and, when the recording
 * ends, posts an id given to Open to the receiver and then closes the dialog. Open has to come
 * before the first Draw, because Draw schedules the deletion of a dialog that is neither shown nor
 * open. Update places the parts relative to the dialog, and drawing and export shift them by
 * ControlRect.
 */
#include "gui/content/RGUIAudioRecorder.h"

#include <algorithm>

#include "foundation/RLang.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIShape.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteDrawing.h"

namespace {

constexpr uint32_t kEscape = 9999;
// Inputs that pass on through the open dialog: the command record and the
// keys.
constexpr uint32_t kPassedOn[] = {99, 256, 257, 258};
// The action bar at the bottom edge.
constexpr int kBottomEdge = 0;

// The microphone, the meter images and the record icon keep these in every
// skin.
constexpr RColorRGBA kMicrophoneColor{60, 160, 235, 255};
constexpr RColorRGBA kRecordColor{230, 40, 40, 255};
constexpr RColorRGBA kTrackColor{0x2D, 0x2D, 0x2D, 255};

// Moves each channel halfway to 255 and keeps alpha: 60, 160, 235 becomes 157, 207, 245.
RColorRGBA Lightened(const RColorRGBA& c) {
  const auto half = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) / 2); };
  return {half(c.r), half(c.g), half(c.b), c.a};
}

template <class T>
bool Alive(T* control) {
  return control != nullptr && IsControlAlive(control);
}

// Both separators count, whichever comes last. A path without one is returned whole, and one that
// ends in a separator gives an empty name.
std::u16string LastComponent(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

}  // namespace

RGUIAudioRecorder::RGUIAudioRecorder(bool bUseDPI) : RGUIControl(kType, bUseDPI) {
  BuildParts();
}

RGUIAudioRecorder::~RGUIAudioRecorder() = default;

RGUIControl* RGUIAudioRecorder::Create(bool bUseDPI) { return new RGUIAudioRecorder(bUseDPI); }

float RGUIAudioRecorder::ScaleX(float v) const { return bUseDPI ? DpiScaleX(v) : v; }
float RGUIAudioRecorder::ScaleY(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Offset and size are divided by the scale: at scale 2 a dialog at x 100 with width 400 covers 50
// to 250 from the parent's left edge.
RRectF RGUIAudioRecorder::ControlRect(const RRectF& rect, float scale) const {
  RRectF r;
  r.top = rect.top + iRelativeY / scale;
  r.left = rect.left + iRelativeX / scale;
  r.bottom = r.top + iHeight / scale;
  r.right = r.left + iWidth / scale;
  return r;
}

// Leaves the dialog closed, hidden and without size; Update gives it its size once Open has made
// it visible.
void RGUIAudioRecorder::BuildParts() {
  bOpen = false;
  pReceiver = nullptr;
  iRecordedId = iFailedId = iCancelledId = 0;
  bHasRecording = false;
  for (RSprite* s : {&sprBackground, &sprMicrophone}) {
    s->SetAnimationGroup(u"GUI/Misc");
    s->SetFade(false);
  }
  sprBackground.SetAnimation(u"WhitePixel");
  sprMicrophone.SetAnimation(u"RecorderMic");
  // Each meter owns three sprites in a row: the track, the level image and the plain fill. Sprites
  // 0 to 2 belong to the left meter and 3 to 5 to the right one, so every access is meter * 3 plus
  // 0, 1 or 2.
  for (int i = 0; i < 6; ++i) {
    RSprite& s = sprMeters[i];
    s.SetAnimationGroup(u"GUI/Misc");
    s.SetAnimation(i % 3 == 1 ? u"PowerMeterVertical" : u"WhitePixel");
    s.SetFade(false);
  }

  pRecordButton = new RGUIButton(kRecordId, this, nullptr, bUseDPI);
  pRecordButton->SetCurrentResource(u"GUI/Buttons/Round");
  AddChild(pRecordButton);
  pCancelButton = new RGUIButton(kCancelId, this, nullptr, bUseDPI);
  AddChild(pCancelButton);
  pTitle = new RGUIButton(bUseDPI);
  // The title is a button used as a heading, disabled so that it does not react to clicks.
  pTitle->SetDisabled(true, false);
  AddChild(pTitle);
  pDoneButton = new RGUIButton(kDoneId, this, nullptr, bUseDPI);
  AddChild(pDoneButton);
  pTimeLine = new RGUIStaticText(bUseDPI);
  pTimeLine->SetText(u"00:00:00.000");
  AddChild(pTimeLine);
  pNameLine = new RGUIStaticText(bUseDPI);
  AddChild(pNameLine);

  UpdateTexts();
  AddToTopLayer(this);
  SetSize(0, 0);
  AddDropShadow();
  SetHidden(true);
  ApplySkin();
}

// Sets the translated texts of the title and the two bar buttons, skipping any part that is no
// longer alive.
void RGUIAudioRecorder::UpdateTexts() {
  if (Alive(pTitle)) pTitle->SetText(Tr(u"Record Audio").c_str());
  const float limit = ScaleY(25);
  const std::pair<RGUIButton*, const char16_t*> buttons[] = {{pDoneButton, u"Done"},
                                                             {pCancelButton, u"Cancel"}};
  for (const auto& [button, text] : buttons) {
    if (!Alive(button)) continue;
    button->SetText(Tr(text).c_str());
    button->iTextLimitH = limit;
    button->InvalidateAll(false);
  }
}

// ---------------------------------------------------------------------------
// Opening, resetting, closing.

void RGUIAudioRecorder::Open(RInput* receiver, int recordedId, int failedId, int cancelledId) {
  // Receiver and ids are kept until the recording ends, when one of the ids is posted back. The
  // receiver therefore has to be set before any ending command arrives.
  pReceiver = receiver;
  iRecordedId = recordedId;
  iFailedId = failedId;
  iCancelledId = cancelledId;
  bOpen = true;
  SetVisible(true);
  InvalidateAll(false);
}

// Brings back the look of a dialog that is not recording: the record icon is shown and usable and
// the meters are hidden. The stored levels stay, and the next SetLevels shows its meter again.
void RGUIAudioRecorder::ResetControls() {
  sprMicrophone.cDiffuse = kMicrophoneColor;
  if (Alive(pRecordButton)) {
    pRecordButton->SetIcon(u"Icons/Simple/64x64/Record");
    pRecordButton->SetIconColor(kRecordColor);
    pRecordButton->SetVisible(true);
    pRecordButton->SetEnabled(true, false);
  }
  for (RSprite& s : sprMeters) s.SetVisible(false);
  Invalidate();
}

// Clears the receiver, so a result has to be posted before this is called. Once hidden and not
// open, the dialog is scheduled for deletion by the next Draw.
void RGUIAudioRecorder::Close() {
  SetHidden(true);
  bOpen = false;
  pReceiver = nullptr;
  iRecordedId = 0;
  iCancelledId = 0;
  bHasRecording = false;
  // The file name belongs to the recording that ended; the title stays for
  // the next one.
  if (Alive(pNameLine)) pNameLine->SetText(u"");
}

// ---------------------------------------------------------------------------
// Messages.

void RGUIAudioRecorder::ShowMessage(const std::u16string& text) const {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  // Without an installed hook the message is dropped.
  if (hooks.showActionBarMessage) hooks.showActionBarMessage(text, kBottomEdge);
}

void RGUIAudioRecorder::Post(int id) const {
  // The dialog names itself as the sender, which is why it must outlive the delivery of its posts;
  // Draw waits for that before deleting it. The cast is needed because this method is const.
  RInput::PostMessageFrom(pReceiver, id, const_cast<RGUIAudioRecorder*>(this));
}

void RGUIAudioRecorder::SetLevels(int meter, int imageLevel, int fillLevel) {
  // Each meter has two levels side by side, first the image's and then the fill's. Clamping keeps
  // the clips worked out from them within the meter.
  iLevels[meter * 2] = std::clamp(imageLevel, kLowestLevel, kHighestLevel);
  iLevels[meter * 2 + 1] = std::clamp(fillLevel, kLowestLevel, kHighestLevel);
  bLevelsSet[meter] = true;
  PlaceClips(meter);
  // A level shows its meter again after a reset hid it.
  for (int i = 0; i < 3; ++i) sprMeters[meter * 3 + i].SetVisible(true);
  Invalidate();
}

// Turns the two levels of a meter into clips that grow from the bottom, based on where the track
// sprite now lies. The result goes stale when the sprites move, so Update calls this again after
// placing them.
void RGUIAudioRecorder::PlaceClips(int meter) {
  const RRectF r = sprMeters[meter * 3].GetRect();
  for (int k = 0; k < 2; ++k) {
    const int v = iLevels[meter * 2 + k];
    // The share of the height left uncovered at the top. On a meter 400 high, a level a quarter of
    // the way up the range covers 300 and leaves the lowest 100 visible; the highest level covers
    // nothing and the lowest covers everything.
    const float covered =
        (r.bottom - r.top) * (1.0f - float(v - kLowestLevel) / float(kHighestLevel - kLowestLevel));
    rClips[meter * 2 + k] = {r.top + covered, r.left, r.bottom, r.right};
  }
}

bool RGUIAudioRecorder::OnCommand(int id, RGUIControl* /*sender*/, void* data1, void* data2) {
  // Only the file name and ending commands carry text here. The level commands pass pointers to
  // int32_t in data1 and data2, so this pointer must not be read for them.
  const auto* text = static_cast<const char16_t*>(data1);
  switch (id) {
    case kRecordId:
    case kCancelId:
    case kDoneId:
    case kResetId:
      ResetControls();
      return true;
    case kFileNameId:
      if (Alive(pNameLine)) pNameLine->SetText(LastComponent(text ? text : u"").c_str());
      Invalidate();
      return true;
    case kCanceledId:
      ShowMessage(Tr(u"Recording canceled."));
      // The post comes before Close in each ending, since Close clears the receiver it goes to.
      Post(iCancelledId);
      Close();
      return true;
    case kFailedId:
      ShowMessage(Tr(u"Recording failed. ") + (text ? text : u""));
      Post(iFailedId);
      Close();
      return true;
    case kRecordedId:
      // Tested before Close, which clears the flag. The text is passed on to the receiver with
      // iRecordedId only while the flag is set.
      if (bHasRecording) {
        RInput::PostMessageFromStr(pReceiver, iRecordedId, this, text ? text : u"");
      } else {
        ShowMessage(Tr(u"Recording failed."));
        Post(iCancelledId);
      }
      Close();
      return true;
    case kRightLevelsId:
    case kLeftLevelsId: {
      // Both levels are needed; a command without one of them counts as handled and changes
      // nothing.
      if (data1 == nullptr || data2 == nullptr) return true;
      const int meter = id == kLeftLevelsId ? 0 : 1;
      SetLevels(meter, *static_cast<const int32_t*>(data1), *static_cast<const int32_t*>(data2));
      return true;
    }
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// Input.

bool RGUIAudioRecorder::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                    bool /*fromParent*/) {
  // A closed dialog takes no input, so whatever lies under it gets the event.
  if (event == nullptr || !bOpen) return false;
  if (event->uMessage == kEscape) {
    // The key takes the same path as the Done button, through OnCommand.
    RInput::SendMessageId(this, kDoneId);
    return true;
  }
  const RRectF own = ControlRect(rect, scale);
  // Modal: a pointer outside the dialog reaches nothing below it.
  if (event->bHasPosition && !RectContainsPoint(own, {event->fX, event->fY})) return true;
  if (RGUIControl::HandleInput(own, scale, event, true)) return true;
  // What no part handled is still swallowed while the dialog is open, except for the listed
  // messages, which get a false answer so that others can have them.
  return std::find(std::begin(kPassedOn), std::end(kPassedOn), event->uMessage) ==
         std::end(kPassedOn);
}

bool RGUIAudioRecorder::Tick() {
  const bool result = RGUIControl::Tick();
  // Children are ticked only while the dialog is visible.
  if (bVisible) TickChildren();
  return result;
}

// ---------------------------------------------------------------------------
// Layout.

void RGUIAudioRecorder::Update() {
  if (!bVisible) return;
  const RRectF R = ::GetScreenRect();
  const float SW = R.right - R.left;
  const float SH = R.bottom - R.top;
  // The dialog fills the screen up to 2000 design units each way and is centred on a larger one.
  // On a 1000 x 800 screen at scale 1 it is 1000 x 800; the examples below use that size.
  const float W = std::min(SW, ScaleX(2000));
  const float H = std::min(SH, ScaleY(2000));
  const bool pending = bNeedsRebuild;
  if (pending) {
    if (Alive(pTitle)) pTitle->SetTextHeight(ScaleY(32));
    for (RGUIButton* b : {pCancelButton, pDoneButton}) {
      if (Alive(b)) b->SetTextHeight(ScaleY(28));
    }
  }
  // The size is set only when it changed or a rebuild is due, whereas the position and all the
  // parts are placed on every visible update.
  if (pending || W != fLastWidth || H != fLastHeight) {
    SetSize(W, H);
    fLastWidth = W;
    fLastHeight = H;
  }
  SetPosition(std::max(R.left, R.left + (SW - W) / 2), std::max(R.top, R.top + (SH - H) / 2));
  const float pad = ScaleX(10);

  sprBackground.SetPosition(0, 0);
  sprBackground.SetSize(W, H);
  const float b = ScaleY(50);
  // Side buttons take at most a quarter of the width each, so the title between them keeps at
  // least half. At 1000 wide they take 100 each and the title 800.
  const float c = std::min(W / 4, ScaleX(100));
  if (Alive(pCancelButton)) {
    pCancelButton->SetSize(c, b);
    pCancelButton->SetPosition(pad / 2, pad / 2);
  }
  if (Alive(pTitle)) {
    pTitle->SetSize(W - 2 * c, b);
    pTitle->SetPosition(c, pad / 2);
  }
  if (Alive(pDoneButton)) {
    pDoneButton->SetSize(c, b);
    pDoneButton->SetPosition(W - (pad / 2 + c), pad / 2);
  }

  // The microphone gets the height left after three pads and three bar heights, within 20 to 400
  // design units: 800 - (30 + 150) is 620, so 400 is used.
  const float m = std::clamp(H - (3 * pad + 3 * b), ScaleY(20), ScaleY(400));
  const float imageW = sprMicrophone.GetImageWidth();
  const float imageH = sprMicrophone.GetImageHeight();
  // Keeps the image's proportions; an image without height gives a square instead of a division by
  // zero.
  const float micW = imageH > 0 ? m * imageW / imageH : m;
  const float micX = (W - micW) / 2;
  // Centres the microphone in the height less three bars, then moves it down by one bar and a pad:
  // (800 - 150) / 2 - 200 + 50 + 10 is 185.
  const float micY = (H - 3 * b) / 2 - m / 2 + b + pad;
  sprMicrophone.SetPosition(micX, micY);
  sprMicrophone.SetSize(micW, m);

  const float meterW = std::clamp(micX, ScaleX(10), ScaleX(30));
  // Puts the pair of meters about midway between the left edge and the microphone, never left of
  // the edge. With a square image micX is 300 and meterW 30, so the meters start at 115 and 150.
  const float leftX = std::max(0.0f, (micX - meterW) / 2 - (meterW / 2 + pad / 2));
  for (int meter = 0; meter < 2; ++meter) {
    const float x = leftX + float(meter) * (meterW + pad / 2);
    for (int i = 0; i < 3; ++i) {
      sprMeters[meter * 3 + i].SetPosition(x, micY);
      sprMeters[meter * 3 + i].SetSize(meterW, m);
    }
    // The clips are measured from the track sprite, so they must follow its new place. A meter
    // that never got a level is left without clips.
    if (bLevelsSet[meter]) PlaceClips(meter);
  }

  if (Alive(pRecordButton)) {
    // At most two bar heights and never more than half the microphone's width, so the button stays
    // inside the image it is centred on.
    const float side = std::min(2 * b, micW / 2);
    pRecordButton->SetSize(side, side);
    pRecordButton->SetPosition(micX + (micW - side) / 2, micY + (m - side) / 2);
    pRecordButton->SetIconLimit(side / 2, side / 2);
  }
  const float lineH = ScaleY(25);
  if (Alive(pTimeLine)) {
    pTimeLine->SetTextHeight(lineH);
    // The width is read after the text height is set, because the line is centred by the width of
    // its content.
    const float w = pTimeLine->GetContentWidth();
    pTimeLine->SetSize(w, lineH);
    pTimeLine->SetPosition((W - w) / 2, micY + m + pad);
  }
  if (Alive(pNameLine)) {
    pNameLine->SetTextHeight(lineH);
    const float w = pNameLine->GetContentWidth();
    const float barBottom = pad / 2 + b;
    pNameLine->SetSize(w, lineH);
    // Centres the name between the bar's lower edge and the microphone's top: 55 + (185 - 55 - 25)
    // / 2 is 107.5.
    pNameLine->SetPosition((W - w) / 2, barBottom + (micY - barBottom - lineH) / 2);
  }
  RGUIControl::Update();
}

// ---------------------------------------------------------------------------
// Drawing and skin.

bool RGUIAudioRecorder::MeterShown(int meter) const {
  // Goes by the clips, not by the sprites' visibility: one non-zero clip of the two is enough.
  return RectIsNonZero(rClips[meter * 2]) || RectIsNonZero(rClips[meter * 2 + 1]);
}

// The clips are stored relative to the dialog in unscaled lengths, while SetClipRect needs screen
// coordinates. So they are divided by the scale and shifted by the dialog's corner, as ControlRect
// does.
RRectF RGUIAudioRecorder::ClipOnScreen(const RRectF& own, float scale, const RRectF& clip) {
  return {own.top + clip.top / scale, own.left + clip.left / scale, own.top + clip.bottom / scale,
          own.left + clip.right / scale};
}

void RGUIAudioRecorder::Draw(RRectF& rect, float scale) {
  if (!IsShown()) {
    // Not before its last notifications were delivered: a post whose
    // sender died is dropped.
    if (!bOpen && IsControlAlive(this)) DeleteLaterWhenDelivered();
    return;
  }
  const RRectF saved = rect;
  const RRectF own = ControlRect(saved, scale);
  const RRectF previous = GetCurrentClipRect();
  // No clip set yet means the whole screen.
  const RRectF outer = previous == RRectF{} ? own : IntersectRects(previous, own);
  SetClipRect(outer);
  if (dropShadow && dropShadow->sprite && dropShadow->bOn) dropShadow->sprite->Draw(own, scale);
  sprBackground.Draw(own, scale);
  sprMicrophone.Draw(own, scale);
  // The order is the stacking order: the button comes after the microphone it lies on. Each child
  // gets its own copy of the rectangle, because Draw takes it by reference and may change it.
  for (RGUIControl* child : {static_cast<RGUIControl*>(pRecordButton),
                             static_cast<RGUIControl*>(pTitle),
                             static_cast<RGUIControl*>(pCancelButton),
                             static_cast<RGUIControl*>(pDoneButton),
                             static_cast<RGUIControl*>(pTimeLine),
                             static_cast<RGUIControl*>(pNameLine)}) {
    if (!Alive(child) || !child->IsShown()) continue;
    RRectF r = own;
    child->Draw(r, scale);
  }
  for (int meter = 0; meter < 2; ++meter) {
    if (!MeterShown(meter)) continue;
    sprMeters[meter * 3].Draw(own, scale);
    // The fill is drawn over the track and the level image over the fill, each under its own clip.
    // Both clips start from outer rather than from each other, so the image can reach higher than
    // the fill.
    SetClipRect(IntersectRects(outer, ClipOnScreen(own, scale, rClips[meter * 2 + 1])));
    sprMeters[meter * 3 + 2].Draw(own, scale);
    SetClipRect(IntersectRects(outer, ClipOnScreen(own, scale, rClips[meter * 2])));
    sprMeters[meter * 3 + 1].Draw(own, scale);
    SetClipRect(outer);
  }
  // The clip found on entry is set again, not the narrowed one, so that later controls are not cut
  // to this dialog.
  SetClipRect(previous);
  rect = saved;
}

namespace {

// SVG and PDF have no clip here: the part is cut to its clip instead.
RSprite CutTo(const RSprite& sprite, const RRectF& clip) {
  // Works on a copy, so the dialog's own sprite keeps its place and size. Sprite and clip are both
  // relative to the dialog, so no scale is involved, and a clip that misses the sprite gives size
  // 0 instead of a negative one.
  RSprite cut(sprite);
  const RRectF r = IntersectRects(sprite.GetRect(), clip);
  cut.SetPosition(r.left, r.top);
  cut.SetSize(std::max(0.0f, r.right - r.left), std::max(0.0f, r.bottom - r.top));
  return cut;
}

}  // namespace

// Puts out the same parts in the same order as Draw, but without the drop shadow and without
// scheduling a deletion when the dialog is not shown.
void RGUIAudioRecorder::ExportSvg(RRectF& rect, float scale, RXMLTag* tag) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  const RRectF own = ControlRect(saved, scale);
  sprBackground.ExportSvg(own, scale, tag);
  sprMicrophone.ExportSvg(own, scale, tag);
  for (RGUIControl* child : {static_cast<RGUIControl*>(pRecordButton),
                             static_cast<RGUIControl*>(pTitle),
                             static_cast<RGUIControl*>(pCancelButton),
                             static_cast<RGUIControl*>(pDoneButton),
                             static_cast<RGUIControl*>(pTimeLine),
                             static_cast<RGUIControl*>(pNameLine)}) {
    if (!Alive(child) || !child->IsShown()) continue;
    RRectF r = own;
    child->ExportSvg(r, scale, tag);
  }
  for (int meter = 0; meter < 2; ++meter) {
    if (!MeterShown(meter)) continue;
    sprMeters[meter * 3].ExportSvg(own, scale, tag);
    // Fill first and image second, with the same pairing of sprites and clips as in Draw; changing
    // one means changing all three outputs.
    CutTo(sprMeters[meter * 3 + 2], rClips[meter * 2 + 1]).ExportSvg(own, scale, tag);
    CutTo(sprMeters[meter * 3 + 1], rClips[meter * 2]).ExportSvg(own, scale, tag);
  }
  rect = saved;
}

// The PDF twin of ExportSvg, with the same order of parts and the same cutting of the meters.
void RGUIAudioRecorder::ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                  RPdfDoc* doc, RPdfPage* page) {
  if (!IsShown()) return;
  const RRectF saved = rect;
  const RRectF own = ControlRect(saved, scale);
  sprBackground.ExportPdf(own, scale, pdfDocument, doc, page);
  sprMicrophone.ExportPdf(own, scale, pdfDocument, doc, page);
  for (RGUIControl* child : {static_cast<RGUIControl*>(pRecordButton),
                             static_cast<RGUIControl*>(pTitle),
                             static_cast<RGUIControl*>(pCancelButton),
                             static_cast<RGUIControl*>(pDoneButton),
                             static_cast<RGUIControl*>(pTimeLine),
                             static_cast<RGUIControl*>(pNameLine)}) {
    if (!Alive(child) || !child->IsShown()) continue;
    RRectF r = own;
    child->ExportPdf(r, scale, pdfDocument, doc, page);
  }
  for (int meter = 0; meter < 2; ++meter) {
    if (!MeterShown(meter)) continue;
    sprMeters[meter * 3].ExportPdf(own, scale, pdfDocument, doc, page);
    CutTo(sprMeters[meter * 3 + 2], rClips[meter * 2 + 1]).ExportPdf(own, scale, pdfDocument, doc,
                                                                     page);
    CutTo(sprMeters[meter * 3 + 1], rClips[meter * 2]).ExportPdf(own, scale, pdfDocument, doc,
                                                                 page);
  }
  rect = saved;
}

void RGUIAudioRecorder::ApplySkin() {
  // A dialog loaded from XML keeps the colours it has.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA text = skin.GetTextColor();
  sprBackground.cDiffuse = skin.GetColor(RSkinColors::kBackground);
  sprMicrophone.cDiffuse = kMicrophoneColor;
  // The order matches the sprite layout of BuildParts: track, level image, fill. The fill is a
  // lighter shade of the image's colour, so the two levels can be told apart.
  for (int meter = 0; meter < 2; ++meter) {
    sprMeters[meter * 3].cDiffuse = kTrackColor;
    sprMeters[meter * 3 + 1].cDiffuse = kMicrophoneColor;
    sprMeters[meter * 3 + 2].cDiffuse = Lightened(kMicrophoneColor);
  }
  const RColorRGBA back = skin.GetColor(RSkinColors::kMenu);
  for (RGUIButton* button : {pCancelButton, pDoneButton}) {
    if (!Alive(button)) continue;
    // The menu colour serves as the background, and the text colour is used for both the shape and
    // the label, so the two buttons follow the skin together.
    button->SetShape(RGUIShape::kRoundRect, back, text, back, back, false, ScaleX(2), 49.5f, 0, 0,
                     0);
    button->SetTextColor(text);
  }
  if (Alive(pRecordButton)) pRecordButton->SetColor(text);
  if (Alive(pTitle)) pTitle->SetTextColor(text);
  if (Alive(pTimeLine)) pTimeLine->SetTextColor(text);
  if (Alive(pNameLine)) pNameLine->SetTextColor(text);
}
