#pragma once
// RThemeLevelStyle: carries the map's theme (the editor's themeId and
// record) onto its nodes and lines - fill and frame, shape, the line into a
// node, title text height, text colours and title font styles per level -
// and the node and title helpers those steps use. A text the user changed
// keeps the user's value unless the theme is forced, which also forgets
// that the user changed it. Main thread (or a job holding the application
// lock). Every operation first checks that its node, line and editor are
// still live controls and silently does nothing otherwise; theme lists are
// read only inside their bounds and every line width is kept to 2 ... 16.
#include "foundation/RColorRGBA.h"

#include <string>

class RGUIVevoMapConnection;
class RGUIVevoMapNode;
struct ThemeLevelStyle;

class RThemeLevelStyle {
 public:
  RThemeLevelStyle() = delete;

  // ---- Node and title helpers (RThemeLevelStyleText.cpp) ----
  // The colour of the node's title (black without one).
  static RColorRGBA GetNodeTitleTextColor(const RGUIVevoMapNode* node);
  // The colour of the node's first body or plain text; the title's without.
  static RColorRGBA GetNodeBodyTextColor(const RGUIVevoMapNode* node);
  // The title's text height; the node's default title height without one.
  static float GetNodeTitleTextHeight(const RGUIVevoMapNode* node);
  // The node's index among its parent's sub-nodes; -1 without a parent.
  static int GetSubNodeIndex(const RGUIVevoMapNode* node);
  // Each sets the title's property: with force the user's mark is cleared
  // and the value set; otherwise, with onlyIfNotUserSet, a value the user
  // set stays. Without a title they do nothing, except that the text height
  // becomes the node's default title height in any case and the node's
  // layout is renewed.
  static void SetTitleBold(RGUIVevoMapNode* node, bool value, bool onlyIfNotUserSet, bool force);
  static void SetTitleItalic(RGUIVevoMapNode* node, bool value, bool onlyIfNotUserSet,
                             bool force);
  static void SetTitleFont(RGUIVevoMapNode* node, const std::u16string& name,
                           bool onlyIfNotUserSet, bool force);
  static void SetTitleTextHeight(RGUIVevoMapNode* node, float height, bool onlyIfNotUserSet,
                                 bool force);

  // ---- Theme application (RThemeLevelStyle.cpp) ----
  // The theme's style for the node at a level (below 0: the node's depth),
  // with recurse for its whole branch too (each sub-node one level deeper,
  // in index order, without recursing per level). force clears the user's
  // shape and colour marks first.
  static void ApplyThemeLevelStyle(RGUIVevoMapNode* node, int level, bool recurse, bool force);

  // ---- Lines (RThemeLevelStyleLines.cpp) ----
  // The theme's line type, colour and width for a line into a node of the
  // level (below 0: the target's depth; 0 does nothing); a line the user
  // styled stays as it is.
  static void ApplyThemeLineStyle(RGUIVevoMapConnection* connection, int level);
  // Tapers the lines from the node up: a line into a node with n levels
  // below it becomes (n + 1) x 3 wide, at most 16. The walk passes lines
  // the user styled and stops at the first line already right.
  static void ApplyDepthLineWidths(RGUIVevoMapNode* node);

 private:
  // The steps of ApplyThemeLevelStyle after the node's own colours and
  // shape: the line into the node, text colours, title font styles.
  static void ApplyNodeLine(RGUIVevoMapNode* node, int level, int themeId,
                            const ThemeLevelStyle& theme);
  static void ApplyNodeTextColors(RGUIVevoMapNode* node, int level, const ThemeLevelStyle& theme,
                                  bool force);
  static void ApplyNodeTitleStyles(RGUIVevoMapNode* node, int level,
                                   const ThemeLevelStyle& theme, bool force);
};
