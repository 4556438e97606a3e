// RGUIControl::RenderToBitmap: the control drawn off screen into a new
// bitmap. The off-screen pass itself is the renderer's (ROffscreenRender.h);
// this adds what a control needs around it: its layout, its position at
// the origin, the saved screen rectangle and the fade.
#include <cstdlib>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RScreenScale.h"
#include "render/RBitmap.h"
#include "render/ROffscreenRender.h"
#include "render/RTexture.h"

RImg::RBitmap* RGUIControl::RenderToBitmap(float scale, const RColorRGBA& background,
                                           const std::u16string& name, bool bUpload) {
  if (!RDevice::IsMainThread()) return nullptr;
  if (bNeedsLayout) Update();
  const float pw = iWidth * scale;
  const float ph = iHeight * scale;
  ROffscreenSize size;
  if (!ComputeOffscreenSize(pw, ph, size)) return nullptr;

  // The control keeps its own size: drawing it at the divisor 1 / scale
  // already enlarges it scale times to fill pw x ph (a size of pw x ph
  // drawn so would be enlarged twice).
  const float oldX = iRelativeX;
  const float oldY = iRelativeY;
  SetPosition(0, 0);

  const RRectF savedScreen = GetSavedScreenRect(false);
  SetSavedScreenRect({savedScreen.top, savedScreen.left, ph, pw});

  uint8_t* pixels = RenderOffscreenPixels(pw, ph, size, background, [&](const RRectF& whole) {
    const bool fade = GetFade();
    SetFade(false);
    RRectF rect = whole;
    Draw(rect, 1.0f / scale);
    SetFade(fade);
  });
  SetSavedScreenRect(savedScreen);

  RImg::RBitmap* bitmap = nullptr;
  if (pixels) {
    bitmap = new RImg::RBitmap();  // registers itself under the application lock
    if (!bitmap->SetData(pixels, size.width, size.height, kPixelTypeRGBA, name.c_str(),
                         bUpload)) {
      bitmap->Unload(false);
      delete bitmap;  // and leaves the registry
      free(pixels);
      bitmap = nullptr;
    }
  }

  SetPosition(oldX, oldY);
  return bitmap;
}
