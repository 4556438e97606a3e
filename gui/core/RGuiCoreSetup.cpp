#include "gui/core/RGuiCoreSetup.h"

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
  state.viewWidth = view.screen.right - view.screen.left;
  state.viewHeight = view.viewHeight;
  return state;
}

void SetScreenStateHook(const RScreenState& state) {
  SetScreenRect(state.screenRect);
  const RRectF& v = state.viewportRect;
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
