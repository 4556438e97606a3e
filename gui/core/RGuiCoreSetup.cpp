/*
 * Connects lower layers to the toolkit core by handing them function pointers that lead to RInput,
 * the application state, the DPI scale functions and the screen rectangles. Post hooks pass their
 * arguments to RInput's queues for later delivery, while the value queries run the receiver's own
 * method on the calling thread. The screen-state pair translates between one combined record and
 * the two places that hold its parts. InstallGuiCoreHooks fills the tables and then registers the
 * control types.
 */
#include "gui/core/RGuiCoreSetup.h"

#include "foundation/RAppLock.h"
#include "gui/core/RAppInterface.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RDpiHooks.h"
#include "render/RGLCaps.h"
#include "foundation/RReceiverHooks.h"
#include "render/RSpriteDrawing.h"
#include "render/RSpriteTextSingleline.h"

namespace {

void PostIdHook(RInput* target, int32_t id) { RInput::PostMessageId(target, id); }

void PostStrHook(RInput* target, int32_t id, const std::u16string& text) {
  RInput::PostMessageStr(target, id, text);
}

void PostStrStrHook(RInput* target, int32_t id, const std::u16string& text1,
                    const std::u16string& text2) {
  RInput::PostMessageStrStr(target, id, text1, text2);
}

// The handler gets two payloads: data1 points to the value and data2 to 2147483647, which RInput
// adds.
void PostIntHook(RInput* target, int32_t id, int32_t value) {
  RInput::PostMessageInt(target, id, value);
}

void PostStrIntHook(RInput* target, int32_t id, const std::u16string& text, int32_t value) {
  RInput::PostMessageStrInt(target, id, text, value);
}

void PostInt64PairHook(RInput* target, int32_t id, int64_t a, int64_t b) {
  RInput::PostMessageInt64Pair(target, id, a, b);
}

// Only the pointer is queued, so what it points to must stay alive until the handler has run; the
// sender arrives null.
void PostDataHook(RInput* target, int32_t id, void* data) {
  RInput::PostMessageData(target, id, nullptr, data);
}

// Asked from worker threads: the lock keeps the receiver from going while
// it answers.
bool GetBoolHook(RInput* target, int32_t id) {
  RMutexLock lock(GetAppLock());
  // IsRegistered takes the same lock again, so the lock has to be re-entrant. Its check comes
  // first: a null or dead target answers false without being dereferenced.
  return RInput::IsRegistered(target) && target->GetBoolValue(id);
}

std::u16string GetWStringHook(RInput* target, int32_t id) {
  RMutexLock lock(GetAppLock());
  // A null or dead target gives an empty text, which callers cannot tell from a receiver that
  // answers with one.
  if (!RInput::IsRegistered(target)) return {};
  return target->GetWStringValue(id);
}

RDrawHooks::ScreenRects ScreenRectsHook() {
  const RScreenRects rects = GetScreenRects();
  return {rects.current, rects.saved};
}

// The screen rectangle is ours; the viewport rectangle and the view size
// stay with RGLCaps until the shell keeps them.
RScreenState GetScreenStateHook() {
  const RGLCaps::ScreenView view = RGLCaps::GetScreenView();
  RScreenState state;
  state.screenRect = GetScreenRect();
  state.viewportRect = {view.screen.top, view.screen.left, view.screen.bottom, view.screen.right};
  // The width comes from the edges, the height from its own field: left 0 and right 800 give 800.
  state.viewWidth = view.screen.right - view.screen.left;
  state.viewHeight = view.viewHeight;
  return state;
}

void SetScreenStateHook(const RScreenState& state) {
  SetScreenRect(state.screenRect);
  const RRectF& v = state.viewportRect;
  // The half sizes come from viewWidth and viewHeight, so 800 by 600 passes 400 and 300. The
  // getter derives its width from the edges, so viewWidth must equal right minus left to survive a
  // round trip.
  RGLCaps::SetScreenView({{v.top, v.left, v.bottom, v.right},
                          state.viewHeight,
                          state.viewWidth * 0.5f,
                          state.viewHeight * 0.5f});
}

}  // namespace

void InstallGuiCoreHooks() {
  // Installing the same tables again changes nothing, so repeated calls
  // are harmless (and restore them after a test swapped one out).
  RReceiverHooks::Table receivers;
  receivers.isRegistered = &RInput::IsRegistered;
  receivers.postMessageId = &PostIdHook;
  receivers.postMessageStr = &PostStrHook;
  receivers.postMessageStrStr = &PostStrStrHook;
  receivers.postMessageInt = &PostIntHook;
  receivers.postMessageStrInt = &PostStrIntHook;
  receivers.postMessageInt64Pair = &PostInt64PairHook;
  receivers.postMessageData = &PostDataHook;
  receivers.getBoolValue = &GetBoolHook;
  receivers.getWStringValue = &GetWStringHook;
  receivers.isAppStarted = &RAppInterface::IsStarted;
  receivers.queueActionBarMessage = &RInput::QueueActionBarMessage;
  receivers.queueAlert = &RInput::QueueAlert;
  RReceiverHooks::Install(receivers);

  RDpiHooks::Table dpi;
  dpi.scaleX = &DpiScaleX;
  dpi.scaleY = &DpiScaleY;
  dpi.unscaleY = &DpiUnscaleY;
  RDpiHooks::Install(dpi);

  RDrawHooks::SetActivityFunction(&RInput::MarkActivity);
  RDrawHooks::SetScreenRectsFunction(&ScreenRectsHook);

  RScreenStateHooks::Install(&GetScreenStateHook, &SetScreenStateHook);

  RegisterGuiCoreControlTypes();
}
