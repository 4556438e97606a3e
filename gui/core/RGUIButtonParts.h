#pragma once
// RGUIButtonParts: the sprites a button makes when it is first laid out or
// drawn (the background; the icon and the state icon only when there is one
// to show or an operation needs more of them than their colour and alpha),
// and the fade clock of a caption that was never set. Private to the
// button's sources, with the stand-in helpers they share: an operation on an
// absent part runs on a part built from the button's record, and the record
// keeps what changed, so that absent and made parts answer alike.
#include <cstdint>
#include <memory>

#include "gui/core/RGUIButton.h"
#include "render/RSprite.h"
#include "render/RSpriteTextSingleline.h"

struct RGUIButtonParts {
  RSprite background;
  // Most captioned buttons have no icon and most buttons no state icon: a
  // pictureless one is never drawn, and the layout places it only beside an
  // icon shape.
  std::unique_ptr<RSprite> icon;
  std::unique_ptr<RSprite> stateIcon;
  // The fade clock of caption line 1 while it is absent (the screen draw
  // steps an empty line's fade).
  int64_t tCaptionFade = 0;
  // Where the layout put that absent line.
  RPointF captionPosition;
};

template <typename F>
void RGUIButton::EditBackground(F f) {
  if (pParts) {
    f(pParts->background);
    return;
  }
  RSprite sprite;
  BuildBackground(sprite);
  f(sprite);
  KeepBackground(sprite);
}

template <typename F>
auto RGUIButton::ReadBackground(F f) const {
  if (pParts) return f(static_cast<const RSprite&>(pParts->background));
  RSprite sprite;
  BuildBackground(sprite);
  return f(static_cast<const RSprite&>(sprite));
}

template <typename F>
void RGUIButton::EditIcon(F f) {
  if (pParts && pParts->icon) {
    f(*pParts->icon);
    return;
  }
  RSprite sprite;
  BuildIcon(sprite);
  f(sprite);
  KeepIcon(sprite);
}

template <typename F>
auto RGUIButton::ReadIcon(F f) const {
  if (pParts && pParts->icon) return f(static_cast<const RSprite&>(*pParts->icon));
  RSprite sprite;
  BuildIcon(sprite);
  return f(static_cast<const RSprite&>(sprite));
}

template <typename F>
void RGUIButton::EditStateIcon(F f) {
  if (pParts && pParts->stateIcon) {
    f(*pParts->stateIcon);
    return;
  }
  RSprite sprite;
  BuildStateIcon(sprite);
  f(sprite);
  KeepStateIcon(sprite);
}

// Alpha, visibility and fade of caption line 1: the line, or while it is
// absent the look the record keeps for it.
template <typename F>
void RGUIButton::EditCaptionLook(F f) {
  if (txtLine1) {
    f(static_cast<RSprite&>(*txtLine1));
    return;
  }
  RSprite sprite;
  BuildCaptionLook(sprite);
  f(sprite);
  KeepCaptionLook(sprite);
}

template <typename F>
auto RGUIButton::ReadCaption(F f) const {
  if (txtLine1) return f(*txtLine1);
  RSpriteTextSingleline line;
  BuildCaption(line);
  return f(line);
}
