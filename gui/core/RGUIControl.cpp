// Stub: filled by its own change.
#include "gui/core/RGUIControl.h"

#include "gui/core/RGUIRegistry.h"
#include "render/RSprite9PcComposite.h"
#include "render/RSpritePathAdvance.h"

RGUIDropShadow::RGUIDropShadow(RGUIControl* o) : owner(o) {}
RGUIDropShadow::~RGUIDropShadow() = default;
RGUIControlFrame::RGUIControlFrame(RGUIControl* o) : owner(o) {}
RGUIControlFrame::~RGUIControlFrame() = default;

RGUIControl::RGUIControl(int type, bool useDpi) : bUseDPI(useDpi), ctControlType(type) {
  RGUIRegistryDetail::RegisterControl(this);
}

RGUIControl::~RGUIControl() { RGUIRegistryDetail::UnregisterControl(this); }

bool RGUIControl::OnCommand(int /*id*/, RGUIControl* /*sender*/, void* /*data1*/, void* /*data2*/) { return false; }
void RGUIControl::SetCommandReceiver(RInput* /*receiver*/, bool /*bRecurse*/) {}
void RGUIControl::ExportSvg(RRectF& /*rect*/, float /*scale*/, RXMLTag* /*tag*/) {}
void RGUIControl::ExportPdf(RRectF& /*rect*/, float /*scale*/, RPdfImageCache* /*pdfDocument*/, RPdfDoc* /*doc*/, RPdfPage* /*page*/) {}
void RGUIControl::SpareHook(int /*value*/) {}
void RGUIControl::SetCurrentResource(const std::u16string& /*name*/) {}
bool RGUIControl::OnActivated(bool /*bInvalidate*/) { return false; }
bool RGUIControl::OnDeactivated(bool /*bInvalidate*/) { return false; }
void RGUIControl::ApplySkin() {}
void RGUIControl::SetReadOnly(bool /*readOnly*/) {}
bool RGUIControl::IsScrollable() const { return false; }
RGUIControl* RGUIControl::GetHorizontalScrollBar() const { return {}; }
RGUIControl* RGUIControl::GetVerticalScrollBar() const { return {}; }
bool RGUIControl::IsScrollContainer() const { return false; }
bool RGUIControl::CanActivateOutsideModal() const { return false; }
int RGUIControl::AddChild(RGUIControl* /*child*/, int /*index*/, bool /*bDetachFirst*/) { return 0; }
bool RGUIControl::RemoveChild(RGUIControl* /*child*/, bool /*bDetachFirst*/) { return false; }
bool RGUIControl::DeleteChild(RGUIControl* /*child*/) { return false; }
bool RGUIControl::DeleteChildAt(int /*index*/) { return false; }
void RGUIControl::RemoveAllChildren() {}
bool RGUIControl::MoveChild(RGUIControl* /*child*/, int /*newIndex*/) { return false; }
void RGUIControl::SwapChildren(int /*a*/, int /*b*/) {}
bool RGUIControl::BringChildToFront(RGUIControl* /*child*/) { return false; }
RGUIControl* RGUIControl::GetChild(int /*index*/) const { return {}; }
int RGUIControl::GetChildIndex(const RGUIControl* /*child*/) const { return 0; }
RGUIControl* RGUIControl::GetLastChild() const { return {}; }
bool RGUIControl::HasChild(const RGUIControl* /*child*/) const { return false; }
int RGUIControl::GetIndex() const { return 0; }
void RGUIControl::ApplyParentRelationship(int /*value*/) {}
void RGUIControl::RemoveFromParentAttached() {}
bool RGUIControl::HasShownChild() const { return false; }
bool RGUIControl::HasAnimatingChildren(bool /*bDeep*/) const { return false; }
RGUIControl* RGUIControl::GetMainTextChild() const { return {}; }
RGUIControl* RGUIControl::FindDocumentEditor() const { return {}; }
std::u16string RGUIControl::GetDocumentCacheFolder() const { return {}; }
void RGUIControl::InvalidateWithParents() {}
void RGUIControl::ApplySkinToChildren() {}
void RGUIControl::SetChildIconColor(int /*index*/, const RColorRGBA& /*colour*/) {}
bool RGUIControl::UpdateTextEditAnchor() { return false; }
void RGUIControl::DeleteLater() {}
void RGUIControl::QueueRemoveFromTopLayer(bool /*bRecursive*/) {}
