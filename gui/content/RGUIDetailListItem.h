#pragma once
// RGUIDetailListItem (control type 26, element "DetailListItem"): one row or
// tile of a detail list - an optional check box or radio button, an
// optional image, a title, a block of short info texts (RDetailItem), an
// optional three-dot sub-menu button, a column of small status icons (the
// cloud mark), an optional link and a busy indicator. The item decides from
// its own proportions how it lays itself out: wider than twice its height
// (or higher than twice its width) it is a row, otherwise a square tile.
// Items are created and owned by their detail list and live in one of its
// two containers (the list view or the block panel).
//
// Children, in drawing order: image view, check control, title, info text,
// sub-menu button, busy indicator (moved to the end by every layout). The
// back shape and the status icons are owned sprites, not children.
//
// The check control reports with the check-box command, the sub-menu
// button with the sub-menu command, both to the receiver; a click on a tile
// inside a block layout is sent at once to the receiver with the click
// command (in the list layout the list view reports clicks). The image
// loads in the background and reports back to the item as command 200
// (loaded) or 201 (failed, the caution icon is shown).
//
// A temporary path that the owner made for the item is removed with the
// item, but only when it lies inside the data folder's ".TEMP" folder; any
// other path is left alone, so that a wrong or hostile value cannot delete
// the user's files.
//
// Main thread only. Nothing fails loudly: calls that need a child that is
// gone do nothing, an index past the info list appends empty entries
// (setters) or yields an empty key (GetSortKey).
//
// Sources by concern:
//   RGUIDetailListItem.cpp        construction, content, copy, input,
//                                 visibility, skin
//   RGUIDetailListItemLayout.cpp  Update, drawing, SVG and PDF
//   RGUIDetailListItemXml.cpp     SaveXml, LoadXml with the older forms
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/content/RDetailItem.h"
#include "gui/core/RGUIControl.h"
#include "gui/widgets/RGUIMenuItem.h"

class RGUIShape;
class RGUIImageView;
class RGUICheckBox;
class RGUIEditTextMultiline;
class RGUIButton;
class RGUIBusy;

class RGUIDetailListItem : public RGUIControl {
 public:
  static constexpr int kType = 26;
  // Commands the item's own image load sends back to it.
  static constexpr int kImageLoadedCommand = 200;
  static constexpr int kImageFailedCommand = 201;
  static constexpr char16_t kFailedIcon[] = u"Icons/Colored/CautionGrey";
  // Status bit 0: the cloud mark (status icon key 1).
  static constexpr uint32_t kStatusCloud = 1u;
  static constexpr int kCloudIconKey = 1;

  // All show flags off, empty image and title, commands 0, no receiver and
  // a check box.
  explicit RGUIDetailListItem(bool bUseDPI);
  // The detail list passes 101, 102 and 100 and itself as receiver. The
  // check box shows when its command is non-zero, the image when the path
  // is non-empty, the sub-menu button when the list of items is non-empty.
  RGUIDetailListItem(int checkCommand, int subMenuCommand, int clickCommand,
                     const std::u16string& image, const std::u16string& title, RInput* receiver,
                     const std::vector<RDetailItem>* infoTexts,
                     const std::vector<RGUIMenuItem>* subMenuItems,
                     const std::u16string& hiddenInfo, int tag1, int tag2, bool useRadioButton,
                     const std::u16string& link, bool bUseDPI);
  ~RGUIDetailListItem() override;

  static RGUIControl* Create(bool bUseDPI);
  static void CopyDetailListItem(RGUIControl& target, const RGUIControl& source);

  // Title and info shown, owner colours and height overrides cleared, then
  // the children made anew (any earlier ones are deleted).
  void SetContent(const std::u16string& image, const std::u16string& title, int checkCommand,
                  int subMenuCommand, int clickCommand, RInput* receiver, bool useRadioButton);
  // Used when an item is cloned: flags, info texts, sub-menu items, tags,
  // overrides, the check control's kind and properties, the children's
  // properties, receiver, click command and link.
  void CopyProperties(const RGUIDetailListItem& other);

  // The check control's and the sub-menu button's commands, the click
  // command and the receiver of all three.
  void SetCommands(int checkCommand, int subMenuCommand, int clickCommand, RInput* receiver);

  // ---- Content ----
  // Starts the image view's background load; 200 and 201 come back here.
  void LoadImage(const std::u16string& path, bool flag);
  // Clears the image view and shows the image at once.
  void SetImage(const std::u16string& path);
  // Names the picture's file without decoding it: the picture loads when
  // the item is drawn or comes near the drawn ones, as a released one does
  // (the file may have been written anew: it is always read again).
  void SetImageDeferred(const std::u16string& path);
  // The picture's file, also while its decoded copy is released.
  std::u16string GetImagePath() const;
  // Picture residency: a row far from the view frees its decoded picture
  // (ReleaseImage, false when there is none to free: nothing loaded yet, an
  // asset) and loads it again when it comes near (RestoreImage, false when
  // nothing was released). Drawing a released row restores it.
  bool ReleaseImage();
  bool RestoreImage();
  bool IsImageReleased() const { return !sReleasedImage.empty(); }
  // The detail lists' draw pass in which the item was last drawn; a list
  // starts a new pass at each draw (NextDrawPass).
  uint64_t GetLastDrawPass() const { return uLastDrawPass; }
  static uint64_t NextDrawPass();
  static uint64_t GetDrawPass();
  void SetTitle(const std::u16string& title);
  std::u16string GetTitle() const;
  // The text the title shows (a file name for an existing hidden path,
  // shortened with "..." when it does not fit).
  std::u16string GetShownTitle() const;
  void SetTitleColor(const RColorRGBA& colour);
  RColorRGBA GetTitleColor() const;
  void SetInfoColor(const RColorRGBA& colour);
  RColorRGBA GetDefaultInfoColor() const { return cDefaultInfoColor; }
  void EnsureInfoText(int n);
  void SetInfoText(int n, const std::u16string& text);
  void SetInfoTextColor(int n, const RColorRGBA& colour);
  void SetInfoTexts(const std::vector<RDetailItem>& texts);
  const std::vector<RDetailItem>& GetInfoTexts() const { return vInfoTexts; }
  // The text the info block shows after the last layout.
  std::u16string GetShownInfo() const;
  void SetSubMenuItems(const std::vector<RGUIMenuItem>& items);
  const std::vector<RGUIMenuItem>& GetSubMenuItems() const { return vSubMenuItems; }
  void SetSubMenuIcon(const std::u16string& path);
  void SetLink(const std::u16string& link);
  const std::u16string& GetLink() const { return sLink; }
  // A copy of entry n's sort key; empty when n is out of range.
  std::u16string GetSortKey(int n) const;
  void SetTags(int tag1, int tag2);
  int GetTag1() const { return iTag1; }
  int GetTag2() const { return iTag2; }
  void SetChecked(bool checked);
  bool IsChecked() const;
  bool HasRadioButton() const;
  // Flips the check box and redraws the item.
  void ToggleChecked();
  // The status line (the busy indicator's label): shown while the item is
  // visible and the code is 0 or above; a code above 0 is also the
  // indicator's progress in percent. A negative code hides the line. The
  // indicator is made when a line is first shown: most rows never show one.
  void SetStatusLine(const std::u16string& text, int code);
  std::u16string GetStatusText() const;
  int GetStatusCode() const;
  // The indicator's two gradients, its frame and its progress bar take the
  // colour; its backdrop takes it with the given alpha, its label the text
  // colour.
  void SetStatusColor(const RColorRGBA& colour, uint8_t backdropAlpha, const RColorRGBA& text);
  void SetTemporaryPath(const std::u16string& path) { sTemporaryPath = path; }
  const std::u16string& GetTemporaryPath() const { return sTemporaryPath; }
  void SetStatusFlags(uint32_t flags);
  uint32_t GetStatusFlags() const { return uStatusFlags; }
  void UpdateStatusIcons();
  size_t GetStatusIconCount() const { return statusIcons.size(); }
  void SetOwnerColored(bool on) { bOwnerColored = on; }
  bool IsOwnerColored() const { return bOwnerColored; }
  // The list pushes its text heights in (0 = automatic); true when one
  // changed (the layout re-runs then).
  bool SetTextHeightOverrides(float title, float info);
  float GetTitleHeightOverride() const { return fTitleTextHeight; }
  float GetInfoHeightOverride() const { return fInfoTextHeight; }

  // ---- Show options (the list pushes its own into every item) ----
  void SetShowCheckBox(bool on);
  void SetShowCheckBoxesOnTop(bool on);
  void SetShowImage(bool on);
  void SetShowTitle(bool on);
  void SetShowInfo(bool on);
  void SetShowSubMenu(bool on);

  // A row (max side / min side > 2) rather than a tile.
  bool IsWide() const;
  // sqrt(w^2 + h^2) >= 1000 x DPI X / 150 (the screen-size rule of the
  // content lists).
  static bool IsLargeScreenSize(float width, float height);

  // ---- Parts ----
  RGUIImageView* GetImageView() const { return pImageView; }
  RGUICheckBox* GetCheckControl() const { return pCheck; }
  RGUIEditTextMultiline* GetTitleControl() const { return pTitle; }
  RGUIEditTextMultiline* GetInfoControl() const { return pInfo; }
  RGUIButton* GetSubMenuButton() const { return pSubMenuButton; }
  // Null until a status line was first shown.
  RGUIBusy* GetBusy() const { return pBusy; }
  const RGUIShape* GetBackShape() const { return pBackShape.get(); }
  RInput* GetReceiver() const { return pReceiver; }
  int GetClickCommand() const { return iClickCommand; }

  // ---- Added operations ----
  // The title child has text.
  virtual bool HasTitle() const;
  // At least one info entry has a non-empty text.
  virtual bool HasInfoText() const;

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  RXMLTag* SaveXml() override;
  bool LoadXml(RXMLTag* tag) override;
  void Draw(RRectF& rect, float scale) override;
  void ExportSvg(RRectF& rect, float scale, RXMLTag* tag) override;
  void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                 RPdfPage* page) override;
  void Update() override;
  bool Tick() override;
  // A tile's tick only lays it out and follows a press: idle without those.
  bool IsTickIdle() const override { return IsBaseTickIdle(); }
  // Updates and ticks of all items since the process started (a list's
  // frame cost, counted rather than timed).
  static uint64_t GetUpdateCount();
  static uint64_t GetTickCount();
  bool OnPress(const RRectF& rect, float scale, float x, float y) override;
  bool OnClick(const RRectF& rect, float scale, float x, float y) override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  void SetBackgroundColor(const RColorRGBA& colour) override;
  RColorRGBA GetBackgroundColor() const override;
  void SetFade(bool fade) override;

  // ---- Fields ----
  bool bOwnerColored = false;
  bool bShowCheckBox = false;
  bool bShowCheckBoxesOnTop = false;
  bool bShowImage = false;
  bool bShowTitle = false;
  bool bShowInfo = false;
  bool bShowSubMenu = false;
  float fLastWidth = 0;
  float fLastHeight = 0;
  RColorRGBA cDefaultInfoColor{0, 0, 0, 255};
  float fTitleTextHeight = 0;
  float fInfoTextHeight = 0;
  std::vector<RDetailItem> vInfoTexts;
  std::vector<RGUIMenuItem> vSubMenuItems;
  std::u16string sLink;
  std::unique_ptr<RGUIShape> pBackShape;
  RColorRGBA cBackgroundColor{0, 0, 0, 255};

 protected:
  // Deletes the children SetContent made.
  void DropChildren();
  // Whether the item sits in a detail list's block container.
  bool InBlockLayout() const;
  // The container's background colour (none when there is no container).
  RColorRGBA ContainerBackground() const;
  // The layout's steps: colours for a row or a tile, then the parts.
  void LayoutColors(bool wide);
  void LayoutParts();
  // Makes the status indicator with the kept line and colours.
  void MakeBusy();
  void ApplyStatusColor();
  void PlaceBusy();
  // The parts in drawing order to the screen, SVG or PDF.
  template <typename Out>
  void OutputParts(RRectF& rect, const Out& out);
  // The hidden info names an existing file or folder.
  bool HiddenInfoNamesPath(bool* isFolder) const;
  // Whether the temporary path may be removed (inside the data folder's
  // ".TEMP").
  static bool IsRemovableTemporaryPath(const std::u16string& path);

  RGUIImageView* pImageView = nullptr;
  RGUICheckBox* pCheck = nullptr;
  RGUIEditTextMultiline* pTitle = nullptr;
  RGUIEditTextMultiline* pInfo = nullptr;
  RGUIButton* pSubMenuButton = nullptr;
  RGUIBusy* pBusy = nullptr;
  // The status line and its colours, kept for the indicator made later.
  std::u16string sStatusText;
  int iStatusCode = -1;
  bool bStatusColoured = false;
  RColorRGBA cStatusColour;
  uint8_t uStatusBackdropAlpha = 0;
  RColorRGBA cStatusTextColour;
  RInput* pReceiver = nullptr;
  int32_t iClickCommand = 0;
  int32_t iTag1 = 0;
  int32_t iTag2 = 0;
  std::u16string sTemporaryPath;
  uint32_t uStatusFlags = 0;
  std::map<int, std::unique_ptr<RSprite>> statusIcons;
  // The title as given (the shown text may be a file name).
  std::u16string sTitleText;
  bool bUseRadioButton = false;
  bool bTitleIsFileName = false;
  // The file of a released picture (empty while it is resident).
  std::u16string sReleasedImage;
  uint64_t uLastDrawPass = 0;
};
