#pragma once
// RGUIVevoMapEditor (control type 27, element "VevoMapEditor"): the map
// editor, which is at the same time the document. The document side holds
// the node tree (every node and line is a direct child of the canvas panel;
// the tree lives in the nodes' index maps), the top-level nodes, the node
// count, the default node and line that new ones copy, the selection, the
// times, the flags, the colour-preset lists and the theme. The editor side
// (tool bars, input, drawing, layout) is reached through RVevoMapEditorUi.
//
// The modified, auto-save-pending, loading, importing and saving flags are
// single atomic bytes, so jobs read and clear them without the lock; every
// write of the modified flag also raises auto-save-pending. The editor is
// busy while loading, importing, saving or running a timed auto-save.
//
// Costs: a tree edit costs what it changes. The canvas order (lines below
// the nodes they join, cross-links below everything) is kept by
// OrderCanvasChildren, which re-places only the branches changed since the
// last ordering and orders the whole canvas only when its order is not
// known. No walk recurses once per tree level.
//
// The audio and XML steps belong to the reader and the container. Main
// thread; jobs change the tree only inside the application lock.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RProcessInterface.h"
#include "gui/core/RRenderCallback.h"
#include "render/RFont.h"
#include "vevomap/document/RColorSchema.h"
#include "vevomap/document/RGUIDocumentEditor.h"
#include "vevomap/document/RUndoRedoHistory.h"
#include "vevomap/document/RUndoRedoObject.h"
#include "vevomap/document/ThemeLevelStyle.h"

class RGUIButton;
class RGUIButtonSliderCombo;
class RGUIColorPicker;
class RGUICornerToolBar;
class RGUIInputDialog;
class RGUIItemSelectDialog;
class RGUIListEditor;
class RGUINavigationToolBar;
class RGUIPanel;
class RGUIPeanutButton;
class RGUIResizer;
class RGUIRichTextEditor;
class RGUIToolBar;
class RGUITreeView;
class RTreeViewMapSource;
class RGUIVevoMapNode;
class RGUIVevoMapConnection;
class RGUIVevoMapNodeChild;
class RTextChangeInfo;
class RUndoRedoData;
class RXMLTag;
struct RVevoMapLoadedNodes;
struct RVevoMapReadContext;

class RGUIVevoMapEditor : public RGUIDocumentEditor,
                          public RUndoRedoObject,
                          public RUndoRedoHistory,
                          public RRenderCallback {
 public:
  // The id under which the canvas calls the editor before its children.
  static constexpr int kCanvasRenderId = 3061;
  static constexpr int kType = 27;
  // The canvas panel's eight notification ids.
  static constexpr int32_t kCanvasIds[8] = {1011, 1012, 1014, 1019, 1015, 1016, 1017, 1018};

  RGUIVevoMapEditor(RGUIControl* owner, bool interactive, bool bUseDPI);
  // An interactive editor without owner.
  explicit RGUIVevoMapEditor(bool bUseDPI);
  ~RGUIVevoMapEditor() override;
  RGUIVevoMapEditor(const RGUIVevoMapEditor&) = delete;
  RGUIVevoMapEditor& operator=(const RGUIVevoMapEditor&) = delete;

  // The factory's routines for type 27 (an interactive editor).
  static RGUIControl* Create(bool bUseDPI);
  static void CopyEditor(RGUIControl& target, const RGUIControl& source);

  // ---- Overrides ----
  // The map editor's input and long press; until installed, a record that
  // hits the editor is counted and offered to its children.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  void Draw(RRectF& rect, float scale) override;
  // The map editor's skin pass (the base control's until installed).
  void ApplySkin() override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void OnDeleteLater() override;
  void CopyFrom(const RGUIControl* other) override;
  void OnHistoryRelease() override {}
  // The editor screen is shown (its own flag; the canvas does not count).
  bool IsShown() const override { return bVisible; }

  // ---- Flags ----
  bool IsBusy() const override;
  bool IsAutoSavePending() const { return bAutoSavePending.load() != 0; }
  // Stores the value, then raises auto-save-pending (also for false).
  void SetModified(bool value);
  void SetLoading(bool value) { bLoading.exchange(value ? 1 : 0); }
  void SetImporting(bool value) { bImporting.exchange(value ? 1 : 0); }
  void SetSaving(bool value) { bSaving.exchange(value ? 1 : 0); }
  void ClearAutoSavePending() { bAutoSavePending.exchange(0); }

  // ---- Document ----
  // Empties the map; with deleteCacheFolder the cache folder of the map
  // shown so far goes first.
  void ClearDocument(bool deleteCacheFolder);
  void RemoveAllNodes();
  void ResetDefaults();
  void ResetDefaultNode();
  void RebuildGroupedNodeIndex();
  // The grouped-node index for branches that entered or left the canvas,
  // and the canvas positions of the grouped nodes read again: costs the
  // branches and the grouped nodes, not the map.
  void UpdateGroupedNodeIndex(const std::vector<RGUIVevoMapNode*>& branches);

  // ---- Reading a map (RGUIVevoMapEditorLoad.cpp) ----
  // The steps after a Content read, called by the reader inside the
  // application lock. A file may name any parent and index: a node whose
  // parent chain loops or runs deeper than kMaxLoadedDepth becomes a
  // top-level node, and each parent's sub-nodes are numbered 0 .. n-1 by
  // (index, file order), an absent index after the others. Linear in the
  // nodes read; no walk recurses per level.
  static constexpr int kMaxLoadedDepth = 10000;
  // What a read does to a node it keeps, while the node is fresh in memory
  // (not in walks over the whole map afterwards): the node and its content
  // wrappers take the editor, and the automatic text colours of the node
  // and of the lines its element brought are fixed (FixLoadedTextColors).
  void PrepareLoadedNode(RGUIVevoMapNode* node, const RVevoMapReadContext& context);
  // Attaches the read nodes as the file placed them, links their lines
  // (a line whose origin or target was not read, or a parent-to-child line
  // that does not join a node to its sub-node, or a second one to it, is
  // queued for deletion), makes a line for every sub-node that has none,
  // and puts nodes and lines on the canvas at once in its drawing order.
  // A dropped or made line marks the read repaired.
  void PlaceLoadedNodes(RVevoMapLoadedNodes& loaded, RVevoMapReadContext& context);
  // Hands the fonts of a read map to the owner's font loader (none without
  // an owner).
  void LoadMapFonts(const std::set<std::u16string>& fonts);
  // Fits every content wrapper of the branch to its content.
  void RefreshLoadedContent(RGUIVevoMapNode* node);
  // Selects what the file marked selected, when it is live.
  void SelectLoadedItems(RVevoMapReadContext& context);
  // The four automatic text colours of older files get alpha 254 in the
  // control's branch (a read gives each node and line to it as it is read;
  // the branch is taken as alive, made by the read, so not looked up).
  void FixLoadedTextColors(RGUIControl* control);
  // The map editor's colour steps after a read; without the editor's
  // entries they leave the colours as read. The set holds the automatic
  // colours, packed as r << 16 | g << 8 | b.
  void ApplyColorSchemaWithPresets(std::set<uint32_t>& automaticColours);
  void ResetColorSchemaToDefault();
  void RestoreExpansionState();
  // Queues for deletion the read nodes that did not reach the canvas, with
  // their lines (a read that failed, was cancelled or lost its editor);
  // the canvas they were made for need not live any more.
  static void DiscardLoadedNodes(RVevoMapLoadedNodes& loaded, RVevoMapReadContext& context);

  // ---- Document operations (RGUIVevoMapEditorDocument.cpp) ----
  // In the base's order. The open and save operations take the document
  // path over before their job runs, so a failed save to a new path leaves
  // the new path and a modified map. Main thread.
  std::u16string GetDocumentPath() const override { return sDocumentPath; }
  std::u16string GetLastSavedPath() const override { return sLastSavedPath; }
  void SetLastSavedPath(const std::u16string& path) override { sLastSavedPath = path; }
  std::u16string MakeUniqueFileName(const std::u16string& folder,
                                    const std::u16string& name) override;
  std::u16string GetCacheFolder() const override;
  bool NewMapWithRoot(const std::u16string& folder, const std::u16string& title) override;
  bool OpenFile(const std::u16string& path, bool editMode) override;
  bool OpenFileVariant(const std::u16string& path, bool editMode) override;
  bool SaveWithPreview(bool renderPreview, int64_t creationTime,
                       int64_t modificationTime) override;
  void SaveAs(const std::u16string& path, bool renderPreview, bool clearHistory,
              bool reportLeave, int64_t creationTime, int64_t modificationTime) override;
  bool StartSave(const std::u16string& path, bool clearHistory, int64_t creationTime,
                 int64_t modificationTime) override;
  void SetDocumentPath(const std::u16string& path) override { sDocumentPath = path; }
  std::u16string GetFileName() const override;
  int64_t GetCreationTime() const override { return tCreationTime; }
  int64_t GetModificationTime() const override { return tModificationTime; }
  void EnterViewMode() override;
  void EnterEditMode() override;
  bool IsViewMode() const override { return !bEditMode; }
  bool IsEditMode() const override { return bEditMode; }
  // Store the flag and invalidate the editor.
  void SetWatermarkShown(bool on) override;
  void SetExportMark(bool on) override;
  bool IsWatermarkShown() const { return bWatermarkShown; }
  bool HasExportMark() const { return bExportMark; }
  // The canvas's render hook: group frames and watermark under the map.
  void OnRender(int id, const RRectF& rect, float scale) override { OnRenderPass(id, rect, scale); }
  void OnRenderSvg(int id, const RRectF& rect, float scale, RXMLTag* tag) override {
    OnSvgPass(id, rect, scale, tag);
  }
  void OnRenderPdf(int id, const RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                   RPdfDoc* doc, RPdfPage* page) override {
    OnPdfPass(id, rect, scale, pdfDocument, doc, page);
  }
  void OnRenderPass(int id, const RRectF& rect, float scale);
  void OnSvgPass(int id, const RRectF& rect, float scale, RXMLTag* tag);
  void OnPdfPass(int id, const RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                 RPdfDoc* doc, RPdfPage* page);
  int64_t GetLoadedTime() const override { return tLoadedTime; }
  // Frame-clock time of the last command the editor handled: an export
  // waits a moment after recent work.
  int64_t GetActivityTime() const { return tActivityTime; }
  void OpenAndShow(const std::u16string& path, bool editMode, int returnId1, int returnId2,
                   int returnId3, RInput* returnReceiver) override;
  // The editor screen's least form: shown, the return ids kept, hidden.
  void ShowEditor(int returnId1, int returnId2, int returnId3, RInput* returnReceiver) override;
  void ReshowEditor() override;
  void OpenVariantAndShow(const std::u16string& path, int returnId1, int returnId2,
                          int returnId3, RInput* returnReceiver) override;
  void LeaveEditor() override;
  void RequestClose() override;
  void PromptSaveChanges(bool leaveAfterSave, int afterSaveOrDiscard, int afterCancel,
                         RInput* target) override;
  bool IsModified() const override { return bModified.load() != 0; }
  bool IsLoading() const override { return bLoading.load() != 0; }
  bool IsImporting() const override { return bImporting.load() != 0; }
  bool IsSaving() const override { return bSaving.load() != 0; }
  // ---- Cache folders and auto-save (RGUIVevoMapEditorAutoSave.cpp) ----
  // The cache folder with the newest file (ties: the first path); "".
  std::u16string GetLatestCachedMap() override;
  void DeleteOtherCacheFolders(const std::u16string& folderToKeep) override;
  // Some map's cache folder exists (a map was open when the program ended).
  bool HasCachedMaps() const override;
  // The timed copy as a job of its own: one at a time, never while an
  // open or a save runs; the editor counts as busy until it ended, so
  // deferred deletions wait while it reads nodes.
  void AutoSave(bool skipMedia) override;
  // With an empty folder: nothing while loading or saving or for a map
  // never saved; otherwise into the map's cache folder. Calls for one
  // editor run one after another (a save's waits for a timed copy). Any
  // thread not holding the application lock (it is taken inside, per node
  // or per view). True when both parts were written and read back.
  bool AutoSaveContent(RProcessInterface::Key job, bool timed, const std::u16string& folder,
                       bool skipMedia) override;
  void AutoSaveMedia(RProcessInterface::Key job, bool images, bool audio, bool video,
                     const std::u16string& folder) override;
  // The first timed copy after an open: AutoSaveContent (timed, into the
  // map's own cache folder), except that the Content part is a copy of
  // `readContent`, the file just read, unless that is empty or the map
  // has changed since (then it is written as usual).
  bool AutoSaveOpenedContent(RProcessInterface::Key job, const std::u16string& readContent);
  // The audio file of every audio player of the branch, depth first.
  static void CollectContentMedia(RGUIVevoMapNode* node, std::set<std::u16string>& files);
  // Copies the map's audio files (only `used` when given) into the folder;
  // `renamed` as SaveMapAudioFiles reports it.
  bool CollectMediaForAutoSave(const std::u16string& folder, RProcessInterface::Key job,
                               const std::set<std::u16string>* used,
                               std::map<std::u16string, std::u16string>* renamed = nullptr);
  // The per-frame step: the map editor's (RVevoMapEditorUi editorTick);
  // without it the document's own, TickDocument.
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  // The delayed save and the timed auto-save.
  bool TickDocument();
  // The two save rules of every frame step, true when they started one.
  // The save an import asked for (tDelayedSaveDue): once its time has
  // passed, the due time cleared, never while a layout waits (the editor
  // needs layout or a relayout is requested). The timed copy: at most once
  // per kAutoSaveIntervalMs of frame time counted from the last one (from
  // the first frame step when there was none), only with a change since,
  // never in multi-select editing or with the theme menu open, and not
  // beside a running copy, open or save (the change waits).
  static constexpr int64_t kAutoSaveIntervalMs = 60000;
  bool RunDueSave(int64_t now);
  bool RunTimedAutoSave(int64_t now);
  // The map editor's relayout (editorUpdate); without it the base
  // control's.
  void Update() override;
  bool IsAutoSaving() const { return bAutoSaving.load() != 0; }
  // Kept by the map editor: while either is on, no timed auto-save.
  bool bBulkEditMode = false;
  bool bThemeMenuShown = false;
  void OpenFromCache(const std::u16string& cacheFolder) override;
  // The open jobs' video step: titles the job "Loading Video" and takes no
  // file over (videos stay in the loading folder). Job thread, under the
  // application lock.
  bool LoadVideo(const std::u16string& videoFolder, const std::u16string& cacheVideoFolder,
                 RProcessInterface::Key job);
  void ClearIfIdle() override;
  // Deletes the document's cache folder with everything in it.
  void DeleteCacheFolder();
  // The deferred command fields become 0 after their command was sent.
  void SendDeferred(int command);

  // ---- The map editor's operations ----
  void BuildUI();
  // The document part of BuildUI: initial values and the canvas.
  void BuildDocumentParts();
  void CloseSidePanels(bool flag1, bool flag2);
  void DeselectAll(bool nodes, bool contentChildren, bool connections, bool flag);
  void HideNodeToolBar();
  RGUIVevoMapNode* CreateNode(const std::u16string& title, float x, float y, bool flag);
  void ReapplyStyles(const void* themeChange, bool flag);

  // ---- Tree operations ----
  RGUIVevoMapNode* AttachSubNode(RGUIVevoMapNode* parent, RGUIVevoMapNode* node,
                                 bool createConnection, int index);
  RGUIVevoMapNode* CreateSubNode(RGUIVevoMapNode* parent, const std::u16string& title,
                                 int layoutType, int layoutDirection, bool createConnection,
                                 int index);
  RGUIVevoMapNode* AddTopLevelNode(RGUIVevoMapNode* node, bool scrollToIt);
  RGUIVevoMapNode* AddNode(RGUIVevoMapNode* parent, RGUIVevoMapNode* node,
                           bool createConnection, bool scrollToIt, int index);
  void ReinsertNode(RGUIVevoMapNode* parent, RGUIVevoMapNode* node, bool top, int index);
  // False, changing nothing, when the new parent is the node itself or lies
  // below it.
  bool MoveNodeToParent(RGUIVevoMapNode* node, RGUIVevoMapNode* newParent,
                        RGUIVevoMapConnection* connection, int index);
  void DeleteNodeSubtree(RGUIVevoMapNode* node, bool top);
  void DeleteNode(RGUIVevoMapNode* node);
  // Makes the top-level position index (with onlyIfEmpty: only when empty).
  void IndexTopLevelNodes(bool onlyIfEmpty);
  std::vector<RGUIVevoMapNode*> GetTopLevelNodesInOrder() const;
  // Brings the canvas into its drawing order.
  void OrderCanvasChildren();
  // The drawing order of the whole canvas, computed from the tree alone.
  std::vector<RGUIControl*> ComputeCanvasOrder();
  // The next ordering re-places the whole canvas (a map being built).
  bool IsWholeOrderingDue() const;
  // Forgets what is known of the canvas order: the next ordering is whole.
  void InvalidateCanvasOrder() { bCanvasOrderKnown = false; }

  // ---- Undo ----
  // Ctrl+Z and Ctrl+Y: false, changing nothing, while a text box is being
  // edited (the box takes the key); otherwise everything is deselected and
  // the history takes one step (or group).
  bool Undo() override;
  bool Redo() override;
  void Clear() override;
  void RecreateObject(RUndoRedoObject* object, int code, int value, RUndoRedoData* data) override;
  void DeleteObject(RUndoRedoObject* object, int code, RUndoRedoData* data) override;
  void ApplyChange(RUndoRedoObject* object, int code, bool isUndo, RUndoRedoData* undoData,
                   RUndoRedoData* redoData) override;
  // Called when a text box leaves editing; each records one changed step
  // when the text (or its format) differs from the state saved when
  // editing began.
  void RecordNodeTextChange(RGUIVevoMapNodeChild* title, const std::u16string& startText);
  void RecordContentTextChange(RGUIVevoMapNodeChild* child);
  void RecordConnectionTextChange(RGUIVevoMapConnection* connection);
  // The final destruction of a node and its branch (a release by the
  // history).
  void DestroyNodeSubtree(RGUIVevoMapNode* node, bool removeFromParent);

  // ---- The outline's operations (RVevoMapOutlineSource.cpp): ShowOutline,
  // DeselectContent, ScrollToControl ----
  // Opens the outline docked beside the map; read-only while the map is
  // not in edit mode.
  void ShowOutline();
  void DeselectContent();
  // Pans the canvas so that the control and the margin on every side show.
  void ScrollToControl(RGUIControl* control, float margin);
  RGUITreeView* GetOutline() const { return outline.get(); }
  // The outline items take the nodes' colours again when the editor is the
  // interactive one and its outline is open.
  static void RefreshOutlineColors(RGUIVevoMapEditor* editor);

  // ---- Node clipboard and delete (RGUIVevoMapEditorClipboard.cpp) ----
  // Copy (Ctrl+C, 6035): the selected node (else the first top-level node)
  // with its branch becomes the clipboard node; its media go into the
  // clipboard folders by a job with a modal progress dialog, at once inside
  // the new-map wizard. Records nothing.
  void CopySelectedNode();
  // Cut (Ctrl+X, 6036): copy, then the node leaves as DeleteSelectedNode
  // takes it; nothing without a selected node.
  void CutSelectedNode();
  // The node (null: the selected one) leaves the map as one undo step whose
  // record holds the layout of its parent and its branch.
  // The map editor's form (grouped: undone together with the step before)
  // replaces it when installed.
  void DeleteSelectedNode(RGUIVevoMapNode* node, bool grouped = false);
  // Paste (Ctrl+V without, Ctrl+Shift+V and 6037 with sub-nodes): a copy of
  // the clipboard node as the selected node's last sub-node, or as a
  // top-level node; one undo step. The new node; null with an empty
  // clipboard.
  RGUIVevoMapNode* PasteNode(bool withSubNodes);
  // The copy job's body (any thread): the clipboard node's pictures and
  // sounds into the clipboard's "Images" and "Audio" folders; always ends
  // finished.
  static void CopyNodeToClipboard(RProcessInterface::Key job, RGUIVevoMapEditor* editor);
  // A copy of the source (with its branch) on the canvas, bound to the
  // canvas's editor, under the parent copy or as a top-level node; with
  // offset it animates 200 right and down of the source. A created step
  // when recording is on, and nothing else recorded. counter grows by the
  // nodes made.
  RGUIVevoMapNode* CloneNodeSubtree(RGUIVevoMapNode* source, RGUIVevoMapNode* parentCopy,
                                    bool withSubNodes, uint32_t& counter, RGUIPanel* canvas,
                                    bool offset);
  // The source is bound to this editor first, then cloned onto its canvas
  // under the parent (expanded up to its root) or as a layout-schema root.
  RGUIVevoMapNode* InsertClonedNode(RGUIVevoMapNode* source, RGUIVevoMapNode* parent,
                                    bool withSubNodes, uint32_t& counter);
  // This map becomes a copy of the other editor's map (without
  // cross-links), with an empty history.
  void LoadFromEditor(RGUIVevoMapEditor* other);

  // ---- Node content over a branch (RGUIVevoMapNodeContent.cpp) ----
  // The top-level node first in canvas order, or null.
  RGUIVevoMapNode* GetFirstTopLevelNode() const;
  // Every node below the node (not the node itself), depth first in index
  // order, without recursion per level: the title text (no format), or the
  // title's text colour.
  void SetSubtreeTitles(RGUIVevoMapNode* node, const std::u16string& text);
  void SetSubtreeTitleColors(RGUIVevoMapNode* node, const RColorRGBA& colour);
  // ---- end of node content over a branch ----

  RGUIPanel* GetCanvas() const { return pCanvas; }
  const std::set<RGUIVevoMapNode*>& GetTopLevelNodes() const { return topLevelNodes; }

  // ---- Members ----
  RGUIControl* pOwner = nullptr;
  bool bInteractive = true;
  uint32_t uNodeCount = 0;
  std::unique_ptr<RGUIVevoMapNode> defaultNode;
  std::unique_ptr<RGUIVevoMapConnection> defaultConnection;
  RGUIPanel* pCanvas = nullptr;
  std::set<RGUIVevoMapNode*> topLevelNodes;
  RGUIVevoMapNode* pSelectedNode = nullptr;
  RGUIVevoMapNodeChild* pSelectedChild = nullptr;
  RGUIVevoMapConnection* pSelectedConnection = nullptr;
  int64_t tCreationTime = 0;
  int64_t tModificationTime = 0;
  std::atomic<uint8_t> bModified{0};
  std::atomic<uint8_t> bAutoSavePending{0};
  std::atomic<uint8_t> bLoading{0};
  std::atomic<uint8_t> bImporting{0};
  std::atomic<uint8_t> bSaving{0};
  // A timed auto-save job was started and has not ended.
  std::atomic<uint8_t> bAutoSaving{0};
  // The open job read the map and goes on (its first copy of the map):
  // the map holds still under the job's dialog (its frames copy the last
  // picture, fades wait) and goes on at the job's end.
  std::atomic<uint8_t> bHoldingReadMap{0};
  // Held for the whole of each auto-save call.
  std::unique_ptr<RMutex> autoSaveMutex;
  uint8_t bContentRead = 0;
  std::set<RGUIVevoMapNode*> groupedNodes;
  std::map<int, RGUIVevoMapNode*> groupedNodePositions;
  // node, draw, line, back, text, select
  std::unique_ptr<RXMLTag> colorPresets[6];
  int32_t mapTheme = 0;
  ThemeLevelStyle themeStyle;
  uint8_t bThemeRead = 0;
  std::map<int, RGUIVevoMapNode*> topLevelPositions;
  std::map<RGUIVevoMapNode*, int> topLevelPositionOf;

  // Editor state the stand-ins keep.
  bool bEditMode = false;
  bool bRelayoutRequested = false;
  // Layout moves set animation targets instead of positions; the screen
  // sets it when it is built, so previews and tests move nodes directly.
  bool bAnimateLayout = false;
  // A map just read is built whole (sizes, layout, lines, the fitted view)
  // before it is first drawn, without moves: nobody has seen it yet. Set
  // when the content read hands the tree over, cleared by the frame step
  // once nothing is left to build.
  bool bSettlingLoadedMap = false;
  // The canvas's animated zoom-to-fit, held off while the map settles.
  bool bZoomAnimationHeld = false;
  // Frames the map has been settling: a map that cannot settle (a node
  // that never finishes) is shown after a bound as it stands.
  uint8_t iSettleFrames = 0;
  bool bColorSchemaRequested = false;
  bool bWatermarkShown = false;
  bool bExportMark = false;
  // The watermark picture of exports (the editor screen makes it); null:
  // none.
  RGUIControl* pWatermarkImage = nullptr;
  // The outline view, made with the editor, and what it knows of the map.
  std::unique_ptr<RGUITreeView> outline;
  std::unique_ptr<RTreeViewMapSource> outlineSource;

  // ---- Document identity and state (RGUIVevoMapEditorDocument.cpp) ----
  std::u16string sDocumentPath;
  // The target of the last finished save; its reader sets it back to "".
  std::u16string sLastSavedPath;
  // Frame-clock time of the last finished open.
  int64_t tLoadedTime = 0;
  int64_t tActivityTime = 0;
  // The application's close request: leave once the running save finished.
  uint8_t bLeaveAfterSave = 0;
  int32_t iCommandAfterSave = 0;
  int32_t iCommandAfterCancel = 0;
  RInput* pDeferredTarget = nullptr;
  uint8_t bOpenedWithVariant = 0;
  // Frame-clock time after which the per-frame update saves (an import
  // sets it); 0 for none.
  int64_t tDelayedSaveDue = 0;
  int64_t tLastAutoSave = 0;
  int32_t iAutoSaveFailures = 0;
  // Where the editor screen returns (left, save begins with the path, save
  // finished) and whom it tells.
  int32_t iReturnIds[3] = {0, 0, 0};

  // Input records the editor stand-in took (tests).
  int iInputEvents = 0;

  // ---- Editor screen (the map editor's; not stored) ----
  // The overlay controls, made by BuildUI for an interactive editor; null
  // in a preview. Children of the editor (attached, relationship 1) unless
  // noted; a pointer is used only after IsControlAlive confirms it.
  RGUINavigationToolBar* pNavigationBar = nullptr;
  RGUIButton* pMainMenuButton = nullptr;
  RGUIToolBar* pMultiSelectToolBar = nullptr;
  RGUIButton* pRubberBand = nullptr;
  RGUIToolBar* pContentToolBar = nullptr;
  RGUIButtonSliderCombo* pTextSizeButton = nullptr;
  RGUIButton* pTextEditorButton = nullptr;
  RGUIButton* pNodeEditButton = nullptr;
  RGUIButton* pCollapseButton = nullptr;
  // Edit, delete, visibility, text, path.
  RGUIButton* pConnectionButtons[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  RGUIResizer* pResizer = nullptr;
  RGUICornerToolBar* pCornerBar1 = nullptr;
  RGUICornerToolBar* pCornerBar2 = nullptr;
  // On the top layer, not a child.
  RGUIPeanutButton* pPeanutButton = nullptr;
  // The style slide-ins and the layout direction dialog come with the
  // style panels; until then they stay null and are never open.
  RGUIControl* pFontFormatSlideIn = nullptr;
  RGUIControl* pSpacingSlideIn = nullptr;
  RGUIControl* pColorSchemaSlideIn = nullptr;
  RGUIControl* pLineStyleSlideIn = nullptr;
  RGUIControl* pLayoutSchemaSlideIn = nullptr;
  RGUIControl* pNodeStyleSlideIn = nullptr;
  RGUIItemSelectDialog* pItemSelectDialog = nullptr;
  RGUIListEditor* pListEditor = nullptr;
  RGUIRichTextEditor* pNotesEditor = nullptr;
  // Never children: the render hook draws them (pWatermarkImage above is
  // the picture).
  std::unique_ptr<RGUIControl> watermarkImage;
  std::unique_ptr<RGUIControl> watermarkText;
  // Kept without a parent; the relayout sizes and places it.
  std::unique_ptr<RGUIButton> spareButton;
  bool bContentToolBarShown = false;
  std::atomic<uint8_t> bEditorShown{0};
  RInput* pReturnReceiver = nullptr;
  // Corner bar extents with and without the corner, from the last resizing
  // placement.
  RPointF ptCornerExtent1;
  RPointF ptCornerExtent2;
  RPointF ptCornerInner1;
  RPointF ptCornerInner2;
  // ---- end of editor screen ----

  // ---- Editor frame step (the map editor's; not stored) ----
  // Frame-clock time after which the canvas is rebuilt and laid out again
  // (an import sets it, with tDelayedSaveDue); 0 for none.
  int64_t tRebuildDue = 0;
  bool bRestoreExpansionRequested = false;
  bool bDeferredViewRequest = false;
  int32_t iDeferredViewRequest = 0;
  bool bDeferredZoomToFit = false;
  RPointF ptLastRelayoutSize;
  bool bLastPortrait = false;
  // A rubber-band drag: press point and current pointer point.
  bool bRubberBandDrag = false;
  RPointF ptRubberBandStart;
  RPointF ptRubberBandEnd;
  // ---- end of editor frame step ----

  // ---- Editor commands (the map editor's; not stored) ----
  // Shared by the command groups: the pick modes (a tapped node becomes
  // the new parent, or the target of a new cross-link) and the
  // multi-selection of multi-select editing (bBulkEditMode is that mode),
  // with the history index at which the mode began and the changes the
  // slide-ins counted meanwhile.
  bool bCrossLinkPickMode = false;
  bool bReattachPickMode = false;
  std::set<RGUIControl*> multiSelection;
  int32_t iHistoryStartIndex = 0;
  int32_t iMultiSelectChanges = 0;
  // -- dispatcher (RVevoMapEditorCommands) --
  // The save that "Save" of the save question started (1001): 0 none, 1
  // running, 2 finished with 2035; and whether its end asked to leave
  // (1005) before 2035 came. Only that save leaves the editor.
  uint8_t iLeaveSaveState = 0;
  bool bLeaveAfterSaveAsked = false;
  // The editor's one input dialog: made on first use, again once the old
  // one died.
  RGUIInputDialog* pInputDialog = nullptr;
  // -- end of dispatcher --
  // -- content insertion and new nodes (RVevoMapContentInsertion) --
  // -- end of content insertion --
  // -- structural edits and reattaching (RVevoMapStructuralEdits, RVevoMapReattach) --
  // -- end of structural edits --
  // -- pop-up menus (RVevoMapEditorMenus) --
  // -- end of pop-up menus --
  // -- node and line commands (RVevoMapNodeCommands) --
  // Kept between a command and its answer: the resized target's rectangle
  // and sizing flag (for content its placement and its node's content
  // rectangle) from the resizer's begin to its end; the spacing snapshot from
  // the spacing slide-in's opening to its "Done". The new sub-node dialog
  // and the read-only notes viewer of view mode are made on first use.
  RRectF rSizingRect;
  bool bSizingUserSized = false;
  int32_t iSizingRelationship = 0;
  RRectF rSizingContentRect;
  std::unique_ptr<RXMLTag> spacingSnapshot;
  RGUIControl* pSubNodeDialog = nullptr;
  RGUIControl* pNotesViewer = nullptr;
  // -- end of node and line commands --
  // -- content commands (RVevoMapContentCommands, RVevoMapInsertCommands) --
  // The picture or sound picked for new content, kept from the picker's
  // answer to the placement answer.
  std::u16string sPendingContentPath;
  // The last picture replacement whose loads may still fail: its item and
  // the two views recorded for its undo step (the old and the picked
  // picture). Cleared once a failure was handled.
  RGUIVevoMapNodeChild* pImageReplaceItem = nullptr;
  RGUIControl* pImageReplaceOld = nullptr;
  RGUIControl* pImageReplaceNew = nullptr;
  // The font of the item the font panel was opened for, as it was then.
  RGUIVevoMapNodeChild* pFontSnapshotItem = nullptr;
  RFont::RFontStyleInfo fontSnapshot;
  // The text box size sliders: the box's limits and whether it was being
  // edited when they opened.
  RGUIVevoMapNodeChild* pTextBoxSizeItem = nullptr;
  float fTextBoxMaxWidth = 0;
  float fTextBoxMaxHeight = 0;
  bool bTextBoxWasActive = false;
  // -- end of content commands --
  // -- command slots and colour pickers (RVevoMapCommandSlots, RVevoMapColorPickers) --
  std::vector<int> nodeColorTargetRoles;
  // The role of each target of the node colour picker opened last, in
  // target order (kShadowRole ...): a node may lack the shadow, fill or
  // frame target, so its answer is read by role, never by position.
  static constexpr int kShadowRole = 0;
  static constexpr int kFillRole = 1;
  static constexpr int kFrameRole = 2;
  static constexpr int kTitleRole = 3;
  // The colour picker opened last, whose confirm command is answered from
  // it; it deletes itself once closed, so it is read only while alive.
  RGUIColorPicker* pColorPicker = nullptr;
  // Picture views that nodes are loading, each with its node, until the
  // view reports to the node (one edit map for the editor, not a field on
  // every node).
  std::map<RGUIControl*, RGUIVevoMapNode*> pendingImageLoads;
  // -- end of command slots --
  // -- launchers (RVevoMapLaunchers) --
  // A copy of the list last opened in the list editor (an
  // RGUIDetailListWithBar with its items), kept so that the edit can be
  // cancelled or recorded; the next list edit replaces it.
  std::unique_ptr<RGUIControl> backupList;
  // The export menu, made at the first export or share; it is docked at
  // the screen's edge, not a child, and goes with the editor.
  RGUIControl* pExportMenu = nullptr;
  // -- end of launchers --
  // -- input (RVevoMapEditorInput, RVevoMapNodeInput, RVevoMapChildInput,
  // RVevoMapConnectionInput; the drag itself is RVevoMapDragState) --
  // The last press (screen units) with its pointer count; whether the last
  // press or release had more than one pointer.
  RPointF ptLastPress;
  int32_t iLastPointerCount = 0;
  bool bMultiTouch = false;
  // The text Ctrl+Z last put back to its state at the start of its editing,
  // with the state it had then, for Ctrl+Y; cleared once taken back.
  RGUIControl* pTypingRedoText = nullptr;
  // Shared: the record type stays incomplete here.
  std::shared_ptr<RTextChangeInfo> typingRedo;
  // Where the lines lie, for the nearest-line pick (RVevoMapLineIndex);
  // made with the first line's path. Shared: the type stays incomplete.
  std::shared_ptr<class RVevoMapLineIndex> lineIndex;
  // Which canvas children hear each record (RVevoMapCanvasInputFilter);
  // made at the first input. Shared: the type stays incomplete.
  std::shared_ptr<class RVevoMapCanvasInputFilter> canvasInputFilter;
  // -- end of input --
  // -- multi-select editing (RVevoMapMultiSelect) --
  // -- end of multi-select editing --
  // -- themes (RVevoMapThemes) --
  // The map as it was when the theme list opened, until the list closes,
  // reopens or an accepted theme takes it as its undo record's before.
  std::shared_ptr<class RVevoMapThemeChange> pendingThemeSnapshot;
  // Some node had a colour of its own when the theme list opened.
  bool bThemeForcedColors = false;
  // The theme list deletes itself once closed; the pointer is used only
  // while it is alive. The palette and direction panels are made once and
  // go with the editor (their owners delete them).
  class RGUIContextMenu* pThemeList = nullptr;
  class RGUIPaletteSelectionDlg* pThemePalettePanel = nullptr;
  std::shared_ptr<RGUIControl> themePalettePanelOwner;
  class RGUILayoutDirectionDlg* pThemeDirectionPanel = nullptr;
  std::shared_ptr<RGUIControl> themeDirectionPanelOwner;
  // -- end of themes --
  // -- settings and menus (RVevoMapSettingsCommands, RVevoMapMainMenus) --
  // The print image: the file it is written to, the scale it is rendered
  // at, and whether the editor was in edit mode when printing began (it
  // returns there once the render is done).
  std::u16string sPrintPath;
  float fPrintScale = 0;
  bool bPrintFromEditMode = false;
  // -- end of settings and menus --
  // ---- end of editor commands ----

 private:
  // The steps of PlaceLoadedNodes, which leave the canvas to it: the tree
  // maps (the top-level nodes in file order returned), the read lines in
  // file order, and the lines made for sub-nodes without one (their count
  // returned).
  std::vector<RGUIVevoMapNode*> AttachLoadedNodes(const RVevoMapLoadedNodes& loaded);
  void LinkLoadedConnections(RVevoMapLoadedNodes& loaded, RVevoMapReadContext& context);
  size_t CreateMissingConnections(const RVevoMapLoadedNodes& loaded);
  // Appends the tree's nodes and lines below the top-level nodes in the
  // canvas's drawing order (nulls left out, nothing looked up).
  static void AppendTreeOrder(const std::vector<RGUIVevoMapNode*>& tops,
                              std::vector<RGUIControl*>& order);
  // AutoSaveContent, with the Content part copied from `contentCopy`
  // instead of written when that is given and the map is unchanged.
  bool AutoSaveParts(RProcessInterface::Key job, bool timed, const std::u16string& folder,
                     bool skipMedia, const std::u16string& contentCopy);

  // The canvas holds the drawing order except for these branches (nodes
  // whose branch, with the line to them, was placed anywhere) and
  // cross-links; bCanvasOrderKnown false means nothing is known.
  bool bCanvasOrderKnown = true;
  std::set<RGUIVevoMapNode*> unorderedBranches;
  std::set<RGUIVevoMapConnection*> unorderedCrossLinks;
  void MarkBranchUnordered(RGUIVevoMapNode* node);
  // OrderCanvasChildren; with branchGroupsOnly the grouped-node index is
  // brought up to date for the re-placed branches alone (an undo step,
  // which knows that nothing else changed), not rebuilt from the canvas.
  void OrderCanvas(bool branchGroupsOnly);

  // Where a new line to a sub-node goes: at its parent's canvas place, so
  // that it lies below the parent; appended while a whole ordering is due,
  // which places it then (a line inserted into the middle of a map being
  // built would move every later child once per line).
  int NewLinePlace(const RGUIVevoMapNode* parent) const;
  void MarkCrossLinkUnordered(RGUIVevoMapConnection* connection);
  void MarkOutlineForRebuild();
  // Canvas children leave or enter in one pass each.
  void RemoveCanvasItems(const std::vector<RGUIControl*>& items);
  void InsertCanvasItems(int index, const std::vector<RGUIControl*>& items);
  void ApplyWholeCanvasOrder(const std::vector<RGUIControl*>& order);
  // Re-places the branches and cross-links placed since the last ordering;
  // false when that is not possible (the whole canvas is ordered then).
  bool OrderChangedBranches();
  void MakeNewSubNodeLine(RGUIVevoMapNode* parent, RGUIVevoMapConnection* line, int index,
                          bool shifted);

  // The families of undo steps, one source file each: nodes, lines and the
  // map (RGUIVevoMapEditorUndoNodes.cpp), content (…UndoContent.cpp).
  void RecreateNodeStep(RGUIVevoMapNode* node, int code, int value, RUndoRedoData* data);
  void DeleteNodeStep(RGUIVevoMapNode* node, int code, RUndoRedoData* data);
  void RecreateCrossLinkStep(RGUIVevoMapConnection* connection);
  void DeleteCrossLinkStep(RGUIVevoMapConnection* connection);
  void ApplyNodeChange(RGUIVevoMapNode* node, int code, bool isUndo, RUndoRedoData* rec,
                       RUndoRedoData* other);
  void ApplyConnectionChange(RGUIVevoMapConnection* connection, int code, RUndoRedoData* rec);
  // Steps whose object is the editor itself (the map background, the
  // theme, the bulk style lists).
  void ApplyMapChange(int code, RUndoRedoData* rec);
  void RecreateContentStep(RGUIVevoMapNodeChild* child, int value, RUndoRedoData* data);
  void DeleteContentStep(RGUIVevoMapNodeChild* child);
  void ApplyContentChange(RGUIVevoMapNodeChild* child, int code, RUndoRedoData* rec);
  // Brings a control into view with the margin on every side.
  void ScrollToShow(RGUIControl* control, float margin);
  // A text box takes a recorded text state (a content text or a line's).
  void ApplyTextChange(RGUIControl* textControl, const RTextChangeInfo& rec);
  friend class RGUIVevoMapNode;
};

// Attaches a node to another parent or makes it a root (the map editor's
// operation); false when refused. The short form records nothing, selects
// nothing and makes no "Make Root" offer.
bool ReattachNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
                  int index);
bool ReattachNode(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, RGUIVevoMapNode* parent,
                  RGUIVevoMapConnection* connection, bool select, int index, bool record,
                  bool noMakeRootOffer, bool grouped);
// Re-runs the layout from the top-most laid-out ancestor.
void RelayoutFromTop(RGUIVevoMapNode* node);
// Every grouped node from this one up is drawn again: its frame encloses
// the changed node.
void MarkGroupsDirty(RGUIVevoMapNode* node);
// Frees a tree that is on no canvas: sub-trees first, then the lines, then
// the node.
void DestroyDetachedNodeTree(RGUIVevoMapNode* node);

// A map's cache folder name: 32 upper-case hexadecimal digits, "_" and the
// map's extension.
bool IsMapCacheFolderName(const std::u16string& name);
