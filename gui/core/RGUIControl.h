#pragma once
// RGUIControl: the base of every widget. A control is a rectangle in its
// parent's frame (DPI-scaled pixels, rectangles ordered top, left, bottom,
// right) with four animation targets that it approaches at every update, a
// tree of owned children, the state flags that input and drawing use, a
// command receiver, and an optional drop shadow and nine-piece frame.
// Controls are created with new, owned by their parent and destroyed only
// through the deferred deletion of RGUIRegistry.h (DeleteLater, then the
// next frame's deletion step) or their parent's destructor. Everything here
// runs on the main thread; the registries it touches are guarded by the
// application lock "RInput::mtx". Failures are return values (false, -1,
// null); nothing throws.
//
// Sources by concern:
//   RGUIControl.cpp            construction, destruction, tree operations
//   RGUIControlState.cpp       activation, visibility, CopyFrom, shadow and
//                              frame, small state setters
//   RGUIRegistry.cpp           registries, deletion step, top layer,
//                              broadcasts, start-up and shut-down clears
//   RGUIControlGeometry.cpp    position, size, animation, Update, screen
//                              rectangles, bounds, trial layout
//   RGUIControlProperties.cpp  the property operations' base behaviour
//   RGUIControlPredicates.cpp  the control type predicates
//   RGUIControlInput.cpp       input dispatch, gestures, Tick
//   RGUIControlXml.cpp         SaveXml, LoadXml, CreateFromXml
//   RGUIControlClone.cpp       Clone
//   RGUIControlHitTest.cpp     point and overlap searches, ScrollIntoView
//   RGUIControlRender.cpp      RenderToBitmap
//   RGUISlideInDock.cpp        the slide-in dock
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/RColorRGBA.h"
#include "gui/core/RChildList.h"
#include "gui/core/RControlSet.h"
#include "gui/core/RInput.h"
#include "gui/core/RInternedName.h"
#include "gui/core/RSharedMargins.h"
#include "render/RFont.h"
#include "render/RSprite.h"
#include "render/RSpriteTextFormat.h"

class RXMLTag;
class RXMLOut;
// The font face type is nested in RFont.
using RFontTTF = RFont::RFontTTF;
class RTextLayoutBase;
class RTextChangeInfo;
class RSpritePathAdvance;
class RSprite9PcComposite;
class RScrollPositionBar;
class RGUIControl;
struct RPdfImageCache;
namespace RImg {
class RBitmap;
}

// The value of an animation target that is not set; a value within 1e-6 of
// it counts as unset.
constexpr float kNoTarget = 1e8f;
inline bool IsTargetSet(float value) {
  const float d = value - kNoTarget;
  return d > 1e-6f || d < -1e-6f;
}

// x within [left, right] and y within [top, bottom], edges included. Inline:
// a press asks it of every control it passes.
inline bool RectContainsPoint(const RRectF& rect, const RPointF& point) {
  return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top &&
         point.y <= rect.bottom;
}
// Any of the four values is not 0.
inline bool RectIsNonZero(const RRectF& rect) {
  return rect.top != 0 || rect.left != 0 || rect.bottom != 0 || rect.right != 0;
}
// The common part of two rectangles; empty (zero height or width) at the
// nearer edges when they do not meet.
RRectF IntersectRects(const RRectF& a, const RRectF& b);

// The optional drop shadow: an anti-aliased shadow path sized to the owner.
struct RGUIDropShadow {
  explicit RGUIDropShadow(RGUIControl* owner);
  ~RGUIDropShadow();
  RGUIControl* owner = nullptr;
  std::unique_ptr<RSpritePathAdvance> sprite;
  bool bOn = false;
};

// The optional nine-piece frame around a control.
class RGUIControlFrame {
 public:
  explicit RGUIControlFrame(RGUIControl* owner);
  virtual ~RGUIControlFrame();
  RGUIControl* owner = nullptr;
  std::unique_ptr<RSprite9PcComposite> sprite;
  float fOffsetX = 0;
  float fOffsetY = 0;
  float fMargin = 0;
};

// The press of the last left-button gesture on a control: its start (for
// the long press), its time and place (for the double click) and how many
// touches were down.
struct RGUIPressState {
  int64_t tLongPressStart = 0;
  int64_t tLastPress = 0;
  RPointF ptPress;
  int32_t iPressTouchCount = 0;
};

// What most controls never use, kept beside the control and made on the
// first write that stores something other than the default; a control
// without it answers the defaults.
struct RGUIControlExtras {
  RGUIPressState press;
  RRectF rRegisterClickMargins;
  std::u16string sHiddenInfo;
  std::set<RGUIControl*> attachedControls;
  // A control that ticks on request: its children that asked for a tick
  // and those that asked while a pass runs (RGUIControl::RequestTick).
  RControlSet tickRequests;
  std::vector<RGUIControl*> tickRequestsDuringPass;
  // The animation: the four targets (kNoTarget while not animating), its
  // fixed speed (0: adaptive steps) and a delayed start (frame time).
  int64_t tAnimationStart = 0;
  float iTargetX = kNoTarget;
  float iTargetY = kNoTarget;
  float iTargetWidth = kNoTarget;
  float iTargetHeight = kNoTarget;
  float fAnimationSpeed = 0;
  // The children an update or a draw reaches (-1, -1: all).
  int32_t iVisibleFirst = -1;
  int32_t iVisibleLast = -1;
  bool bTickPassRunning = false;
  // Margins the shared table had no room for (RSharedMargins).
  RRectF rControlMargins;
  // The screen rectangle from the current geometry, as last computed.
  RRectF rScreenRect;

  // Everything holds its default: the record may go.
  bool IsDefault() const;
};

class RGUIControl : public RInput, public RUpdatable {
 public:
  RGUIControl(int ctControlType, bool bUseDPI);
  // Leaves the registries, clears the global pointers that name it and
  // destroys its live children (pending ones wait for the deletion step).
  ~RGUIControl() override;

  // ---------------------------------------------------------------------
  // Virtual operations of the base (the RInput typed queries come first).

  // Offers an input record: children first, then the control's gestures.
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  // Copies the properties all controls share (not type, parent, children).
  virtual void CopyFrom(const RGUIControl* other);
  // Called before the control is queued for deletion.
  virtual void OnDeleteLater() {}
  // A new element owned by the caller.
  virtual RXMLTag* SaveXml();
  virtual bool LoadXml(RXMLTag* tag);
  // Writes the control's element into `out`: by default SaveXml's tag. A
  // class whose elements a document holds by the thousand writes them
  // directly, with the same bytes, and only for its own class (a subclass
  // that changes SaveXml is written through its tag).
  virtual void WriteXml(RXMLOut& out);
  // What every control's element holds (name and attributes), for the
  // classes' own SaveXml and WriteXml: begins the element, leaves it open.
  void BeginControlXml(RXMLOut& out);
  // With bRecurse also on the direct children (not further down).
  virtual void SetCommandReceiver(RInput* receiver, bool bRecurse);
  // Drawing and export move the rectangle to the control and restore it.
  virtual void Draw(RRectF& rect, float scale) = 0;
  virtual void ExportSvg(RRectF& rect, float scale, RXMLTag* tag);
  virtual void ExportPdf(RRectF& rect, float scale, RPdfImageCache* pdfDocument, RPdfDoc* doc,
                         RPdfPage* page);
  virtual void Update();
  virtual void Invalidate();
  virtual void InvalidateAll(bool bRecurse);
  virtual void SpareHook(int value);
  virtual void OnLayoutInvalidated() {}
  // A child joined or left, or its rectangle, targets, visibility,
  // relationship or attached controls may have changed (null: any child
  // may have). The child may be in its destructor: only its address and
  // plain fields may be read. By default a control whose attached control
  // changed tells its own parent, its bounds with attached controls having
  // changed too; a panel keeps its culling index and content bounds by it.
  virtual void OnChildGeometryChanged(RGUIControl* child);
  // Tells the parent, when it still exists, that this control changed as
  // OnChildGeometryChanged describes. Invalidate and the tree operations
  // do it; code that writes a position directly calls it.
  void TellParentGeometryChanged();
  // A child that only moved, its size, visibility and life unchanged, and
  // that may be read now (the relayout that placed it holds it). By
  // default as OnChildGeometryChanged; a panel brings the child's culling
  // entry up to date at once, while the child is in cache.
  virtual void OnChildMoved(RGUIControl* child);
  // Tells the parent, when it still exists, that this control only moved.
  void TellParentMoved();
  // A panel that drew the control in its last frame on screen leaves it
  // out now (scrolled or culled away, or the panel itself left the view):
  // what only drawing needs may go, to be made again when next drawn. The
  // base passes it to its children.
  virtual void OnLeftView();
  virtual void SetCurrentResource(const std::u16string& name);
  virtual bool OnActivated(bool bInvalidate);
  virtual bool OnDeactivated(bool bInvalidate);
  virtual void OnEnabledChanged() {}
  // Gesture hooks: true when handled.
  virtual bool OnPress(const RRectF& rect, float scale, float x, float y);
  virtual bool OnClick(const RRectF& rect, float scale, float x, float y);
  virtual bool OnRightPress(const RRectF& rect, float scale, float x, float y);
  virtual bool OnRightClick(const RRectF& rect, float scale, float x, float y);
  virtual bool OnDrag(const RRectF& rect, float scale, float x, float y);
  virtual bool OnLongPress(const RRectF& rect, float scale, float x, float y);
  virtual bool OnDoubleClick(const RRectF& rect, float scale, float x, float y);
  virtual void OnLanguageChanged() {}
  // Passes the call to every child (ApplySkinToChildren).
  virtual void ApplySkin();
  virtual void SetReadOnly(bool readOnly);
  virtual bool WantsDoubleTapOnRelease() const;
  virtual bool IsScrollable() const;
  virtual RGUIControl* GetHorizontalScrollBar() const;
  virtual RGUIControl* GetVerticalScrollBar() const;
  virtual void ScrollIntoView();
  virtual bool IsScrollContainer() const;
  virtual bool SetActivated(bool bActivate, RGUIControl* keep, bool bNotify, bool bInvalidate);
  virtual bool CanActivateOutsideModal() const;
  virtual void BeginScrollDrag(float x, float y);

  // State.
  virtual void SetHighlighted(bool on);
  virtual void SetHighlightOff(bool off);
  virtual void SetEnabled(bool enable, bool recurse);
  virtual void SetDisabled(bool disable, bool recurse);
  virtual void SetVisible(bool bShow);
  virtual void SetHidden(bool hide);
  virtual bool IsShown() const;
  virtual void SetToggleStyle(int style);

  // Size and margins.
  virtual void FitToContent() {}
  virtual void SetSize(float w, float h);
  virtual void SetWidth(float w);
  virtual void SetHeight(float h);
  virtual void SetMarginsAll(float v);
  virtual void SetMargins(float top, float left, float bottom, float right);
  virtual void SetMarginsRect(const RRectF& margins);
  virtual const RRectF* GetMargins();

  // Icon and state-image operations; their meaning comes with the buttons.
  virtual void SetIcon(std::u16string path);
  virtual void SetIconWithPosition(std::u16string path, int position);
  virtual void SetIconFlip(bool flipH, bool flipV);
  virtual void SetIconRotation(int degrees);
  virtual std::u16string GetIconName() const;
  virtual std::u16string GetIconPath() const;
  virtual int GetIconPosition() const;
  virtual void SpareIconHook() {}
  virtual void SetStateIconImage(RImg::RBitmap* image, int position);
  virtual void SetStateIconWithOffset(std::u16string path, int position, float offsetX,
                                      float offsetY, const RColorRGBA& colour);
  virtual void SetStateIconWithOffset(std::u16string path, int position, float offsetX,
                                      float offsetY);
  virtual void SetStateIconWithPosition(std::u16string path, int position,
                                        const RColorRGBA& colour);
  virtual void SetStateIconWithPosition(std::u16string path, int position);
  virtual void SetStateIcon(std::u16string path, const RColorRGBA& colour);
  virtual void SetStateIcon(std::u16string path);
  virtual void SetStateIconColor(const RColorRGBA& colour);
  virtual std::u16string GetStateIconName() const;
  virtual std::u16string GetStateIconPath() const;

  // Text. Setters the control does not own go to every child; getters come
  // from the first child or a fixed default.
  virtual bool SetText(const char16_t* text);
  virtual const char16_t* GetText() const;
  virtual int GetTextLength() const;
  virtual bool HasText() const;
  virtual bool HasRtlText() const;
  virtual bool UsesCjkFont() const;
  virtual bool UsesShapedFont() const;
  virtual float GetItemTopAt(float x, float y);
  virtual void SetTextHeight(float height);
  virtual float GetTextHeightAt(int pos) const;
  virtual float GetTextHeight() const;
  virtual float GetTextWidth(int index);
  virtual void SetTextColorRange(const RColorRGBA& colour, int start, int count);
  virtual void SetTextColor(const RColorRGBA& colour);
  virtual RColorRGBA GetTextColorAt(int pos) const;
  virtual RColorRGBA GetTextColor() const;
  virtual void SetSelectionColorRange(const RColorRGBA& colour, int start, int count);
  virtual void SetSelectionColor(const RColorRGBA& colour);
  virtual RColorRGBA GetSelectionColorAt(int pos) const;
  virtual RColorRGBA GetSelectionColor() const;
  virtual void SetAlignment(int alignment);
  virtual int GetAlignment() const;
  virtual int FindText(const std::u16string& text, int from, bool caseSensitive, bool forward);
  virtual void ScrollToTextRange(int start, int length);
  virtual void ClearTextHighlights();
  virtual void AddTextHighlight(int start, int length, bool flag, const RColorRGBA* colour);
  virtual void SetFontStyleInfo(const RFont::RFontStyleInfo& style);
  virtual RFont::RFontStyleInfo GetFontStyleInfo() const;
  // A new record owned by the caller.
  virtual RTextChangeInfo* GetTextChangeInfo();
  virtual void ApplyFormatChange(const RTextChangeInfo& info, bool withText, uint64_t flags);
  virtual void SetFontRange(const char16_t* name, int start, int count);
  virtual void SetFont(const char16_t* name);
  virtual const char16_t* GetFontNameAt(int pos) const;
  virtual const char16_t* GetFontName() const;
  virtual RFontTTF* GetFont() const;
  virtual void SetBoldRange(bool value, int start, int count);
  virtual void SetItalicRange(bool value, int start, int count);
  virtual void SetUnderlineRange(bool value, int start, int count);
  virtual void SetStrikeOutRange(bool value, int start, int count);
  virtual void SetBold(bool value);
  virtual void SetItalic(bool value);
  virtual void SetUnderline(bool value);
  virtual void SetStrikeOut(bool value);
  virtual bool GetBoldAt(int pos) const;
  virtual bool GetItalicAt(int pos) const;
  virtual bool GetUnderlineAt(int pos) const;
  virtual bool GetStrikeOutAt(int pos) const;
  virtual bool GetBold() const;
  virtual bool GetItalic() const;
  virtual bool GetUnderline() const;
  virtual bool GetStrikeOut() const;
  virtual RSpriteTextFormat GetTextFormat() const;
  virtual RTextLayoutBase* GetTextLayout() const;
  virtual void SetSignificance(int significance);
  virtual int GetSignificance() const;
  // Four queries whose meaning the text classes give (false here).
  virtual bool GetTextQuery1() const;
  virtual bool GetTextQuery2() const;
  virtual bool GetTextQuery3() const;
  virtual bool GetTextQuery4() const;
  // The user-change mask; an int argument widens with its sign.
  virtual void ClearUserChanges() {}
  virtual bool HasUserChange(int bits) const;
  virtual void AddUserChanges(int bits);
  virtual void RemoveUserChanges(int bits);
  virtual uint64_t GetUserChanges() const;
  virtual void SetUserChanges(uint64_t bits);
  virtual void OrUserChanges(uint64_t bits);

  // Type predicates: tests of ctControlType.
  virtual bool IsCustom() const;
  virtual bool IsView() const;
  virtual bool IsStaticText() const;
  virtual bool IsDynamicText() const;
  virtual bool IsAnyStaticText() const;
  virtual bool IsTextWithIcon() const;
  virtual bool IsButton() const;
  virtual bool IsCheckBox() const;
  virtual bool IsRadioButton() const;
  virtual bool IsPanel() const;
  virtual bool IsPanelOrToolBar() const;
  virtual bool IsPullDown() const;
  virtual bool IsScrollBarH() const;
  virtual bool IsScrollBarV() const;
  virtual bool IsScrollBar() const;
  virtual bool IsEditText() const;
  virtual bool IsEditTextSelector() const;
  virtual bool IsImageView() const;
  virtual bool IsImageViewer() const;
  virtual bool IsImageCropper() const;
  virtual bool IsListView() const;
  virtual bool IsGridView() const;
  virtual bool IsLogBox() const;
  virtual bool IsLogBoxSlideIn() const;
  virtual bool IsContextMenu() const;
  virtual bool IsToolBar() const;
  virtual bool IsTitleToolBar() const;
  virtual bool IsNavigationToolBar() const;
  virtual bool IsCornerToolBar() const;
  virtual bool IsDetailList() const;
  virtual bool IsDetailListItem() const;
  virtual bool IsDetailListWithBar() const;
  virtual bool IsSlider() const;
  virtual bool IsSliderH() const;
  virtual bool IsSliderV() const;
  virtual bool IsDocumentEditor() const;
  virtual bool IsVevoMapEditor() const;
  virtual bool IsVevoMapNode() const;
  virtual bool IsVevoMapNodeChild() const;
  virtual bool IsResizer() const;
  virtual bool IsColorPicker() const;
  virtual bool IsAudioPlayer() const;
  virtual bool IsAudioRecorder() const;
  virtual bool IsActionBar() const;
  virtual bool IsVolumeControl() const;
  virtual bool IsProcessDialog() const;
  virtual bool IsProcessSlideIn() const;
  virtual bool IsFileBrowser() const;
  virtual bool IsSimpleFolderSelection() const;
  virtual bool IsInputDialog() const;
  virtual bool IsVevoMapConnection() const;
  virtual bool IsHyperLink() const;
  virtual bool IsListEditor() const;
  virtual bool IsEditTextMultiline() const;
  virtual bool IsEditTextCursor() const;
  virtual bool IsItemSelectDialog() const;
  virtual bool IsPageSelectDialog() const;
  virtual bool IsPagePreview() const;
  virtual bool IsPageGridPreview() const;
  virtual bool IsLoadingScreen() const;
  virtual bool IsFontFormatting() const;
  virtual bool IsType48() const;
  virtual bool IsType50() const;
  virtual bool IsPaletteButton() const;
  virtual bool IsPaletteSelectionDialog() const;
  virtual bool IsLayoutDirectionDialog() const;
  virtual bool IsContentButton() const;
  virtual bool IsTreeView() const;
  virtual bool IsInfoDisplay() const;
  virtual bool IsColorPresetButton() const;
  virtual bool IsButtonSliderCombo() const;
  virtual bool IsButtonToolBarCombo() const;
  virtual bool IsFeedbackDlg() const;
  virtual bool IsRichTextEditor() const;
  virtual bool IsSearchBar() const;
  virtual bool IsAlarm() const;
  virtual bool IsCalendarEvent() const;
  virtual bool IsWindowFrame() const;
  virtual bool IsLanguageSelection() const;
  virtual bool IsAppView() const;
  virtual bool IsType154() const;
  virtual bool IsType155() const;
  virtual bool IsTextMultilineContent() const;
  virtual bool IsTextMultilinePanel() const;
  virtual bool IsBusyIndicator() const;
  virtual bool IsAppBar() const;
  virtual bool IsTabBar() const;
  virtual bool IsFileList() const;
  virtual bool IsLocalFileList() const;
  virtual bool IsCloudFileList() const;
  virtual bool IsSwitch() const;
  virtual bool IsSwitchWithText() const;
  virtual bool IsBusyScreen() const;
  virtual bool IsCloudFileConflictDlg() const;
  virtual bool IsAlert() const;
  virtual bool IsVevoMapWizard() const;
  virtual bool IsPageFlipper() const;
  virtual bool IsExportItem() const;
  virtual bool IsExportMenu() const;
  virtual bool IsSpreadSheet() const;
  virtual bool IsTemplatePreview() const;
  virtual bool IsTemplateManager() const;

  // Colour and alpha (0 to 255).
  virtual void SetAlpha(int alpha);
  virtual uint8_t GetAlpha() const;
  virtual void SetColor(const RColorRGBA& colour);
  virtual RColorRGBA GetColor() const;
  virtual void SetBackgroundAlpha(int alpha);
  virtual uint8_t GetBackgroundAlpha() const;
  // An alpha query the panels answer with their background's alpha.
  virtual uint8_t GetShapeAlpha() const;
  virtual void SetBackgroundColor(const RColorRGBA& colour);
  virtual RColorRGBA GetBackgroundColor() const;
  // Stores the colour without changing sprites.
  virtual void StoreBackgroundColor(const RColorRGBA& colour);
  virtual RColorRGBA GetStoredBackgroundColor() const;
  virtual bool GetColorQuery() const;
  virtual void SetIconAlpha(int alpha);
  virtual uint8_t GetIconAlpha() const;
  virtual void SetIconColor(const RColorRGBA& colour);
  virtual RColorRGBA GetIconColor() const;

  // Fading and alignment.
  virtual void SetFade(bool fade);
  virtual bool GetFade() const;
  virtual void SetContentAlignH(int align);
  virtual void SetContentAlignV(int align);
  virtual float GetContentWidth() const;

  // Slide-ins and geometric searches.
  virtual void HideSlideIn();
  // The deepest matching control under the point inside the top-most child.
  virtual RGUIControl* FindControlAt(const RRectF& parentFrame, float scale, const RPointF& point,
                                     const RGUIControl* exclude, int type, int depth,
                                     int remainingDepth,
                                     const std::vector<int>* relationshipFilter);
  // The control that overlaps the rectangle most; the area goes to bestArea.
  virtual RGUIControl* FindControlAtAbsolute(const RRectF& target, const RGUIControl* exclude,
                                             int type, int depth, int remainingDepth,
                                             float* bestArea,
                                             const std::vector<int>* relationshipFilter);
  virtual std::set<RGUIControl*> CollectControlsAt(const RRectF& target,
                                                   const RGUIControl* exclude, int type,
                                                   int depth, int remainingDepth,
                                                   const std::vector<int>* relationshipFilter);

  // The per-frame update of RUpdatable: layout when needed, long presses.
  bool Tick() override;
  // A control whose tick would change something calls RequestTick when it
  // gets there (Invalidate, a press, a shown control and the like do it
  // themselves). Its parent then knows that a child may have tick work, and
  // TickChildren passes over the children only while one may: a pass after
  // which every child it ticked answers IsTickIdle, and no child asked
  // since, leaves the next frames' passes out until one asks (a skipped
  // pass would have ticked only idle children, which changes nothing). A
  // parent whose own idleness follows its children's asks its parent in
  // turn.
  // Ticking on request: a control that holds many children (a map's
  // canvas) ticks only those with something to do. The nearest owner that
  // ticks on request, up to kTickRequestDepth levels up, ticks the branch's
  // top child from the next frame on, in the order a full pass would,
  // until that child answers IsTickIdle.
  static constexpr int kTickRequestDepth = 4;
  void SetTicksOnRequest(bool on);
  bool TicksOnRequest() const { return bTicksOnRequest; }
  void RequestTick();
  // True only when a Tick now would change nothing. The base answers for
  // its own tick; a class that overrides Tick answers for its override (it
  // cannot tell: false), and one that proves it idle makes sure a subclass
  // with a tick of its own is not taken for idle.
  virtual bool IsTickIdle() const { return IsBaseTickIdle(); }
  // Whether IsTickIdle reads the children's state: a child's request then
  // reaches this control's parent as well.
  virtual bool TickIdleFollowsChildren() const { return false; }
  // The base tick's part: no layout due on a shown control, not pressed.
  bool IsBaseTickIdle() const { return !(bNeedsLayout && bVisible) && !bPressed; }
  // Whether a child may have tick work since the last pass over them.
  bool ChildMayHaveTickWork() const { return bChildTickWork; }
  // Tests compare the passes with and without leaving out idle ones.
  static void SetIdleChildPassesSkipped(bool skip);
  // The children waiting for a tick on request; an entry may name a
  // control that is gone since (check IsControlAlive before reading it).
  const RControlSet& GetTickRequests() const { return Extras().tickRequests; }

  // Scroll-container values; the panels answer them.
  virtual float GetZoomValue() const { return 1.0f; }
  virtual float GetContentOffsetX() const { return 0.0f; }
  virtual float GetContentOffsetY() const { return 0.0f; }
  virtual bool GetAllowHorizontalScroll() const { return false; }
  virtual bool GetAllowVerticalScroll() const { return false; }
  virtual bool IsZoomEnabled() const { return false; }
  // A scroll bar answers its position interface (ScrollIntoView moves it).
  virtual RScrollPositionBar* GetScrollPositionBar() { return nullptr; }

  // ---------------------------------------------------------------------
  // Tree.

  // The child's index: the existing one when it already is a child, -1 for
  // null, the control itself or one of its ancestors.
  int AddChild(RGUIControl* child, int index = -1, bool bDetachFirst = false);
  bool RemoveChild(RGUIControl* child, bool bDetachFirst = false);
  // A branch in one pass: each child has the effects of AddChild (at the
  // next place, in the given order) or RemoveChild, without the per-child
  // renumbering of the later children. Entries AddChild or RemoveChild
  // would refuse are skipped; the answer is how many went in or out.
  int InsertChildren(int index, const std::vector<RGUIControl*>& children);
  int RemoveChildren(const std::vector<RGUIControl*>& children);
  // Queues a direct child for deletion; it stays listed until the step.
  bool DeleteChild(RGUIControl* child);
  bool DeleteChildAt(int index);
  void RemoveAllChildren();
  bool MoveChild(RGUIControl* child, int newIndex);
  void SwapChildren(int a, int b);
  bool BringChildToFront(RGUIControl* child);
  // Null when the index is out of range.
  RGUIControl* GetChild(int index) const;
  int GetChildCount() const { return childList.Size(); }
  // -1 when the control is not a child.
  int GetChildIndex(const RGUIControl* child) const;
  RGUIControl* GetLastChild() const;
  bool HasChild(const RGUIControl* child) const;
  int GetIndex() const;
  RGUIControl* GetParent() const { return parent; }
  void ApplyParentRelationship(int value);
  void RemoveFromParentAttached();
  bool HasShownChild() const;
  bool HasAnimatingChildren(bool bDeep) const;
  RGUIControl* GetMainTextChild() const;
  RGUIControl* FindDocumentEditor() const;
  std::u16string GetDocumentCacheFolder() const;

  // State and decorations.
  void SetToggled(bool toggled);
  void SetPressed(bool pressed);
  void CancelPress();
  void ResetDoubleClick();
  void SetActivationEnabled(bool enabled) { bActivationEnabled = enabled; }
  void SetActivationDisabled(bool disabled) { bActivationEnabled = !disabled; }
  void SetHiddenInfo(const std::u16string& text);
  const std::u16string& GetHiddenInfo() const { return Extras().sHiddenInfo; }
  // Grows the rectangle in which a left press counts (top, left, bottom,
  // right); all zero grows nothing.
  void SetRegisterClickMargins(const RRectF& margins);
  const RRectF& GetRegisterClickMargins() const { return Extras().rRegisterClickMargins; }
  // Controls attached to this one (children with parent relationship 1):
  // they move with it and are searched and drawn beside it.
  const std::set<RGUIControl*>& GetAttachedControls() const {
    return Extras().attachedControls;
  }
  const RGUIPressState& GetPressState() const { return Extras().press; }
  // Whether the control has made its record of rarely used state.
  bool HasControlExtras() const { return pExtras != nullptr; }
  RGUIPressState& MutablePressState() { return MutableExtras().press; }
  // Forgets the press times and touch count (not the place).
  void ClearPressTimes() {
    if (!pExtras) return;
    pExtras->press.tLongPressStart = 0;
    pExtras->press.tLastPress = 0;
    pExtras->press.iPressTouchCount = 0;
  }
  void AddDropShadow();
  // The drop-shadow outline at the control's rectangle, when it exists and
  // is on; on screen only while the control is shown, in SVG and PDF while
  // its visible flag is set.
  void DrawDropShadow(const RRectF& rect, float scale);
  void ExportDropShadowSvg(const RRectF& rect, float scale, RXMLTag* tag);
  void ExportDropShadowPdf(const RRectF& rect, float scale, RPdfImageCache* pdfDocument,
                           RPdfDoc* doc, RPdfPage* page);
  void SetControlFrame(float offsetX, float offsetY, float margin, float pieceSize, uint8_t alpha,
                       const RColorRGBA& colour, const std::u16string& imageName);
  void InvalidateWithParents();
  void ApplySkinToChildren();
  void SetChildIconColor(int index, const RColorRGBA& colour);
  // Every live button child takes the diffuse colour (its back shape also
  // the frame colour and a shadow colour derived from it).
  void SetChildButtonColors(const RColorRGBA& diffuse, const RColorRGBA& frame);
  // False when the parent is not activated.
  bool UpdateTextEditAnchor();

  // Deferred deletion and the top layer.
  void DeleteLater();
  // DeleteLater, unless a posted message sent by the control or one of its
  // descendants still waits: a closing pop-up stays alive until the
  // answers it posted were delivered, since a post whose sender died is
  // dropped. False when it waited; the caller asks again at a later frame.
  bool DeleteLaterWhenDelivered();
  void QueueRemoveFromTopLayer(bool bRecursive);

  // Off-screen rendering (RGUIControlRender.cpp): the control and its
  // children drawn at scale into a new bitmap owned by the caller (RGBA,
  // registered, alpha 0 where nothing is drawn). Main thread with a GL
  // context only; null off it, below one pixel, beyond the renderbuffer
  // limit or when the pixels cannot be read or stored. Geometry, screen
  // state, fade and clip are restored.
  RImg::RBitmap* RenderToBitmap(float scale, const RColorRGBA& background,
                                const std::u16string& name, bool bUpload);

  // Geometry and animation.
  void SetPosition(float x, float y);
  void SetPosition(const RPointF& point) { SetPosition(point.x, point.y); }
  void SetRelativeX(float x);
  void SetRelativeY(float y);
  void AnimateX(float x, float speed = 0);
  void AnimateY(float y, float speed = 0);
  void AnimateTo(const RPointF& point, float speed = 0);
  void AnimateToPosition(float x, float y, float speed = 0);
  void AnimateWidth(float w, float speed = 0);
  void AnimateHeight(float h, float speed = 0);
  void AnimateToSize(float w, float h, float speed = 0);
  float GetPreferredWidth() const;
  float GetPreferredHeight() const;
  float GetTargetX() const;
  float GetTargetY() const;
  RRectF GetRect();
  RRectF GetTargetRect() const;
  RPointF GetTopLeftWithAttached() const;
  RPointF GetTargetTopLeftWithAttached() const;
  RRectF GetBoundsWithAttached() const;
  RRectF GetChildrenBounds(float divisor, float marginX, float marginY) const;
  RRectF GetChildrenOwnBounds(float divisor, float marginX, float marginY) const;
  // The scale that fits the children's bounds (with the margins) into size;
  // 1 when there is nothing to fit.
  float GetFitScale(float size, float marginX, float marginY) const;
  RPointF GetChildrenExtent() const;
  RRectF GetScreenRect(bool bCompute, bool bOnlyIfEmpty);
  RRectF GetTargetScreenRect(bool bCompute, bool bOnlyIfEmpty);
  void UpdateTargetScreenRect();
  RPointF GetScreenPosition();
  float MeasureChildrenHeight(float width, float height);
  void RememberScreenSize();
  bool HasScreenSizeChanged() const;
  bool IsAppViewResizing() const;
  void UpdateAnimation();
  void UpdateDecorations();
  void UpdateRect();

  // Input helpers.
  bool DispatchInputToChildren(const RRectF& rect, float scale, const RInputEvent* event);
  void TickChildren();
  void CheckLongPress();
  bool RouteDoubleClick(const RRectF& rect, float scale, const RInputEvent* event);
  bool SimulateClick(const RPointF& point);
  bool InputHitsRect(const RRectF& rect, const RInputEvent* event) const;

  // XML.
  static RGUIControl* CreateFromXml(RXMLTag* tag, RGUIControl* parent, bool bUseDPI);
  // A deep copy through the control factory with DPI scaling on
  // (CloneControl of RGUIControlTypes.h); null when the number creates
  // nothing.
  static RGUIControl* Clone(const RGUIControl* control);

  // Searches.
  bool IsOutsideZoomPanel();

  // Slide-in dock.
  void ShowSlideInFromTop(float height, bool bOverlay, bool bUseCurrentScreenRect);
  void ShowSlideInFromBottom(float height, bool bOverlay, bool bUseCurrentScreenRect);
  void ShowSlideInFromRight(float width, bool bOverlay, bool bUseCurrentScreenRect);

  // ---------------------------------------------------------------------
  // Fields (the toolkit's classes read and set them under these names).

  // A child's tick reads the flags and little else: they come first, in
  // the record's first cache line beside the vtable pointer, so that a tick
  // over many children waits on one line a child; one bit each, since a
  // map holds its controls by the hundred thousand (take a flag's value,
  // not its address). The rest are grouped by size so that the record
  // carries no padding.
  std::atomic<bool> bReentryGuard{false};
  bool bPointerInside : 1 = false;
  bool bPressed : 1 = false;
  bool bToggled : 1 = false;
  bool bRightPressed : 1 = false;
  bool bHandleCaptured : 1 = false;
  bool bUseDPI : 1 = false;
  bool bNeedsLayout : 1 = true;
  bool bNeedsRebuild : 1 = true;
  bool bDragging : 1 = false;
  bool bActivationEnabled : 1 = false;
  bool bKeepMouseDownAfterLongPress : 1 = false;
  bool bLongPressEnabled : 1 = true;
  bool bDoubleTapPending : 1 = false;
  bool bActivated : 1 = false;
  bool bEnabled : 1 = true;
  bool bVisible : 1 = true;
  bool bHighlighted : 1 = false;
  bool bLoadedFromXml : 1 = false;
  bool bTicksOnRequest : 1 = false;
  // A child may have tick work (RequestTick): TickChildren passes over them.
  bool bChildTickWork : 1 = false;
  // The type numbers of the factory are below 100.
  int16_t ctControlType = 0;
  // How many child lists hold the control (one, unless it was added
  // elsewhere without leaving); see RChildList.h.
  int16_t iListCount = 0;
  RInput* commandReceiver = nullptr;
  RGUIControl* parent = nullptr;
  // The children in index order; each child keeps its own index. The
  // list's last bytes are padding that the next field takes.
  [[no_unique_address]] RChildList childList;
  // The place in the parent's child list (its block and offset there, not
  // the index); see RChildList.h.
  int32_t iIndexInParent = -1;
  // Skin names repeat over thousands of controls: one copy per process.
  RInternedName sCurrentResource;
  std::unique_ptr<RGUIDropShadow> dropShadow;
  std::unique_ptr<RGUIControlFrame> controlFrame;
  float fRecordedScreenWidth = 0;
  float fRecordedScreenHeight = 0;
  int32_t parentRelationship = 0;
  // Alignments (0 to 3) and the toggle style (0 to 2) take a byte each; a
  // stored value outside -128..127 reads as the default.
  int8_t contentAlignH = 0;
  int8_t contentAlignV = 1;
  int8_t toggleStyle = 0;
  // The margins: a slot of the shared table (0: none), or
  // RSharedMargins::kRecord when the rarely used record keeps them. The
  // byte fills what was padding before the sizes.
  uint8_t iMarginsSlot = 0;
  // The value for one of the byte fields above, the default out of range.
  static int8_t SmallValueOr(int value, int8_t fallback) {
    return value >= -128 && value <= 127 ? static_cast<int8_t>(value) : fallback;
  }
  float iWidth = 0;
  float iHeight = 0;
  float iRelativeX = 0;
  float iRelativeY = 0;
  RRectF rParentRect;
  float fScreenScale = 1.0f;
  RRectF rTargetScreenRect;

  // The animation targets as stored: kNoTarget while unset. A control
  // that never animated holds none (the rarely used record keeps them).
  float RawTargetX() const { return pExtras ? pExtras->iTargetX : kNoTarget; }
  float RawTargetY() const { return pExtras ? pExtras->iTargetY : kNoTarget; }
  float RawTargetWidth() const { return pExtras ? pExtras->iTargetWidth : kNoTarget; }
  float RawTargetHeight() const { return pExtras ? pExtras->iTargetHeight : kNoTarget; }
  void SetRawTargetX(float x) { SetExtra(&RGUIControlExtras::iTargetX, x); }
  void SetRawTargetY(float y) { SetExtra(&RGUIControlExtras::iTargetY, y); }
  void SetRawTargetWidth(float w) { SetExtra(&RGUIControlExtras::iTargetWidth, w); }
  void SetRawTargetHeight(float h) { SetExtra(&RGUIControlExtras::iTargetHeight, h); }
  // All four targets unset.
  void ClearTargets();
  // A delayed animation start (frame time; 0: none) and a fixed speed.
  int64_t GetAnimationStart() const { return pExtras ? pExtras->tAnimationStart : 0; }
  void SetAnimationStart(int64_t t) { SetExtra(&RGUIControlExtras::tAnimationStart, t); }
  float GetAnimationSpeed() const { return pExtras ? pExtras->fAnimationSpeed : 0.0f; }
  void SetAnimationSpeed(float speed) { SetExtra(&RGUIControlExtras::fAnimationSpeed, speed); }
  // The margins as stored, without a subclass's own setter.
  const RRectF& GetControlMargins() const {
    return iMarginsSlot == RSharedMargins::kRecord ? Extras().rControlMargins
                                                   : RSharedMargins::At(iMarginsSlot);
  }
  void SetControlMargins(const RRectF& margins);
  // The children that updates and draws reach; -1, -1 for all.
  int32_t GetVisibleFirst() const { return pExtras ? pExtras->iVisibleFirst : -1; }
  int32_t GetVisibleLast() const { return pExtras ? pExtras->iVisibleLast : -1; }
  void SetVisibleRange(int32_t first, int32_t last) {
    if (first == GetVisibleFirst() && last == GetVisibleLast()) return;
    SetExtra(&RGUIControlExtras::iVisibleFirst, first);
    SetExtra(&RGUIControlExtras::iVisibleLast, last);
    // The pass reaches other children now.
    NoteChildTickWork();
  }
  // A child may have tick work now (one added, or the pass reaching others).
  void NoteChildTickWork();

 protected:
  void ResetVisibleRange() { SetVisibleRange(-1, -1); }
  // The rarely used part: the shared defaults while it is absent. Inline:
  // a press reads it for every control it passes.
  const RGUIControlExtras& Extras() const { return pExtras ? *pExtras : DefaultExtras(); }
  static const RGUIControlExtras& DefaultExtras();
  RGUIControlExtras& MutableExtras() {
    if (!pExtras) MakeExtras();
    return *pExtras;
  }
  void MakeExtras();
  // Stores a value of the record, making the record only when the value
  // differs from what the control answers now.
  template <typename T>
  void SetExtra(T RGUIControlExtras::*field, const T& value) {
    if (!pExtras && Extras().*field == value) return;
    MutableExtras().*field = value;
  }
  // Gives the record back when everything in it is the default again (an
  // animation that ended).
  void ReleaseExtrasIfDefault();
  // The child's index; exists tells whether the control may be read.
  int FindChild(const RGUIControl* child, bool* exists) const;
  // The screen rectangle from the current geometry or from the targets.
  RRectF ComputeScreenRect(bool fromTargets, float* screenScale) const;
  // The control's own gesture handling (after the children).
  bool HandleOwnGestures(const RRectF& rect, float scale, const RInputEvent* event);
  // The overlap searches over the children placed in frame at scale: the
  // base passes its own target rectangle, a scroll container its content
  // space.
  RGUIControl* FindChildOverlapping(const RRectF& frame, float scale, const RRectF& target,
                                    const RGUIControl* exclude, int type, int depth,
                                    int remainingDepth, float* bestArea,
                                    const std::vector<int>* relationshipFilter);
  std::set<RGUIControl*> CollectChildrenOverlapping(const RRectF& frame, float scale,
                                                    const RRectF& target,
                                                    const RGUIControl* exclude, int type,
                                                    int depth, int remainingDepth,
                                                    const std::vector<int>* relationshipFilter);
 private:
  std::unique_ptr<RGUIControlExtras> pExtras;
  void TickRequestedChildren();
  void AddTickRequest(RGUIControl* child);
  // An added child of a panel that ticks on request: its first tick lays
  // it out, as a full pass over the children would.
  void RequestFirstLayout(RGUIControl* child);
};
