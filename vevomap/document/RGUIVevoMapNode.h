#pragma once
// RGUIVevoMapNode (control type 28, element "VevoMapNode"): one node of a
// map. Every node lies directly on its editor's canvas; the tree exists
// only in the index maps here: sub-nodes and the lines to them by index
// (0 .. n-1), outgoing cross-links by number (0 .. m-1, in the order they
// were added), incoming cross-links as a set. The node also holds its style
// (shape, colours, frame, margins, sub-node layout, colour schema, text
// format, notes, group frame).
//
// Invariants: a node with a parent is in both of the parent's sub-node
// maps exactly once, and the parent holds one line at the same index whose
// origin is the parent and whose target is the node; a cross-link is in
// its origin's two cross-link maps and in its target's incoming set.
//
// The tree walks here never recurse once per level, so a chain of any
// depth is safe. Drawing, layout and input are the map editor's (reached
// through RVevoMapEditorUi). The two rarely shown buttons are made on first
// use. Main thread, or a reading job inside the application lock.
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RFlatMap.h"
#include "render/RSpriteTextFormat.h"
#include "gui/core/RGUIControl.h"
#include "vevomap/document/RColorSchema.h"
#include "vevomap/document/RSharedRecord.h"
#include "vevomap/document/RSharedTextFormat.h"
#include "vevomap/document/RSideRecord.h"
#include "vevomap/document/RSideText.h"
#include "vevomap/document/RUndoRedoObject.h"

class RGUIButton;
class RGUIImageView;
class RGUIVevoMapEditor;
class RGUIVevoMapConnection;
class RGUIVevoMapNodeChild;
class RSprite;
class RSpritePathAdvance;
class RXMLTag;
struct RVevoMapNodeFontState;
struct RVevoMapFontStateSharing;
struct RVevoMapNodeStyleState;
struct RVevoMapReadContext;

class RGUIVevoMapNode : public RGUIControl, public RUndoRedoObject {
 public:
  static constexpr int kType = 28;
  // Every field of two formats alike (formats that compare so are shared).
  using SameTextFormat = RSameTextFormat;

  explicit RGUIVevoMapNode(bool bUseDPI);
  ~RGUIVevoMapNode() override;
  RGUIVevoMapNode(const RGUIVevoMapNode&) = delete;
  RGUIVevoMapNode& operator=(const RGUIVevoMapNode&) = delete;

  // The factory's routines for type 28.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyNode(RGUIControl& target, const RGUIControl& source);

  // ---- Overrides ----
  void OnDeleteLater() override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void CopyFrom(const RGUIControl* other) override;
  void OnHistoryRelease() override;
  // The map editor's update and per-frame step (the base control's until
  // it is installed).
  void Update() override;
  bool Tick() override;
  // Nothing for the per-frame step: no drag change, content layout or group
  // frame pending, and its controls idle.
  bool IsTickIdle() const override;
  bool TickIdleFollowsChildren() const override { return true; }
  // A size change outdates the layout's measurement of this node.
  void SetSize(float w, float h) override;
  // The map editor's: the node's sprites, buttons and cross-links follow.
  void SetVisible(bool show) override;
  // A hidden node is never updated, so a move of it reaches its shown lines
  // here (see the source).
  void OnLayoutInvalidated() override;
  // Also while its fill or frame sprite still shows (fading out).
  bool IsShown() const override;
  void SetFade(bool on) override;
  void ApplySkin() override;
  // The map editor's command slot, input, long press and double click (the
  // base control's until installed).
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnLongPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnDoubleClick(const RRectF& rect, float scale, float x, float y) override;

  // ---- Element "VevoMapNode" (RGUIVevoMapNodeXml.cpp) ----
  // The node alone: no identities are collected, so its own lines, which
  // nothing could link, are dropped.
  RXMLTag* SaveXml() override;
  void WriteXml(RXMLOut& out) override;
  bool LoadXml(RXMLTag* tag) override;
  // The full reader of a map read: lines found in the element go into the
  // context's identity maps, fonts into its font set (null: neither).
  bool LoadXmlFields(RXMLTag* tag, RVevoMapReadContext* context);

  // Style copy (sub-nodes, lines, content and parent are not copied);
  // self-assignment does nothing.
  void CopyFrom(const RGUIVevoMapNode& other);

  // ---- Owner ----
  void SetEditor(RGUIVevoMapEditor* editor);
  // The same for the node and every node below it.
  void SetEditorRecursive(RGUIVevoMapEditor* editor);
  RGUIVevoMapEditor* GetEditor() const { return pEditor; }

  // ---- Tree ----
  void ShiftSubNodeIndexes(int from, int by);
  void AddCrossLink(RGUIVevoMapConnection* connection);
  // The cross-link maps and the target's incoming set alone, the canvas
  // left to the caller (a map read places every control at once).
  void RegisterCrossLink(RGUIVevoMapConnection* connection);
  void RemoveCrossLink(RGUIVevoMapConnection* connection);
  // The node's incoming set alone (made on the first, dropped with the
  // last).
  void InsertIncomingCrossLink(RGUIVevoMapConnection* connection);
  void EraseIncomingCrossLink(RGUIVevoMapConnection* connection);
  // Queues the whole branch below the node (sub-nodes and their lines) for
  // deletion and empties the node's maps.
  void DetachSubtreeFromCanvas();

  // ---- Queries (none changes the tree) ----
  int GetIndexInParent() const;
  int GetIndexUnderParent() const { return GetIndexInParent(); }
  RGUIVevoMapNode* GetLastSubNode() const;
  int GetDepth() const;
  RGUIVevoMapConnection* GetParentConnection() const;
  // The top-most ancestor; null for a top-level node.
  RGUIVevoMapNode* GetRoot() const;
  int GetSubtreeHeight() const;
  // Creates an empty (null) entry when the index has none.
  RGUIVevoMapConnection* GetConnectionByIndex(int index);
  // False for a null node; a node is not its own ancestor.
  static bool IsAncestorOf(const RGUIVevoMapNode* ancestor, const RGUIVevoMapNode* node);
  // Makes each content wrapper of this branch its content's command
  // receiver.
  void ReparentContent();
  // Under the application lock: the image views (type 15) that are the
  // content of this node's content wrappers, and with recursive those of
  // the whole branch, depth first; no recursion per level.
  void CollectImages(std::set<RGUIImageView*>& views, bool recursive);
  // Likewise the file path of every audio player (type 32).
  void CollectAudio(std::set<std::u16string>& files, bool recursive);
  int GetSubNodeCount() const { return static_cast<int>(subNodes.size()); }
  // The index of a sub-node of this node, -1 when it is not one (paged
  // export).
  int GetSubNodeIndex(const RGUIVevoMapNode* subNode) const;
  RGUIVevoMapNode* GetSubNode(int index) const;
  RGUIVevoMapNode* GetParentNode() const { return pParentNode; }

  // ---- Node clipboard (RGUIVevoMapEditorClipboard.cpp) ----
  // A detached copy on no canvas, bound to the node's editor: content
  // wrappers, and with sub-nodes the branch with the lines to each sub-node;
  // never cross-links. Under a parent copy it takes the node's index and a
  // copy of its line. Records nothing.
  static RGUIVevoMapNode* CloneForClipboard(RGUIVevoMapNode* node, RGUIVevoMapNode* parentCopy,
                                            bool withSubNodes);
  // Every audio player whose file is gone takes the clipboard's copy of it,
  // copied into the map's audio folder, unless a file of its name is there
  // already; pictures are left alone.
  static void PasteMedia(RGUIVevoMapNode* node, const std::u16string& mapAudioFolder,
                         const std::u16string& clipboardAudioFolder, bool withSubNodes);

  // ---- The map editor's operations on a node ----
  // The theme's line widths for the node's lines by depth.
  void ApplyThemeLineWidth(int depth);
  void BuildFrameSprites(int shape, float aspect, bool shadow, bool frame, bool applyToSubNodes,
                         bool recordUndo, bool forceShape);
  void ReleaseFrameSprites();
  void SetFrameColor();
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override { return cBackgroundColor; }
  void SetTitleText(const std::u16string& text, const RSpriteTextFormat* format);
  RGUIControl* GetNodeTitleControl() const;
  void RemoveToolButtons();
  void Expand(bool recursive);
  // Hides the sub-nodes: the node shows collapsed.
  void Collapse();
  RRectF GetContentRect() const;
  void LayoutContent(bool recursive, bool flag);
  void SetGrouping(const RColorRGBA& frame, const RColorRGBA& fill, bool flag,
                   bool overrideColors);
  void RemoveGrouping(bool flag);
  void SetUserPosition(float x, float y, bool userSet, bool flag);
  void SetUserSize(bool on, float w, float h);
  void ClearUserSize();
  // The selection mark on or off; with notify and a change, the editor is
  // told (10002 or 4003). True when the editor answered.
  bool Select(bool select = true, bool notify = false);
  void Deselect(bool notify = false);
  void ApplyColorSchema(const RColorSchema& schema);
  // After a read, over the whole branch: a background or frame colour
  // whose opaque form (r << 16 | g << 8 | b) is in the set is automatic
  // and gets alpha 254 (RGUIVevoMapEditorLoad.cpp).
  void RestoreLoadedColors(const std::set<uint32_t>& automaticColours);

  // ---- Style snapshots (undo records and the slide-ins' "before") ----
  // Writers return a new tag the caller owns; readers take a tag (null:
  // nothing) without owning it and ignore a tag not named
  // "RGUIVevoMapNode".
  // Left out, since the reader gives them back the same: in a branch
  // snapshot the line's values that are the line reader's defaults, and in
  // a font snapshot a list of a kind the node has none of.
  // With text colours the tags also carry "sTitleTextColor" and
  // "sBodyTextColors" (each "RRGGBBAA", "!" after a colour the user chose;
  // the bodies ";"-separated in child order), which the reader restores.
  static RXMLTag* StoreColorSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                     bool applyRootToSubNodes, bool withTextColors = false);
  static RXMLTag* StoreLayoutSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                      bool applyRootToSubNodes);
  static RXMLTag* StoreFrameSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                     bool applyRootToSubNodes);
  static RXMLTag* StoreShapeSnapshot(RGUIVevoMapNode* node, bool withSubNodes,
                                     bool applyRootToSubNodes);
  static RXMLTag* StoreSpacingSnapshot(RGUIVevoMapNode* node, bool withSubNodes);
  static RXMLTag* StoreFontSnapshot(RGUIVevoMapNode* node, bool withSubNodes, bool titles,
                                    bool bodies, bool checkBoxes, bool radioButtons,
                                    bool hyperLinks);
  static void RestoreColorSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                   bool applyRootToSubNodes);
  static void RestoreLayoutSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                    bool applyRootToSubNodes);
  static void RestoreFrameSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                   bool applyRootToSubNodes);
  static void RestoreShapeSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag,
                                   bool applyRootToSubNodes);
  static void RestoreSpacingSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag);
  static void RestoreFontSnapshot(RGUIVevoMapNode* node, const RXMLTag* tag);
  // As RestoreFontSnapshot, for a restore that other changes follow before
  // the next frame (a theme's preview): a text whose format reads as stored
  // keeps it (its user marks restored), and a node whose texts changed lays
  // out its contents at its next frame instead of now.
  static void RestoreFontSnapshotLater(RGUIVevoMapNode* node, const RXMLTag* tag);

  // ---- Style states (RGUIVevoMapNodeSnapshots.cpp) ----
  // The values of the colour, frame, shape, layout and font snapshots of a
  // whole branch without their tags (a theme record's form). Appends the
  // state of the node and of every node below it, in the order in which
  // the restores take them.
  static void StoreStyleStates(RGUIVevoMapNode* node,
                               std::vector<RVevoMapNodeStyleState>& states);
  // The parts a theme record puts back, in the order it does.
  enum class StylePart { kColor, kFrame, kShape, kFontLater, kTitleHeight, kLayout };
  // Puts one part of the states back onto the nodes they were taken from,
  // as restoring that part's snapshot would (the fonts as
  // RestoreFontSnapshotLater does); a node no longer alive or now in
  // another editor than `editor` is left out. The frame part leaves the
  // sprites to the shape part, which must follow it.
  static void RestoreStyleStates(const std::vector<RVevoMapNodeStyleState>& states,
                                 StylePart part, const RGUIVevoMapEditor* editor);

  // ---- Font states (RGUIVevoMapNodeSnapshots.cpp) ----
  // The node's texts as a font snapshot of the node alone with every kind
  // holds them, by value, plus the vertical alignments of its text boxes
  // and its forced-colour mark. The path is left to the caller. With
  // sharing (one per record), a format equal to the last one stored
  // shares its copy.
  static void StoreFontState(RGUIVevoMapNode* node, RVevoMapNodeFontState& state,
                             RVevoMapFontStateSharing* sharing = nullptr);
  // Puts the state back; only a text that reads differently is set again
  // and laid out, and the node's contents only when one was.
  static void RestoreFontState(RGUIVevoMapNode* node, const RVevoMapNodeFontState& state);

  // Removes one of the node's cross-links for good (the canvas deletes it).
  static void DeleteCrossLink(RGUIVevoMapNode* node, RGUIVevoMapConnection* connection);

  // ---- Content queries (RGUIVevoMapNodeContent.cpp) ----
  // Each looks through the node's live content items in child order; a
  // placement of 0 takes the items inside the node, 1 those attached
  // outside it, -1 either. A title is a multi-line text of significance 1,
  // a body text one of significance 3 or 0 (a plain text box).
  bool HasTitleText(int placement) const;
  bool HasBodyText(int placement) const;
  bool HasCheckBox(int placement) const;
  bool HasRadioButton(int placement) const;
  bool HasHyperlink(int placement) const;
  // An item inside the node holds text.
  bool HasInsideText() const;
  // The first item of either placement that holds the title, or null.
  RGUIVevoMapNodeChild* FindTitleItem() const;
  // The first item of either placement that holds a body text, or null.
  RGUIVevoMapNodeChild* FindBodyTextItem() const;
  // A copy of the schema for the node and, with recursive, for every node
  // below it (no recursion per level).
  void SetColorSchema(const RColorSchema& schema, bool recursive);
  // ---- end of content queries ----

  // ---- Layout measurement ----
  // Marks the node's measurement and every ancestor's as outdated; stops at
  // the first ancestor already marked (the marks close upwards).
  void InvalidateMeasure();
  // The node's layout and drawing are outdated: both of its marks set, its
  // layout hook told, and every item it holds invalidated with what it
  // wraps (a node shown again after a collapse).
  virtual void InvalidateLayout();

  // ---- Group frame ----
  bool HasGroupFrame() const { return groupFrame != nullptr; }
  // Makes or drops the group frame sprite (the editor draws it).
  void CreateGroupFrame();
  void DeleteGroupFrame();
  // The group frame sprite at the node's place, when the node has one and
  // shows its sub-nodes (the editor's render hook calls these under every
  // line and node).
  virtual void DrawGroupFrame(RRectF& rect, float scale);
  virtual void ExportGroupFrameSvg(RRectF& rect, float scale, RXMLTag* tag);
  virtual void ExportGroupFramePdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                                   RPdfDoc* doc, RPdfPage* page);

  // ---- The two node buttons, made on first use ----
  RGUIButton* GetNotesButton();
  RGUIButton* GetSecondButton();
  // The same without making them: null while never used.
  RGUIButton* FindNotesButton() const;
  RGUIButton* FindSecondButton() const;

  // ---- Members ----
  // (The flags stand together so that they pack.)
  // Editor state: the user position the stand-ins keep.
  RPointF ptUserPosition;
  RPointF ptUserSize;
  bool bSelected : 1 = false;
  bool bUserPositionSet : 1 = false;
  bool bShowFrame : 1 = true;
  bool bShowShadow : 1 = true;
  bool bForceShape : 1 = false;
  bool bForceColor : 1 = false;
  bool bForceSize : 1 = false;
  bool bDoTextInTheNextColorSchemaApplication : 1 = true;
  bool bSubNodesExpanded : 1 = true;
  bool bLayoutSchemaRoot : 1 = false;
  bool bOverrideGroupColor : 1 = false;
  // Layout working state (see below): the flags of the last measuring
  // pass.
  bool bMeasureValid : 1 = false;
  // The subtree rectangle holds a size (not the canvas extent of a
  // free-form branch).
  bool bLayoutSizeCached : 1 = false;
  // Measured since the last complete arrangement, or a node below it
  // refused to move.
  bool bArrangePending : 1 = true;
  bool bBeingDragged : 1 = false;
  // Geometry working state (see below).
  bool bContentLayoutPending : 1 = false;
  bool bGroupDirty : 1 = false;
  // The being-dragged mark as the last frame saw it.
  bool bLastBeingDragged : 1 = false;
  // Read from a file and not laid out since its shape was first built: its
  // first content layout sizes it at once, as a node opened stands, rather
  // than growing from the size the file gave.
  bool bSizedAsRead : 1 = false;
  // Built by an update and not invalidated since: while a map just read
  // settles, the canvas's passes over all its nodes skip it.
  bool bGeometryCurrent : 1 = false;
  // Appearance working state (see below).
  // The highlight outline shows even when the node is not highlighted.
  bool bActivatedSelection : 1 = false;
  // The aspect ratio changed since the geometry pass last built the shape.
  bool bShapeChanged : 1 = false;
  bool bContentButtonsShown : 1 = false;
  // While the shape sprites wait to be made: the theme's shadow colour was
  // given after the outline was last built (it wins over the outline's).
  bool bShadowThemed : 1 = false;
  // The fades the shape sprites were given while not made: 0 none, 1 off,
  // 2 on again after off.
  uint8_t uShapeFade = 0;
  // The far view drew the node's colours in their place: 1 the fill's, 2
  // the frame's too (those sprites would have faded in there).
  uint8_t uShapeDrawnFar = 0;
  // Layout working state: the direction of the last complete arrangement.
  int8_t iLayoutDirection = -1;

  RGUIVevoMapNode* pParentNode = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  // Sorted arrays with std::map's answers (foundation/RFlatMap.h): an
  // insertion or erasure invalidates every iterator into that map.
  RFlatMap<int, RGUIVevoMapNode*> subNodes;
  RFlatMap<RGUIVevoMapNode*, int> subNodeIndexes;
  RFlatMap<int, RGUIVevoMapConnection*> connections;
  RFlatMap<RGUIVevoMapConnection*, int> connectionIndexes;
  // Most nodes have no cross-links: these are made on the first write
  // (RSideRecord.h; read as the const container, change through Edit()).
  RSideRecord<RFlatMap<int, RGUIVevoMapConnection*>> crossLinks;
  RSideRecord<RFlatMap<RGUIVevoMapConnection*, int>> crossLinkIndexes;
  RSideRecord<std::set<RGUIVevoMapConnection*>> incomingCrossLinks;

  int32_t eSubNodeLayout = 0;
  int32_t eSubNodeLayoutDirection = 0;
  float fSubNodeLayoutSpacing = 50.0f;
  int32_t nsNodeShape = 5;
  float fNodeShapeAspectRatio = 0.0f;
  float iDefaultTitleTextHeight = 30.0f;
  float iDefaultBodyTextHeight = 25.0f;
  RColorRGBA cBackgroundColor;
  RColorRGBA cFrameColor;
  RColorRGBA cNotesBackgroundColor{255, 255, 255, 254};
  // Most nodes carry the same schema and notes format as many others:
  // shared until changed (RSharedRecord.h; read with -> or *, change with
  // Set or Edit()).
  RSharedRecord<RColorSchema> colorSchema;
  RSharedTextFormat textFormat;
  RSideText sNotes;
  int32_t notesAlignment = 0;
  int32_t notesAlignmentV = 1;
  // The hard and percent margins ("rHardMargins", "rPercentMargins"):
  // nodes mostly carry the same pair as many others, so the pair is shared
  // until changed (RSharedRecord.h; read with ->, change with Set or
  // Edit()).
  struct Margins {
    RRectF hard{5, 5, 5, 5};
    RRectF percent{0, 0, 0, 0};
    bool operator==(const Margins&) const = default;
  };
  RSharedRecord<Margins> margins;
  float fFrameThickness = 4.0f;
  // Frame, shadow and shape sprites of the editor's drawing. The fill,
  // shadow and frame of a path shape are made when first drawn or read
  // (RVevoMapNodeShapes::GetShapeSprite); until then the node's fields
  // answer for them. Most nodes of a big map are never drawn near, so the
  // four are one side record (read as a const array, made through Edit()).
  RSideRecord<std::array<std::unique_ptr<RSpritePathAdvance>, 4>> frameSprites;
  std::unique_ptr<RSpritePathAdvance> groupFrame;
  RColorRGBA cGroupFrame{0, 0, 0, 0};
  RColorRGBA cGroupFill{0, 0, 0, 0};
  // ---- Layout working state (the map editor's; not stored) ----
  // Own and subtree rectangles and the side A and B extents of the last
  // measuring pass, as (top, left, bottom, right).
  RRectF rLayoutOwn;
  RRectF rLayoutSubtree;
  RRectF rLayoutSideA;
  RRectF rLayoutSideB;
  // The target rectangle of the last complete arrangement, with the
  // direction it was placed in and the margin of the last measurement:
  // a node whose target, direction and measurement are unchanged keeps
  // its place and its subtree is not walked again.
  RRectF rLayoutTarget;
  float fLayoutMargin = 0.0f;
  // ---- end of layout working state ----

  // ---- Geometry working state (the map editor's; not stored) ----
  // The shape the sprites were last built for: -2 read from a file and not
  // built since, -1 never built.
  int32_t iBuiltShape = -1;
  int32_t iDepth = 0;
  // The placement of the pressed content item when the content was last
  // laid out: while it is pressed, the content is laid out again only when
  // the item goes in or out.
  int32_t iPressedContentRelationship = 0;
  // The size the content asked for at its last layout.
  RPointF ptContentSize;
  // Shapes: the size the shape sprites were last built for, and the
  // callout wedge and line of each attached content item by child index
  // (made with the first attached item).
  struct Callouts {
    std::map<int, std::unique_ptr<RSpritePathAdvance>> wedges;
    std::map<int, std::unique_ptr<RSpritePathAdvance>> lines;
  };
  RPointF ptBuiltShapeSize;
  // What few nodes ever make, kept in one record made on the first write
  // (a map's nodes mostly hold none of it): callouts, the button look of
  // shape 1 (fill and glow images, made only for it), each shown content
  // button with its content item (made while shown), the line a delete
  // took away with the node (held for its re-insertion) and the two node
  // buttons.
  struct Rare {
    std::unique_ptr<Callouts> callouts;
    std::unique_ptr<RSprite> buttonFill;
    std::unique_ptr<RSprite> buttonGlow;
    std::unique_ptr<std::map<RGUIControl*, RGUIVevoMapNodeChild*>> contentButtons;
    RGUIVevoMapConnection* pHeldParentConnection = nullptr;
    RGUIButton* pNotesButton = nullptr;
    RGUIButton* pSecondButton = nullptr;
  };
  RSideRecord<Rare> rare;
  // Drops the record once everything in it is gone again.
  void DropRareWhenEmpty();
  // ---- end of geometry working state ----

  // ---- Appearance working state (the map editor's; not stored) ----
  // (Its flags stand with the others above.)
  // ---- end of appearance working state ----

  // Used only while a map is read (dropped when taken): the node's lines in
  // element order, each once (a line is made by the element that holds it).
  RSideRecord<std::vector<RGUIVevoMapConnection*>> loadedConnections;
  // What a delete took away with the node (besides rare->
  // pHeldParentConnection), held for its re-insertion.
  RSideRecord<std::set<RGUIControl*>> heldControls;

 private:
  // The element, begun and left open.
  void BeginNodeXml(RXMLOut& out);
};
