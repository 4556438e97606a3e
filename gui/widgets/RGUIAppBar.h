#pragma once
// RGUIAppBar (control type 74, element "AppBar"): the coloured title strip
// at the top of a screen: a picture at the left, a title beside it and a
// row of menu buttons at the right. Each button sends its command to the
// receiver of its RGUIMenuItem through the bar's RGUIToolBar; the app bar
// itself handles no commands and opens no menu. Its menu persists as
// "MenuItem" elements under "lMenuItems"; a bar loaded from XML keeps its
// loaded colours when the skin changes.
//
// Main thread only; nothing fails: absent attributes take their defaults
// and elements other than "MenuItem" in the menu list are skipped.
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "gui/widgets/RGUIMenuItem.h"

class RGUIStaticText;
class RGUIToolBar;

class RGUIAppBar : public RGUIControl {
 public:
  static constexpr int kType = 74;

  explicit RGUIAppBar(bool bUseDPI);
  ~RGUIAppBar() override;

  static RGUIControl* Create(bool bUseDPI);

  void SetMenuItems(const std::vector<RGUIMenuItem>& list);
  void ReplaceMenuItems(const std::vector<RGUIMenuItem>& list, bool withSeparators);
  void SetMenuItemsFromVector(const std::vector<RGUIMenuItem>& vector, bool withSeparators);
  // A non-empty font name also becomes the title's font.
  void SetTitle(const std::u16string& text, const std::u16string& font = std::u16string());
  // The picture's asset path (empty: none).
  void SetImage(const std::u16string& path);
  virtual void SetCurvedCorners(bool curved);
  const std::vector<RGUIMenuItem>& GetMenuItems() const { return menuItems; }

  RGUIControl* GetImage() const { return pImage; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIToolBar* GetMenuBar() const { return pMenuBar; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  void ApplySkin() override;
  // The background fades with the parts.
  void SetFade(bool fade) override;
  // The background shape's paths, then the bar with its parts.
  void SetVisible(bool bShow) override;

  // The title's height; 0: half the picture's size limit.
  float fTitleHeight = 30;
  bool bCurvedCorners = false;
  RGUIShape background;

 protected:
  void BuildParts();
  void RebuildBar(bool withSeparators);
  RRectF OwnRect(const RRectF& rect, float scale) const;
  float S(float v, bool vertical) const;

  RGUIControl* pImage = nullptr;
  RGUIStaticText* pTitle = nullptr;
  RGUIToolBar* pMenuBar = nullptr;
  std::vector<RGUIMenuItem> menuItems;
};
