// The panel's XML form: the control attributes, the panel's flags, its
// background colour and image, and the back shape as a child element.
// Absent flags read as false, so an element that names none of them loads
// without scrolling and without background.
#include <memory>

#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "gui/core/RGUIControlXmlKeys.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

constexpr RColorRGBA kOpaqueBlack{0, 0, 0, 255};
constexpr char16_t kBackShapeKey[] = u"pBackShape";

// The keys LoadXml reads, in code-unit order.
enum PanelKey : size_t {
  kAllowHorizontalScrollKey,
  kAllowVerticalScrollKey,
  kKeepContentCenteredKey,
  kKeepZoomOutMaxKey,
  kShowBackgroundKey,
  kShowHScrollKey,
  kShowScrollBarsKey,
  kShowVScrollKey,
  kZoomEnabledKey,
  kBackgroundColorKey,
  kBackgroundResourceKey,
  kPanelKeyCount
};
constexpr std::u16string_view kPanelKeys[kPanelKeyCount] = {
    u"bAllowHorizontalScroll",
    u"bAllowVerticalScroll",
    u"bKeepContentCentered",
    u"bKeepZoomOutMaxOnSizeChange",
    u"bShowBackground",
    u"bShowHScrollOnlyWhileScrolling",
    u"bShowScrollBarsOnlyIfActivated",
    u"bShowVScrollOnlyWhileScrolling",
    u"bZoomEnabled",
    u"cBackgroundColor",
    u"sBackgroundResource",
};
using PanelKeys = RGUIControlXmlKeys<kPanelKeyCount>;
static_assert(PanelKeys::IsOrdered(kPanelKeys));

}  // namespace

RXMLTag* RGUIPanel::SaveXml() {
  RXMLTagOut out;
  BeginPanelXml(out);
  return out.Release();
}

void RGUIPanel::BeginPanelXml(RXMLOut& out) {
  BeginControlXml(out);
  const struct {
    const char16_t* key;
    bool value;
  } flags[] = {
      {u"bZoomEnabled", bZoomEnabled},
      {u"bShowVScrollOnlyWhileScrolling", bShowVScrollOnlyWhileScrolling},
      {u"bShowHScrollOnlyWhileScrolling", bShowHScrollOnlyWhileScrolling},
      {u"bShowScrollBarsOnlyIfActivated", bShowScrollBarsOnlyIfActivated},
      {u"bAllowVerticalScroll", bAllowVerticalScroll},
      {u"bAllowHorizontalScroll", bAllowHorizontalScroll},
      {u"bShowBackground", bShowBackground},
  };
  for (const auto& flag : flags) {
    if (flag.value) out.SetAttributeBool(flag.key, true);
  }
  out.SetAttributeColor(u"cBackgroundColor"sv, cBackgroundColor);
  const std::u16string group = BackgroundGroupName();
  const std::u16string name = BackgroundAnimationName();
  const std::u16string& unfound = PanelExtras().sUnfoundBackgroundResource;
  if (!unfound.empty() && !BackgroundHasAnimation()) {
    out.SetAttribute(u"sBackgroundResource"sv, unfound);
  } else if (!group.empty() || !name.empty()) {
    out.SetAttribute(u"sBackgroundResource"sv, group.empty() ? name : group + u"/" + name);
  }
  if (bKeepContentCentered) out.SetAttributeBool(u"bKeepContentCentered"sv, true);
  if (bKeepZoomOutMaxOnSizeChange) out.SetAttributeBool(u"bKeepZoomOutMaxOnSizeChange"sv, true);
  if (pBackShape) {
    if (std::unique_ptr<RXMLTag> shape{pBackShape->SaveXml()}) {
      shape->SetName(kBackShapeKey);
      out.AddTag(*shape);
    }
  }
}

bool RGUIPanel::LoadXml(RXMLTag* tag) {
  if (tag == nullptr) return false;
  {
    // The background named below replaces the one of the control's
    // resource (see SetCurrentResource).
    const RGUIPanel* const outer = tReadingXml;
    tReadingXml = this;
    RGUIControl::LoadXml(tag);
    tReadingXml = outer;
  }
  // Most keys are absent (written only when set): one pass finds those
  // present.
  const PanelKeys keys(*tag, kPanelKeys);
  bZoomEnabled = keys.GetBool(kZoomEnabledKey, false);
  bShowVScrollOnlyWhileScrolling = keys.GetBool(kShowVScrollKey, false);
  bShowHScrollOnlyWhileScrolling = keys.GetBool(kShowHScrollKey, false);
  bShowScrollBarsOnlyIfActivated = keys.GetBool(kShowScrollBarsKey, false);
  bAllowVerticalScroll = keys.GetBool(kAllowVerticalScrollKey, false);
  bAllowHorizontalScroll = keys.GetBool(kAllowHorizontalScrollKey, false);
  bShowBackground = keys.GetBool(kShowBackgroundKey, false);
  cBackgroundColor = keys.GetColor(kBackgroundColorKey, kOpaqueBlack);
  SetBackgroundDiffuse(cBackgroundColor);
  SetBackgroundAlpha8(cBackgroundColor.a);
  const std::u16string* resource = keys.Get(kBackgroundResourceKey);
  if (pPanelExtras) pPanelExtras->sUnfoundBackgroundResource.clear();
  if (!resource || resource->empty()) {
    static const std::u16string kWhitePixelGroup(u"GUI/Misc");
    static const std::u16string kWhitePixelName(u"WhitePixel");
    SetBackgroundAnimation(kWhitePixelGroup, kWhitePixelName);
  } else {
    const std::u16string& path = *resource;
    const size_t slash = path.find_last_of(u"/\\");
    SetBackgroundAnimation(slash == std::u16string::npos ? u"" : path.substr(0, slash),
                           slash == std::u16string::npos ? path : path.substr(slash + 1));
    // The sprite cannot hold a name that found no picture: it is kept
    // aside and written back while the sprite shows none.
    if (!BackgroundHasAnimation()) {
      MutablePanelExtras().sUnfoundBackgroundResource = path;
    }
  }
  bKeepContentCentered = keys.GetBool(kKeepContentCenteredKey, false);
  bKeepZoomOutMaxOnSizeChange = keys.GetBool(kKeepZoomOutMaxKey, false);
  if (const RXMLTag* shape = tag->FindChild(kBackShapeKey)) {
    if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
    pBackShape->LoadXml(shape);
  } else {
    pBackShape.reset();
  }
  Invalidate();
  return true;
}
