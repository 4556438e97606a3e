#pragma once
// RGUIExportItem (control type 90): one entry of the export menu - a
// format's icon, title and description and, while expanded, its option
// rows and buttons. Option check boxes and radio groups write their
// setting under "App/ExportOptions" (the format's prefix + the option key)
// the moment they change; buttons send their ids to the menu; the advanced
// PDF item also carries the page-layout rows (page size, order,
// orientation, fit, zoom, margins and the two previews). Check boxes and
// radio groups are laid out in ascending key order, whatever order they
// were added in. At most one item of a menu is expanded: Expand collapses
// the others.
//
// Main thread only. Nothing fails: a sender that is no longer live counts
// as absent, and an id the item does not know answers false so the caller
// passes it on.
#include <map>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUICheckBox;
class RGUIEditTextMultiline;
class RGUIExportMenu;
class RGUIPageGridPreview;
class RGUIPagePreview;
class RGUISliderH;
class RGUIStaticText;
class RGUIView;

class RGUIExportItem : public RGUIControl {
 public:
  static constexpr int kType = 90;

  explicit RGUIExportItem(int format, bool bUseDPI = true);
  ~RGUIExportItem() override;

  void BuildParts();
  void SetTitle(const std::u16string& text);
  void SetDescription(const std::u16string& text);
  void SetIcon(std::u16string path) override;
  void Expand();
  void Collapse();
  // Places the parts for the width; the item's height.
  float LayoutContent(float width);
  // "Create …" in mode 0, "Share …" in mode 1, on the last child's caption.
  void SetCaptionForMode(int targetMode);

  RGUIButton* AddButton(const std::u16string& text, int commandId, RInput* receiver);
  RGUICheckBox* AddOptionCheckBox(const std::u16string& text, const std::u16string& key,
                                  bool fallback);
  RGUIView* AddRadioGroup(const std::map<int32_t, std::u16string>& options,
                          const std::u16string& key, int32_t current);

  // ---- The page-layout rows (RGUIExportItemPage.cpp) ----
  RGUIButton* AddPageSizeButton(const std::u16string& key, int commandId, RInput* receiver);
  RGUIButton* AddPageOrderButton(const std::u16string& key);
  RGUIButton* AddOrientationButton(const std::u16string& key);
  RGUIButton* AddFitToPageButton();
  RGUISliderH* AddZoomSlider(RGUIControl* source);
  RGUISliderH* AddMarginsSlider();
  RGUIPageGridPreview* AddPageGridPreview();
  RGUIPagePreview* AddPagePreview();
  // The zoom at which the source's content fits on one stored page, at
  // most 1.
  static float GetFitZoom(RGUIControl* source);
  // Sets the page-size button's text for a size name.
  void SetPageSizeName(const std::u16string& name);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  // Ticks its rows too, as a panel does: a button whose icon or caption
  // changed lays out again only when ticked.
  bool Tick() override;
  bool IsTickIdle() const override { return IsBaseTickIdle() && !ChildMayHaveTickWork(); }
  bool TickIdleFollowsChildren() const override { return true; }
  void ApplySkin() override;
  void SetVisible(bool bShow) override;

  bool IsExpanded() const { return bExpanded; }
  int GetFormat() const { return iFormat; }
  int GetOutputType() const { return iOutputType; }
  RGUIStaticText* GetTitleControl() const { return pTitle; }
  RGUIEditTextMultiline* GetDescriptionControl() const { return pDescription; }
  const std::map<std::u16string, RGUICheckBox*>& GetCheckBoxes() const { return checkBoxes; }
  const std::map<std::u16string, RGUIView*>& GetGroups() const { return groups; }
  const std::vector<RGUIButton*>& GetButtons() const { return buttons; }
  const RSprite& GetIconSprite() const { return sprIcon; }
  // The collapsed height of the last layout.
  float GetCollapsedHeight() const { return fCollapsedHeight; }

  RGUIButton* pPageSizeButton = nullptr;
  RGUIButton* pPageOrderButton = nullptr;
  RGUIButton* pOrientationButton = nullptr;
  RGUIButton* pFitButton = nullptr;
  RGUISliderH* pZoomSlider = nullptr;
  RGUISliderH* pMarginsSlider = nullptr;
  RGUIPageGridPreview* pPageGridPreview = nullptr;
  RGUIPagePreview* pPagePreview = nullptr;

 private:
  RGUIExportMenu* Menu() const;
  std::u16string Prefix() const;
  void ReadOutputType();
  bool OnPageCommand(int id);
  void RefreshPreviews();
  void OnPdfOutputTypeChosen(int value);
  void StyleButton(RGUIButton* button, float height);
  float Len(float v) const;

  bool bExpanded = false;
  int iFormat = 0;
  int iOutputType = 2;
  RSprite sprBackground;
  RSprite sprIcon;
  RSprite sprSeparator;
  RGUIStaticText* pTitle = nullptr;
  RGUIEditTextMultiline* pDescription = nullptr;
  std::map<std::u16string, RGUICheckBox*> checkBoxes;
  std::map<std::u16string, RGUIView*> groups;
  std::vector<RGUIButton*> buttons;
  float fLaidOutWidth = 0;
  float fLaidOutHeight = 0;
  float fCollapsedHeight = 0;
};
