/*
 * Holds a table of function pointers through which the document's controls reach their user
 * interface code. Install merges a caller's entries into one private master table under the
 * application lock, then publishes the result in two forms: a copy of the whole table for Get, and
 * separate atomics for the frequently called entries that GetHot collects. Readers take no lock
 * and never see the master table itself. Reset goes back to a default table and publishes that in
 * the same way.
 */
#include "vevomap/document/RVevoMapEditorUi.h"

#include <atomic>
#include <deque>

#include "foundation/RAppLock.h"

namespace {

// The master table that Install and Reset change, both under the application lock. Being a local
// static, it is built on first use, so an early Install does not depend on the order in which
// global objects are set up.
RVevoMapEditorUi::Table& Storage() {
  static RVevoMapEditorUi::Table table;
  return table;
}

// Every table handed to readers, in the order installed: a reader may
// still hold an earlier one, so none is freed (one a start-up, one a test).
std::deque<RVevoMapEditorUi::Table>& Published() {
  // Never deleted, so the published tables also outlast the destruction of static objects at exit.
  static auto* tables = new std::deque<RVevoMapEditorUi::Table>();
  return *tables;
}
// Null until the first Install or Reset; Get then answers with an empty table.
std::atomic<const RVevoMapEditorUi::Table*> gPublished{nullptr};

// Under the application lock.
void PublishTable(const RVevoMapEditorUi::Table& t) {
  // Appending to a deque leaves its existing elements where they are, so references handed out
  // earlier stay valid; a vector could move them. The copy is complete before its address is
  // stored with release order, so a reader that loads the address with acquire order sees a
  // finished table.
  Published().push_back(t);
  gPublished.store(&Published().back(), std::memory_order_release);
}

// One atomic for each member of Hot. A further hot entry needs its atomic here, a store in
// PublishHot, a load in GetHot and a Merge line in Install.
std::atomic<void (*)(RGUIVevoMapEditor*)> gEditorUpdate{nullptr};
std::atomic<bool (*)(RGUIVevoMapEditor*)> gEditorTick{nullptr};
std::atomic<void (*)(RGUIVevoMapNode*)> gNodeUpdate{nullptr};
std::atomic<bool (*)(RGUIVevoMapNode*)> gNodeTick{nullptr};
std::atomic<void (*)(RGUIVevoMapNodeChild*)> gChildUpdate{nullptr};
std::atomic<void (*)(RGUIVevoMapConnection*)> gConnectionUpdate{nullptr};
std::atomic<void (*)(RGUIVevoMapEditor*, RRectF&, float)> gEditorDraw{nullptr};
std::atomic<void (*)(RGUIVevoMapNode*, RRectF&, float)> gNodeDraw{nullptr};
std::atomic<void (*)(RGUIVevoMapNodeChild*, RRectF&, float, bool, bool, bool)> gChildDrawPass{
    nullptr};
std::atomic<void (*)(RGUIVevoMapConnection*, RRectF&, float)> gConnectionDraw{nullptr};
std::atomic<bool (*)(RGUIVevoMapConnection*)> gConnectionTick{nullptr};
std::atomic<bool (*)(RGUIVevoMapNode*, const RRectF&, float, const RInputEvent*, bool)> gNodeInput{
    nullptr};
std::atomic<bool (*)(RGUIVevoMapNodeChild*, const RRectF&, float, const RInputEvent*, bool)>
    gChildInput{nullptr};
std::atomic<bool (*)(RGUIVevoMapConnection*, const RRectF&, float, const RInputEvent*, bool)>
    gConnectionInput{nullptr};

// The pointers are stored one after the other. A GetHot running at the same moment can return some
// new entries beside some old ones, so each entry has to work without relying on another being
// replaced at the same instant.
void PublishHot(const RVevoMapEditorUi::Table& t) {
  gEditorUpdate.store(t.editorUpdate, std::memory_order_release);
  gEditorTick.store(t.editorTick, std::memory_order_release);
  gNodeUpdate.store(t.nodeUpdate, std::memory_order_release);
  gNodeTick.store(t.nodeTick, std::memory_order_release);
  gChildUpdate.store(t.childUpdate, std::memory_order_release);
  gConnectionUpdate.store(t.connectionUpdate, std::memory_order_release);
  gEditorDraw.store(t.editorDraw, std::memory_order_release);
  gNodeDraw.store(t.nodeDraw, std::memory_order_release);
  gChildDrawPass.store(t.childDrawPass, std::memory_order_release);
  gConnectionDraw.store(t.connectionDraw, std::memory_order_release);
  gConnectionTick.store(t.connectionTick, std::memory_order_release);
  gNodeInput.store(t.nodeInput, std::memory_order_release);
  gChildInput.store(t.childInput, std::memory_order_release);
  gConnectionInput.store(t.connectionInput, std::memory_order_release);
}

// A null value means "not supplied" and leaves the target as it was. Install can therefore replace
// an entry but not remove it; that takes Reset. Both arguments share T, so pairing two fields of
// different signatures does not compile.
template <typename T>
void Merge(T& target, T value) {
  if (value) target = value;
}

}  // namespace

// Can be called several times, each caller supplying its own part: a table with only nodeTick set
// changes nodeTick and keeps everything installed before. Where two callers set the same entry,
// the later one wins. The lock covers merging and publishing together, so two installs cannot lose
// each other's entries.
void RVevoMapEditorUi::Install(const Table& table) {
  RMutexLock lock(GetAppLock());
  Table& t = Storage();
  // Every field of the table needs its own line in this list. One left out would be dropped
  // without an error, as the published copies are made from the master table and not from the
  // argument.
  Merge(t.buildUI, table.buildUI);
  Merge(t.closeSidePanels, table.closeSidePanels);
  Merge(t.deselectAll, table.deselectAll);
  Merge(t.hideNodeToolBar, table.hideNodeToolBar);
  Merge(t.createNode, table.createNode);
  Merge(t.setEditMode, table.setEditMode);
  Merge(t.relayoutFromTop, table.relayoutFromTop);
  Merge(t.reattachNode, table.reattachNode);
  Merge(t.leaveEditor, table.leaveEditor);
  Merge(t.deleteSelectedNode, table.deleteSelectedNode);
  Merge(t.nodeCommand, table.nodeCommand);
  Merge(t.childCommand, table.childCommand);
  Merge(t.connectionCommand, table.connectionCommand);
  Merge(t.nodeLongPress, table.nodeLongPress);
  Merge(t.reapplyStyles, table.reapplyStyles);
  Merge(t.onCommand, table.onCommand);
  Merge(t.editorUpdate, table.editorUpdate);
  Merge(t.editorTick, table.editorTick);
  Merge(t.showEditor, table.showEditor);
  Merge(t.buildFrameSprites, table.buildFrameSprites);
  Merge(t.releaseFrameSprites, table.releaseFrameSprites);
  Merge(t.setFrameColor, table.setFrameColor);
  Merge(t.setBackgroundColor, table.setBackgroundColor);
  Merge(t.setTitleText, table.setTitleText);
  Merge(t.getNodeTitleControl, table.getNodeTitleControl);
  Merge(t.removeToolButtons, table.removeToolButtons);
  Merge(t.expand, table.expand);
  Merge(t.applyThemeLineWidth, table.applyThemeLineWidth);
  Merge(t.getContentRect, table.getContentRect);
  Merge(t.layoutContent, table.layoutContent);
  Merge(t.setGrouping, table.setGrouping);
  Merge(t.removeGrouping, table.removeGrouping);
  Merge(t.setUserPosition, table.setUserPosition);
  Merge(t.setUserSize, table.setUserSize);
  Merge(t.clearUserSize, table.clearUserSize);
  Merge(t.selectNode, table.selectNode);
  Merge(t.deselectNode, table.deselectNode);
  Merge(t.applyColorSchema, table.applyColorSchema);
  Merge(t.applyColorSchemaWithFlags, table.applyColorSchemaWithFlags);
  Merge(t.markForSchemaUpdate, table.markForSchemaUpdate);
  Merge(t.applyColorSchemaDeferred, table.applyColorSchemaDeferred);
  Merge(t.editorInput, table.editorInput);
  Merge(t.nodeInput, table.nodeInput);
  Merge(t.childInput, table.childInput);
  Merge(t.connectionInput, table.connectionInput);
  Merge(t.editorLongPress, table.editorLongPress);
  Merge(t.nodeDoubleClick, table.nodeDoubleClick);
  Merge(t.childDoubleClick, table.childDoubleClick);
  Merge(t.childLongPress, table.childLongPress);
  Merge(t.copyConnectionStyle, table.copyConnectionStyle);
  Merge(t.setLineShapeForLayout, table.setLineShapeForLayout);
  Merge(t.selectConnection, table.selectConnection);
  Merge(t.applyColorSchemaWithPresets, table.applyColorSchemaWithPresets);
  Merge(t.resetColorSchemaToDefault, table.resetColorSchemaToDefault);
  Merge(t.restoreExpansionState, table.restoreExpansionState);
  Merge(t.collapse, table.collapse);
  Merge(t.nodeUpdate, table.nodeUpdate);
  Merge(t.nodeTick, table.nodeTick);
  Merge(t.childUpdate, table.childUpdate);
  Merge(t.connectionUpdate, table.connectionUpdate);
  Merge(t.connectionTick, table.connectionTick);
  Merge(t.nodeSetVisible, table.nodeSetVisible);
  Merge(t.nodeSetFade, table.nodeSetFade);
  Merge(t.nodeApplySkin, table.nodeApplySkin);
  Merge(t.connectionSetVisible, table.connectionSetVisible);
  Merge(t.connectionSetFade, table.connectionSetFade);
  Merge(t.editorApplySkin, table.editorApplySkin);
  Merge(t.childFitToContent, table.childFitToContent);
  Merge(t.editorDraw, table.editorDraw);
  Merge(t.nodeDraw, table.nodeDraw);
  Merge(t.childDrawPass, table.childDrawPass);
  Merge(t.connectionDraw, table.connectionDraw);
  Merge(t.drawPathHandles, table.drawPathHandles);
  Merge(t.editorRender, table.editorRender);
  Merge(t.editorRenderSvg, table.editorRenderSvg);
  Merge(t.editorRenderPdf, table.editorRenderPdf);
  Merge(t.nodeExportSvg, table.nodeExportSvg);
  Merge(t.nodeExportPdf, table.nodeExportPdf);
  Merge(t.childExportSvgPass, table.childExportSvgPass);
  Merge(t.childExportPdfPass, table.childExportPdfPass);
  Merge(t.connectionExportSvg, table.connectionExportSvg);
  Merge(t.connectionExportPdf, table.connectionExportPdf);
  // Publishing waits until all entries are merged, so no half-merged table reaches a reader.
  PublishHot(t);
  PublishTable(t);
}

void RVevoMapEditorUi::Reset() {
  RMutexLock lock(GetAppLock());
  // A default table is published as a new one instead of clearing the earlier tables, which
  // readers may still be using. Code that holds a reference from before keeps seeing the old
  // entries until it calls Get again.
  Storage() = Table();
  PublishHot(Storage());
  PublishTable(Storage());
}

// Returns the pointers by value, so a caller can go through a whole pass with one set even if
// Install runs meanwhile. The values are matched to the members of Hot by position, so their order
// here has to follow its declaration.
RVevoMapEditorUi::Hot RVevoMapEditorUi::GetHot() {
  return Hot{gEditorUpdate.load(std::memory_order_acquire),
             gEditorTick.load(std::memory_order_acquire),
             gNodeUpdate.load(std::memory_order_acquire), gNodeTick.load(std::memory_order_acquire),
             gChildUpdate.load(std::memory_order_acquire),
             gConnectionUpdate.load(std::memory_order_acquire),
             gEditorDraw.load(std::memory_order_acquire), gNodeDraw.load(std::memory_order_acquire),
             gChildDrawPass.load(std::memory_order_acquire),
             gConnectionDraw.load(std::memory_order_acquire),
             gConnectionTick.load(std::memory_order_acquire),
             gNodeInput.load(std::memory_order_acquire),
             gChildInput.load(std::memory_order_acquire),
             gConnectionInput.load(std::memory_order_acquire)};
}

// The reference stays valid for good but shows the table as it was at the call; a later Install
// appears only through a new call. Entries may be null, before the first Install or when nobody
// supplied them, so callers test an entry before calling it.
const RVevoMapEditorUi::Table& RVevoMapEditorUi::Get() {
  // Read at every node of a map-wide pass: no lock and no copy.
  static const Table kEmpty;
  // Pairs with the release store in PublishTable.
  const Table* table = gPublished.load(std::memory_order_acquire);
  return table ? *table : kEmpty;
}
