// The panel's XML form: the control attributes, the panel's flags, its
// background colour and image, and the back shape as a child element.
// Absent flags read as false, so an element that names none of them loads
// without scrolling and without background.
#include <algorithm>
#include <iterator>
#include <memory>
#include <string_view>

#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIShape.h"

// Keys as views of known length: a read asks for every key of every
// element, a write names each.
using namespace std::string_view_literals;

namespace {

constexpr RColorRGBA kOpaqueBlack{0, 0, 0, 255};
constexpr char16_t kBackShapeKey[] = u"pBackShape";

}  // namespace

RXMLTag* RGUIPanel::SaveXml() {
  RXMLTagOut out;
  BeginPanelXml(out);
  return out.Release();
}

void RGUIPanel::BeginPanelXml(RXMLOut& out) {
  BeginControlXml(out);
  // Keys of known length: a map writes a panel per text box.
  const struct {
    std::u16string_view key;
    bool value;
  } flags[] = {
      {u"bZoomEnabled"sv, bZoomEnabled},
      {u"bShowVScrollOnlyWhileScrolling"sv, bShowVScrollOnlyWhileScrolling},
      {u"bShowHScrollOnlyWhileScrolling"sv, bShowHScrollOnlyWhileScrolling},
      {u"bShowScrollBarsOnlyIfActivated"sv, bShowScrollBarsOnlyIfActivated},
      {u"bAllowVerticalScroll"sv, bAllowVerticalScroll},
      {u"bAllowHorizontalScroll"sv, bAllowHorizontalScroll},
      {u"bShowBackground"sv, bShowBackground},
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
  } else if (group.empty()) {
    if (!name.empty()) out.SetAttribute(u"sBackgroundResource"sv, name);
  } else if (char16_t path[64]; group.size() + 1 + name.size() <= std::size(path)) {
    // "group/name" put together on the stack, not in a new text.
    std::copy(group.begin(), group.end(), path);
    path[group.size()] = u'/';
    std::copy(name.begin(), name.end(), path + group.size() + 1);
    out.SetAttribute(u"sBackgroundResource"sv,
                     std::u16string_view(path, group.size() + 1 + name.size()));
  } else {
    out.SetAttribute(u"sBackgroundResource"sv, group + u"/" + name);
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
  bZoomEnabled = tag->GetAttributeBool(u"bZoomEnabled"sv, false);
  bShowVScrollOnlyWhileScrolling = tag->GetAttributeBool(u"bShowVScrollOnlyWhileScrolling"sv, false);
  bShowHScrollOnlyWhileScrolling = tag->GetAttributeBool(u"bShowHScrollOnlyWhileScrolling"sv, false);
  bShowScrollBarsOnlyIfActivated = tag->GetAttributeBool(u"bShowScrollBarsOnlyIfActivated"sv, false);
  bAllowVerticalScroll = tag->GetAttributeBool(u"bAllowVerticalScroll"sv, false);
  bAllowHorizontalScroll = tag->GetAttributeBool(u"bAllowHorizontalScroll"sv, false);
  bShowBackground = tag->GetAttributeBool(u"bShowBackground"sv, false);
  cBackgroundColor = tag->GetAttributeColor(u"cBackgroundColor"sv, kOpaqueBlack);
  SetBackgroundDiffuse(cBackgroundColor);
  SetBackgroundAlpha8(cBackgroundColor.a);
  const std::u16string* resource = tag->GetAttribute(u"sBackgroundResource"sv);
  if (pPanelExtras) pPanelExtras->sUnfoundBackgroundResource.clear();
  if (!resource || resource->empty()) {
    static const std::u16string kWhitePixelGroup(u"GUI/Misc");
    static const std::u16string kWhitePixelName(u"WhitePixel");
    SetBackgroundAnimation(kWhitePixelGroup, kWhitePixelName);
  } else {
    const std::u16string& path = *resource;
    SetBackgroundPath(path);
    // The sprite cannot hold a name that found no picture: it is kept
    // aside and written back while the sprite shows none.
    if (!BackgroundHasAnimation()) {
      MutablePanelExtras().sUnfoundBackgroundResource = path;
    }
  }
  bKeepContentCentered = tag->GetAttributeBool(u"bKeepContentCentered"sv, false);
  bKeepZoomOutMaxOnSizeChange = tag->GetAttributeBool(u"bKeepZoomOutMaxOnSizeChange"sv, false);
  if (const RXMLTag* shape = tag->FindChild(kBackShapeKey)) {
    if (!pBackShape) pBackShape = std::make_unique<RGUIShape>();
    pBackShape->LoadXml(shape);
  } else {
    pBackShape.reset();
  }
  Invalidate();
  return true;
}
