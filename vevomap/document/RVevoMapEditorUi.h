#pragma once
// RVevoMapEditorUi: where the document reaches the map editor's own work
// (layout, drawing, selection, tool bars, colour schemas), which lives in
// vevomap/editor/ above this folder. The editor folder fills the table at
// start-up with one explicit call (InstallVevoMapEditor); the document's
// classes declare these operations under their own names and pass them on.
// An unset entry does nothing and answers empty (null, false, a zero
// rectangle). Main thread; Install and Reset take the application lock
// and publish a new table, which Get reads without one (a table once read
// stays valid to the end of the process).
#include <cstdint>
#include <set>
#include <string>

#include "foundation/RColorRGBA.h"
#include "render/RSprite.h"

struct RPdfImageCache;
struct RInputEvent;
class RXMLTag;

class RGUIControl;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;
class RGUIVevoMapConnection;
class RGUIVevoMapNodeChild;
class RColorSchema;
class RSpriteTextFormat;

class RVevoMapEditorUi {
 public:
  RVevoMapEditorUi() = delete;

  struct Table {
    // ---- Editor ----
    // Sets the document members to their initial values and builds the
    // canvas (and, when interactive, the tool bars).
    void (*buildUI)(RGUIVevoMapEditor* editor) = nullptr;
    void (*closeSidePanels)(RGUIVevoMapEditor* editor, bool flag1, bool flag2) = nullptr;
    void (*deselectAll)(RGUIVevoMapEditor* editor, bool nodes, bool contentChildren,
                        bool connections, bool flag) = nullptr;
    void (*hideNodeToolBar)(RGUIVevoMapEditor* editor) = nullptr;
    RGUIVevoMapNode* (*createNode)(RGUIVevoMapEditor* editor, const std::u16string& title,
                                   float x, float y, bool flag) = nullptr;
    void (*setEditMode)(RGUIVevoMapEditor* editor, bool edit) = nullptr;
    void (*relayoutFromTop)(RGUIVevoMapNode* node) = nullptr;
    // Attaches a node to another parent (null: makes it a root), reusing
    // the line that joined it to its old parent when given; false when
    // refused.
    bool (*reattachNode)(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node,
                         RGUIVevoMapNode* parent, RGUIVevoMapConnection* connection,
                         bool select, int index, bool record, bool noMakeRootOffer,
                         bool grouped) = nullptr;
    // The editor is left (RGUIVevoMapEditor::LeaveEditor).
    void (*leaveEditor)(RGUIVevoMapEditor* editor) = nullptr;
    // The node (null: the selected one) leaves the map as an undo step;
    // false when it is not a live node.
    bool (*deleteSelectedNode)(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node,
                               bool grouped) = nullptr;
    void (*reapplyStyles)(RGUIVevoMapEditor* editor, const void* themeChange,
                          bool flag) = nullptr;
    // The editor's commands (RGUIVevoMapEditor::OnCommand); false when not
    // answered.
    bool (*onCommand)(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                      void* data2) = nullptr;

    // ---- Editor screen ----
    // The editor's relayout (its Update) and per-frame step (its Tick);
    // unset, the document's own. Read without the lock (see Hot).
    void (*editorUpdate)(RGUIVevoMapEditor* editor) = nullptr;
    bool (*editorTick)(RGUIVevoMapEditor* editor) = nullptr;
    // ShowEditor's steps after the return ids were kept.
    void (*showEditor)(RGUIVevoMapEditor* editor) = nullptr;

    // ---- Node ----
    void (*buildFrameSprites)(RGUIVevoMapNode* node, int shape, float aspect, bool shadow,
                              bool frame, bool applyToSubNodes, bool recordUndo,
                              bool forceShape) = nullptr;
    void (*releaseFrameSprites)(RGUIVevoMapNode* node) = nullptr;
    void (*setFrameColor)(RGUIVevoMapNode* node) = nullptr;
    void (*setBackgroundColor)(RGUIVevoMapNode* node, const RColorRGBA& colour) = nullptr;
    void (*setTitleText)(RGUIVevoMapNode* node, const std::u16string& text,
                         const RSpriteTextFormat* format) = nullptr;
    RGUIControl* (*getNodeTitleControl)(const RGUIVevoMapNode* node) = nullptr;
    void (*removeToolButtons)(RGUIVevoMapNode* node) = nullptr;
    void (*expand)(RGUIVevoMapNode* node, bool recursive) = nullptr;
    void (*applyThemeLineWidth)(RGUIVevoMapNode* node, int depth) = nullptr;
    RRectF (*getContentRect)(const RGUIVevoMapNode* node) = nullptr;
    void (*layoutContent)(RGUIVevoMapNode* node, bool remeasure, bool flag) = nullptr;
    void (*setGrouping)(RGUIVevoMapNode* node, const RColorRGBA& frame, const RColorRGBA& fill,
                        bool flag, bool overrideColors) = nullptr;
    void (*removeGrouping)(RGUIVevoMapNode* node, bool flag) = nullptr;
    void (*setUserPosition)(RGUIVevoMapNode* node, float x, float y, bool userSet,
                            bool flag) = nullptr;
    void (*setUserSize)(RGUIVevoMapNode* node, bool on, float w, float h) = nullptr;
    void (*clearUserSize)(RGUIVevoMapNode* node) = nullptr;
    // The mark on or off; with notify and a change, the editor is told;
    // true when it answered.
    bool (*selectNode)(RGUIVevoMapNode* node, bool select, bool notify) = nullptr;
    void (*deselectNode)(RGUIVevoMapNode* node, bool notify) = nullptr;
    void (*applyColorSchema)(RGUIVevoMapNode* node, const RColorSchema& schema) = nullptr;
    // The same with the application's flags: force resets the user's
    // marks, adopt lets a node rooting another palette take this one,
    // themeBackground sets the canvas colour, themeStyle the theme's level
    // style.
    void (*applyColorSchemaWithFlags)(RGUIVevoMapNode* node, const RColorSchema& schema,
                                      bool force, bool adopt, bool themeBackground,
                                      bool themeStyle) = nullptr;
    // The next application also sets the node's (with recursive, its
    // branch's) text colours.
    void (*markForSchemaUpdate)(RGUIVevoMapNode* node, bool recursive) = nullptr;
    // The node's branch coloured again from the schema above it (after its
    // sub-nodes changed places).
    void (*applyColorSchemaDeferred)(RGUIVevoMapNode* node, bool adopt, bool themeBackground,
                                     bool force, bool themeStyle) = nullptr;

    // ---- Command slots and gestures of node, content item and line
    // (their OnCommand and OnLongPress; unset, the base control's) ----
    bool (*nodeCommand)(RGUIVevoMapNode* node, int id, RGUIControl* sender, void* data1,
                        void* data2) = nullptr;
    bool (*childCommand)(RGUIVevoMapNodeChild* child, int id, RGUIControl* sender, void* data1,
                         void* data2) = nullptr;
    bool (*connectionCommand)(RGUIVevoMapConnection* connection, int id, RGUIControl* sender,
                              void* data1, void* data2) = nullptr;
    bool (*nodeLongPress)(RGUIVevoMapNode* node, const RRectF& rect, float scale, float x,
                          float y) = nullptr;

    // ---- Pointer and key input of editor, node, content item and line
    // (their HandleInput, OnDoubleClick and OnLongPress; unset, the base
    // control's). The three control entries are read per record for every
    // control the canvas offers it to, without the lock (see Hot). ----
    bool (*editorInput)(RGUIVevoMapEditor* editor, const RRectF& rect, float scale,
                        const RInputEvent* event, bool fromParent) = nullptr;
    bool (*nodeInput)(RGUIVevoMapNode* node, const RRectF& rect, float scale,
                      const RInputEvent* event, bool fromParent) = nullptr;
    bool (*childInput)(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                       const RInputEvent* event, bool fromParent) = nullptr;
    bool (*connectionInput)(RGUIVevoMapConnection* connection, const RRectF& rect, float scale,
                            const RInputEvent* event, bool fromParent) = nullptr;
    bool (*editorLongPress)(RGUIVevoMapEditor* editor, const RRectF& rect, float scale, float x,
                            float y) = nullptr;
    bool (*nodeDoubleClick)(RGUIVevoMapNode* node, const RRectF& rect, float scale, float x,
                            float y) = nullptr;
    bool (*childDoubleClick)(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale,
                             float x, float y) = nullptr;
    bool (*childLongPress)(RGUIVevoMapNodeChild* child, const RRectF& rect, float scale, float x,
                           float y) = nullptr;

    // ---- Connection ----
    void (*copyConnectionStyle)(RGUIVevoMapConnection* target,
                                const RGUIVevoMapConnection* source) = nullptr;
    void (*setLineShapeForLayout)(RGUIVevoMapConnection* connection, int layoutType,
                                  int direction) = nullptr;

    // ---- After a map is read ----
    void (*selectConnection)(RGUIVevoMapConnection* connection) = nullptr;
    // Applies the colour schemas with the six preset lists and fills the
    // set with the automatic colours (r << 16 | g << 8 | b).
    void (*applyColorSchemaWithPresets)(RGUIVevoMapEditor* editor,
                                        std::set<uint32_t>& automaticColours) = nullptr;
    void (*resetColorSchemaToDefault)(RGUIVevoMapEditor* editor) = nullptr;
    void (*restoreExpansionState)(RGUIVevoMapEditor* editor) = nullptr;

    // ---- Layout, geometry and paths (the controls' own overrides) ----
    void (*collapse)(RGUIVevoMapNode* node) = nullptr;
    // Update and per-frame step of node, content wrapper and line; unset,
    // the base control's. Read without the lock (see Hot).
    void (*nodeUpdate)(RGUIVevoMapNode* node) = nullptr;
    bool (*nodeTick)(RGUIVevoMapNode* node) = nullptr;
    void (*childUpdate)(RGUIVevoMapNodeChild* child) = nullptr;
    void (*connectionUpdate)(RGUIVevoMapConnection* connection) = nullptr;
    bool (*connectionTick)(RGUIVevoMapConnection* connection) = nullptr;

    // ---- Appearance (the controls' own overrides; unset, the base
    // control's) ----
    void (*nodeSetVisible)(RGUIVevoMapNode* node, bool show) = nullptr;
    void (*nodeSetFade)(RGUIVevoMapNode* node, bool on) = nullptr;
    void (*nodeApplySkin)(RGUIVevoMapNode* node) = nullptr;
    void (*connectionSetVisible)(RGUIVevoMapConnection* connection, bool show) = nullptr;
    void (*connectionSetFade)(RGUIVevoMapConnection* connection, bool on) = nullptr;
    void (*editorApplySkin)(RGUIVevoMapEditor* editor) = nullptr;
    void (*childFitToContent)(RGUIVevoMapNodeChild* child) = nullptr;
    // ---- Drawing and output (the controls' Draw, ExportSvg, ExportPdf) ----
    // Per frame, read without the lock (see Hot); unset, nothing is drawn.
    void (*editorDraw)(RGUIVevoMapEditor* editor, RRectF& rect, float scale) = nullptr;
    void (*nodeDraw)(RGUIVevoMapNode* node, RRectF& rect, float scale) = nullptr;
    void (*childDrawPass)(RGUIVevoMapNodeChild* child, RRectF& rect, float scale, bool backdrop,
                          bool content, bool selection) = nullptr;
    void (*connectionDraw)(RGUIVevoMapConnection* connection, RRectF& rect,
                           float scale) = nullptr;
    void (*drawPathHandles)(RGUIVevoMapConnection* connection, RRectF& rect,
                            float scale) = nullptr;
    // The canvas's render hook of the editor: screen, SVG and PDF.
    void (*editorRender)(RGUIVevoMapEditor* editor, int id, const RRectF& rect,
                         float scale) = nullptr;
    void (*editorRenderSvg)(RGUIVevoMapEditor* editor, int id, const RRectF& rect, float scale,
                            RXMLTag* tag) = nullptr;
    void (*editorRenderPdf)(RGUIVevoMapEditor* editor, int id, const RRectF& rect, float scale,
                            RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) = nullptr;
    void (*nodeExportSvg)(RGUIVevoMapNode* node, RRectF& rect, float scale,
                          RXMLTag* tag) = nullptr;
    void (*nodeExportPdf)(RGUIVevoMapNode* node, RRectF& rect, float scale,
                          RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) = nullptr;
    void (*childExportSvgPass)(RGUIVevoMapNodeChild* child, RRectF& rect, float scale,
                               bool backdrop, bool content, RXMLTag* tag) = nullptr;
    void (*childExportPdfPass)(RGUIVevoMapNodeChild* child, RRectF& rect, float scale,
                               bool backdrop, bool content, RPdfImageCache* cache,
                               RPdfDoc* doc, RPdfPage* page) = nullptr;
    void (*connectionExportSvg)(RGUIVevoMapConnection* connection, RRectF& rect, float scale,
                                RXMLTag* tag) = nullptr;
    void (*connectionExportPdf)(RGUIVevoMapConnection* connection, RRectF& rect, float scale,
                                RPdfImageCache* cache, RPdfDoc* doc, RPdfPage* page) = nullptr;
  };

  // The per-frame entries, for callers that run for every node each frame:
  // copies kept in atomics at Install, so reading them takes no lock.
  struct Hot {
    void (*editorUpdate)(RGUIVevoMapEditor*);
    bool (*editorTick)(RGUIVevoMapEditor*);
    void (*nodeUpdate)(RGUIVevoMapNode*);
    bool (*nodeTick)(RGUIVevoMapNode*);
    void (*childUpdate)(RGUIVevoMapNodeChild*);
    void (*connectionUpdate)(RGUIVevoMapConnection*);
    void (*editorDraw)(RGUIVevoMapEditor*, RRectF&, float);
    void (*nodeDraw)(RGUIVevoMapNode*, RRectF&, float);
    void (*childDrawPass)(RGUIVevoMapNodeChild*, RRectF&, float, bool, bool, bool);
    void (*connectionDraw)(RGUIVevoMapConnection*, RRectF&, float);
    bool (*connectionTick)(RGUIVevoMapConnection*);
    bool (*nodeInput)(RGUIVevoMapNode*, const RRectF&, float, const RInputEvent*, bool);
    bool (*childInput)(RGUIVevoMapNodeChild*, const RRectF&, float, const RInputEvent*, bool);
    bool (*connectionInput)(RGUIVevoMapConnection*, const RRectF&, float, const RInputEvent*,
                            bool);
  };
  static Hot GetHot();

  // Sets the table's non-null entries; the others keep their value.
  static void Install(const Table& table);
  // Empties the table (tests).
  static void Reset();
  static const Table& Get();
};
