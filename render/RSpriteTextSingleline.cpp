/*
 * Keeps a one-line text sprite and its layout in step: setters pass text, position and colour on
 * to the layout, and the size getters lay out before they read. A copy takes over the layout's
 * data but starts without GPU data. RenderToBitmap moves and resizes the sprite itself, draws it
 * off screen and then puts it back. Two process-wide states sit beside the sprite: a mutex-guarded
 * table from PDF image cache to font source, and a pair of screen accessors that fall back to
 * RGLCaps while none are installed.
 */
#include "render/RSpriteTextSingleline.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>

#include "foundation/RDevice.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "render/RBitmap.h"
#include "render/RGLCaps.h"
#include "render/RGLHeaders.h"
#include "render/ROffscreenRender.h"
#include "render/RShaderPrograms.h"
#include "render/RSharedRunMaps.h"
#include "render/RSpriteDrawing.h"
#include "render/RTextOutput.h"

// ---- PDF font sources ----

namespace {

std::mutex& FontSourceMutex() {
  static std::mutex mutex;
  return mutex;
}

// Callers hold FontSourceMutex() while they use the map. It does not own the sources: erasing an
// entry leaves the source itself alive.
std::map<const RPdfImageCache*, RPdfFontSource*>& FontSources() {
  static std::map<const RPdfImageCache*, RPdfFontSource*> sources;
  return sources;
}

}  // namespace

// A later source for the same cache replaces the earlier one, and a null source drops the entry
// whoever registered it; Unregister is the form that checks.
void RPdfFontSource::Register(const RPdfImageCache* cache, RPdfFontSource* source) {
  if (!cache) return;
  std::lock_guard<std::mutex> lock(FontSourceMutex());
  if (source) {
    FontSources()[cache] = source;
  } else {
    FontSources().erase(cache);
  }
}

void RPdfFontSource::Unregister(const RPdfImageCache* cache, const RPdfFontSource* source) {
  std::lock_guard<std::mutex> lock(FontSourceMutex());
  auto found = FontSources().find(cache);
  // If A registers and then B registers for the same cache, A's late Unregister finds B here and
  // leaves it in place.
  if (found != FontSources().end() && found->second == source) FontSources().erase(found);
}

// The lock covers the lookup alone, so the source must stay alive for as long as the caller uses
// the pointer.
RPdfFontSource* RPdfFontSource::Find(const RPdfImageCache* cache) {
  std::lock_guard<std::mutex> lock(FontSourceMutex());
  auto found = FontSources().find(cache);
  return found == FontSources().end() ? nullptr : found->second;
}

// ---- Screen state ----

namespace {

std::atomic<RScreenStateHooks::GetFunction> g_getScreenState{nullptr};
std::atomic<RScreenStateHooks::SetFunction> g_setScreenState{nullptr};

RRectF FromCaps(const RGLCaps::Rect& rect) { return {rect.top, rect.left, rect.bottom, rect.right}; }

}  // namespace

void RScreenStateHooks::Install(GetFunction get, SetFunction set) {
  // One missing accessor clears both, or Get would read one state while Set changed another.
  if (!get || !set) get = nullptr, set = nullptr;
  g_getScreenState.store(get);
  g_setScreenState.store(set);
}

RScreenState RScreenStateHooks::Get() {
  if (GetFunction get = g_getScreenState.load()) return get();
  // One snapshot, so the rectangle and the view height belong together.
  const RGLCaps::ScreenView view = RGLCaps::GetScreenView();
  RScreenState state;
  state.screenRect = FromCaps(view.screen);
  state.viewportRect = state.screenRect;
  state.viewWidth = state.screenRect.right - state.screenRect.left;
  state.viewHeight = view.viewHeight;
  return state;
}

void RScreenStateHooks::Set(const RScreenState& state) {
  // Half the view size: an 800 by 600 view gives units of 400 and 300.
  const float unitX = state.viewWidth * 0.5f;
  const float unitY = state.viewHeight * 0.5f;
  if (SetFunction set = g_setScreenState.load()) {
    set(state);
    RGLCaps::SetViewSize(state.viewHeight, unitX, unitY);
  } else {
    // viewportRect is not stored here, as Get derives it from the screen rectangle again.
    const RRectF& r = state.screenRect;
    RGLCaps::SetScreenView({{r.top, r.left, r.bottom, r.right}, state.viewHeight, unitX, unitY});
  }
  // Comes last, so that the shaders take up the sizes either branch has just set.
  UpdateShaderViewUnits();
}

// ---- The sprite ----

RSpriteTextSingleline::RSpriteTextSingleline() { layout.SetAlignment(0); }

RSpriteTextSingleline::RSpriteTextSingleline(const RSpriteTextSingleline& other)
    : RSpriteTextSingleline() {
  *this = other;
}

RSpriteTextSingleline& RSpriteTextSingleline::operator=(const RSpriteTextSingleline& other) {
  Assign(other);
  if (&other == this) return *this;
  // Assigning through the base reference copies the base part alone, so the origin follows field
  // by field.
  static_cast<RTextLayoutBase&>(layout) = other.layout;
  layout.fOriginX = other.layout.fOriginX;
  layout.fOriginY = other.layout.fOriginY;
  // The copy never shares GPU objects with its source, and highlights made
  // for this sprite's earlier text do not fit the new one.
  layout.ClearGpuData();
  // QuadPrint never returns 0, so the next DrawLeanText sees a difference and builds the quads
  // anew.
  uQuadPrint = 0;
  return *this;
}

RSpriteTextSingleline::~RSpriteTextSingleline() = default;

RSprite* RSpriteTextSingleline::CreateKindCopy() const { return new RSpriteTextSingleline(*this); }

bool RSpriteTextSingleline::HasTexture() const { return !layout.sText.empty(); }

void RSpriteTextSingleline::SetPositionPoint(const RPointF& point) {
  SetPosition(point.x, point.y);
}

void RSpriteTextSingleline::SetPosition(float x, float y) {
  if (x != fX || y != fY) {
    fX = x;
    fY = y;
    bDirty = true;
  }
  layout.SetOrigin(x, y);
}

void RSpriteTextSingleline::MoveBy(float dx, float dy) {
  if (dx != 0 || dy != 0) {
    fX += dx;
    fY += dy;
    bDirty = true;
  }
  // SetOrigin takes an absolute position, so it gets the sums and not the steps.
  layout.SetOrigin(fX, fY);
}

void RSpriteTextSingleline::SetText(const std::u16string& text) {
  // Without a zero character, find returns npos and substr keeps the whole text.
  layout.SetText(text.substr(0, text.find(u'\0')));
}

// A null text sets an empty one; 600 characters without a zero keep their first 511.
void RSpriteTextSingleline::SetTextN(const char16_t* text, size_t count) {
  std::u16string copy;
  // Never read past the text's end: stop at its zero as well.
  for (size_t i = 0; text && i < count && i < kMaxTextN && text[i] != 0; ++i) copy += text[i];
  SetText(copy);
}

void RSpriteTextSingleline::SetTextHeight(float height) { layout.SetTextHeight(height); }

// Const getters can lay out because `layout` is mutable.
bool RSpriteTextSingleline::LayOut() const {
  if (layout.iDirty != 0) RSharedRunMaps::Share(layout.format);
  return layout.Update(false);
}

float RSpriteTextSingleline::GetTextHeight() const {
  LayOut();
  return layout.GetHeight();
}

float RSpriteTextSingleline::GetTextWidth() {
  LayOut();
  return layout.GetWidth();
}

void RSpriteTextSingleline::SetTextColor(const RColorRGBA& colour) { layout.SetTextColor(colour); }

const RColorRGBA& RSpriteTextSingleline::GetTextColor() const {
  return GetRunValueAt(layout.format.mpTextColor, 0u, layout.format.cDefaultTextColor);
}

const RTextLayoutLine* RSpriteTextSingleline::FirstLine() const { return layout.GetFirstLine(); }

RXMLTag* RSpriteTextSingleline::AppendHtml(bool useTextFonts,
                                          std::set<std::u16string>& usedFonts) const {
  auto* root = new RXMLTag(u"span");
  std::vector<RTextFormatSegment> segments;
  layout.GetFormatSegments(segments);
  for (const RTextFormatSegment& segment : segments) {
    RXMLTag* child = root->AddNewChild(u"span");
    // The text goes into the element AddFormatMarkup returns, while the style below goes on the
    // segment's own span.
    RTextOutput::AddFormatMarkup(child, segment.format)
        ->SetValue(layout.sText.substr(segment.start, segment.end - segment.start));
    child->SetAttribute(u"style",
                        RTextOutput::HtmlSpanStyle(segment.format, useTextFonts, usedFonts, false));
  }
  return root;
}

// ---- Off-screen rendering ----

namespace {

// The pixels as a new RGBA bitmap without texture; null (the pixels freed)
// when they cannot be stored.
RImg::RBitmap* WrapPixels(uint8_t* pixels, int32_t width, int32_t height) {
  if (!pixels) return nullptr;
  auto* bitmap = new RImg::RBitmap();
  // On failure the pixels are released with free, so they must come from malloc; on success they
  // are left to the bitmap.
  if (!bitmap->SetData(pixels, width, height, kPixelTypeRGBA, nullptr, false)) {
    delete bitmap;
    free(pixels);
    return nullptr;
  }
  return bitmap;
}

}  // namespace

RImg::RBitmap* RSpriteTextSingleline::RenderToBitmap(float s, const RColorRGBA& background) {
  if (!RDevice::IsMainThread()) return nullptr;
  const float w = GetWidth() * s;
  const float h = GetHeight() * s;
  ROffscreenSize size;
  // Returns before position and size are touched, so there is nothing to restore.
  if (!ComputeOffscreenSize(w, h, size)) return nullptr;

  const RPointF position = GetPosition();
  const float oldWidth = GetWidth();
  const float oldHeight = GetHeight();
  SetPosition(0, 0);
  SetSize(w, h);

  const bool fade = bFade;
  uint8_t* pixels = RenderOffscreenPixels(w, h, size, background, [&](const RRectF& whole) {
    SetFade(false);
    // A smaller scale draws larger: ExportPdfImage passes s = 4, so Draw gets 0.25 and a sprite
    // 100 wide fills 400 pixels.
    Draw(whole, 1.0f / s);
    SetFade(fade);
  });
  RImg::RBitmap* bitmap = WrapPixels(pixels, size.width, size.height);

  // Also reached when no pixels came back, since WrapPixels passes null through; a return before
  // this would leave the sprite at 0, 0 and enlarged.
  SetPositionPoint(position);
  SetSize(oldWidth, oldHeight);
  return bitmap;
}
