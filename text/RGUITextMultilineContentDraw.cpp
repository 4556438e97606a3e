// The text content on screen: its layout's visible lines, and over them,
// while its editor is active, the shared caret and the selection
// rectangles; its skin refresh.
#include <vector>

#include "gui/core/RGUIRegistry.h"
#include "render/RSpritePath.h"
#include "text/RGUIEditTextCursor.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"

void RGUITextMultilineContent::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  const RRectF incoming = rect;
  RRectF own;
  own.top = incoming.top + iRelativeY / scale;
  own.left = incoming.left + iRelativeX / scale;
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;

  // The content keeps the fade's settings (SetVisible, SetFade, Assign);
  // the layout steps it while drawing.
  layout.bFadeOn = bFadeOn;
  layout.uTargetAlpha = uTargetAlpha;
  layout.uAlpha = uAlpha;
  layout.Render(own, scale);
  uAlpha = layout.uAlpha;

  if (IsEditorActive()) {
    RTextEditState& state = RTextEditState::GetInstance();
    RGUIEditTextCursor* caret = state.GetCaretControl();
    if (caret && caret->GetParent() == this) {
      RRectF r = own;
      caret->Draw(r, scale);
    }
    if (state.HasSelection()) {
      state.DrawSelectionRects([&](std::vector<RSpritePath>& rects) {
        for (RSpritePath& box : rects) {
          box.UpdateAlpha();
          box.Draw(own, scale);
        }
      });
    }
  }
  rect = incoming;
}

void RGUITextMultilineContent::ApplySkin() {
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
}
