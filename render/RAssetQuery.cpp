/*
 * Turns the text after an asset name into changes to a sprite, then picks the image the sprite
 * shows. SetAnimation parses the name, and ApplyTo copies the sprite's fields into a plain state,
 * runs the items over it and copies them back. Items act in written order on that shared state, so
 * a later one overrides or builds on an earlier one. The image lookup comes last, because the
 * picture's own size fills only what is still zero.
 */
#include "render/RAssetQuery.h"

#include "foundation/RStringUtils.h"
#include "render/RAnimation.h"
#include "render/RSprite.h"

RAssetQuery RAssetQuery::Parse(const std::u16string& text) {
  RAssetQuery query;
  const size_t firstMark = text.find(u'?');
  query.name = text.substr(0, firstMark);
  if (firstMark == std::u16string::npos) return query;
  query.hasQuery = true;
  // Only the last "?" piece is the query; anything between is dropped.
  const std::u16string queryText = text.substr(text.rfind(u'?') + 1);
  size_t start = 0;
  // The last piece sets end to the text's size, so start passes it and the loop stops. An empty
  // query still gets one harmless pass, as substr accepts a start equal to the size.
  while (start <= queryText.size()) {
    size_t end = queryText.find(u'&', start);
    if (end == std::u16string::npos) end = queryText.size();
    const std::u16string itemText = queryText.substr(start, end - start);
    // The first "=" splits the item, so "X=1=2" has the value "1=2".
    const size_t equals = itemText.find(u'=');
    if (!itemText.empty() && equals != std::u16string::npos) {
      Item item;
      item.keyText = RStringUtils::ToUpper(itemText.substr(0, equals));
      item.value = itemText.substr(equals + 1);
      item.key = KeyOf(item.keyText);
      query.items.push_back(std::move(item));
    }
    start = end + 1;
  }
  return query;
}

RAssetQuery::Key RAssetQuery::KeyOf(const std::u16string& upperKey) {
  // Matching is exact, so the caller must upper-case the key first, as Parse does.
  static const struct {
    const char16_t* text;
    Key key;
  } kKeys[] = {{u"DIFFUSE", Key::Diffuse}, {u"ALPHA", Key::Alpha}, {u"WIDTH", Key::Width},
               {u"HEIGHT", Key::Height},   {u"X", Key::X},         {u"Y", Key::Y},
               {u"FLIPH", Key::FlipH},     {u"FLIPV", Key::FlipV}, {u"ROTATE", Key::Rotate}};
  for (const auto& entry : kKeys) {
    if (upperKey == entry.text) return entry.key;
  }
  return Key::Unknown;
}

void RAssetQuery::Apply(RAssetQueryState& state, bool ninePiece) const {
  for (const Item& item : items) ApplyItem(item, state, ninePiece);
}

void RAssetQuery::ApplyTo(RSprite& sprite, bool ninePiece) const {
  // The values must follow the field order of RAssetQueryState; two swapped floats would still
  // compile.
  RAssetQueryState state{sprite.cDiffuse, sprite.uTargetAlpha, sprite.fX,      sprite.fY,
                         sprite.fWidth,   sprite.fHeight,      sprite.bFlipH,  sprite.bFlipV,
                         sprite.fRotation, sprite.bDirty};
  Apply(state, ninePiece);
  sprite.cDiffuse = state.diffuse;
  sprite.uTargetAlpha = state.targetAlpha;
  sprite.fX = state.x;
  sprite.fY = state.y;
  sprite.fWidth = state.width;
  sprite.fHeight = state.height;
  // Unchanged for the nine-piece kind, which takes no flips or rotation.
  sprite.bFlipH = state.flipH;
  sprite.bFlipV = state.flipV;
  sprite.fRotation = state.rotation;
  sprite.bDirty = state.dirty;
}

namespace {

void SetAlpha(RAssetQueryState& state, uint8_t alpha) {
  state.targetAlpha = alpha;
  state.diffuse.a = alpha;
}

// The comparison is exact and rotations are stored unreduced, so 450 does not count as a quarter
// turn.
bool IsQuarterTurn(float rotation) { return rotation == 90.0f || rotation == 270.0f; }

}  // namespace

void RAssetQuery::ApplyItem(const Item& item, RAssetQueryState& state, bool ninePiece) {
  switch (item.key) {
    case Key::Diffuse: {
      RColorRGBA colour(0, 0, 0, 255);
      const int read = colour.FromHexString(item.value.c_str());
      state.diffuse = colour;
      state.targetAlpha = colour.a;
      // When FromHexString returns less than 4, 254 replaces the alpha taken from the colour.
      if (read < 4) SetAlpha(state, 254);
      break;
    }
    case Key::Alpha:
      // Only the low eight bits are kept: 256 becomes 0 and 300 becomes 44.
      SetAlpha(state, static_cast<uint8_t>(RStringUtils::ToInt(item.value) & 0xff));
      break;
    case Key::Width:
      state.width = static_cast<float>(RStringUtils::ToInt(item.value));
      break;
    case Key::Height:
      state.height = static_cast<float>(RStringUtils::ToInt(item.value));
      break;
    case Key::X:
      state.x = static_cast<float>(RStringUtils::ToInt(item.value));
      break;
    case Key::Y:
      state.y = static_cast<float>(RStringUtils::ToInt(item.value));
      break;
    case Key::FlipH:
      // A false value never clears a flip, and one already set is not toggled back.
      if (ninePiece || !RStringUtils::ToBool(item.value) || state.flipH) break;
      // The rotation so far picks the axis: "Rotate=90&FlipH=true" changes flipV, while
      // "FlipH=true&Rotate=90" sets flipH.
      if (IsQuarterTurn(state.rotation)) {
        state.flipV = !state.flipV;
      } else {
        state.flipH = true;
      }
      state.dirty = true;
      break;
    case Key::FlipV:
      if (ninePiece || !RStringUtils::ToBool(item.value) || state.flipV) break;
      if (IsQuarterTurn(state.rotation)) {
        state.flipH = !state.flipH;
      } else {
        state.flipV = true;
      }
      state.dirty = true;
      break;
    case Key::Rotate:
      if (ninePiece) break;
      state.rotation =
          RStringUtils::NarrowToFloat(RStringUtils::ToDouble(RStringUtils::ToUTF8(item.value)));
      state.dirty = true;
      break;
    case Key::Unknown:
      break;
  }
}

// The sprite's own SetAnimation: the nine-piece kind has its own.
void RSprite::SetAnimation(const std::u16string& name, bool keepSize) {
  pAnimation = nullptr;
  pImage = nullptr;
  // Zero marks a size as not given, so this must precede the query, whose Width and Height would
  // otherwise be lost.
  if (!keepSize) fWidth = fHeight = 0;
  if (!pAnimationGroup) return;

  const RAssetQuery query = RAssetQuery::Parse(name);
  // Applied before the lookup, so the query's changes stay even when the group lacks the image.
  if (query.hasQuery) query.ApplyTo(*this, false);
  auto found = pAnimationGroup->sequences.find(query.name);
  if (found == pAnimationGroup->sequences.end()) return;
  pAnimation = &found->second;
  iFrame = 0;
  // A size from the query or a kept size wins over the picture's own.
  if (fWidth == 0) fWidth = pAnimation->frameWidth;
  // Each side is filled separately: "?Width=32" on a 64 by 64 frame gives 32 by 64.
  if (fHeight == 0) fHeight = pAnimation->frameHeight;
}
