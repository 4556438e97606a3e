#pragma once
// RGUIColorPicker (control type 31): the program's one modal colour
// dialog. A caller adds colour targets (preview sprites the picker owns,
// each standing for one colour of the thing being styled), optionally
// option check boxes and a list of recent presets, and shows it. The user
// picks a hue on the ring and a shade on the square; the colour is what is
// on screen: in the frame that drew a moved marker the picker reads the one
// pixel under it (through the reader the program registers, since the
// screen lives above this folder) and the selected target takes it at once.
// OK posts the confirm id, Cancel, the close button and escape the cancel
// id, each with the picker as sender; the caller then reads FindValue and
// IsOptionChecked. Show's preset mode opens a compact popup of the presets
// at an anchor instead. OpenPaletteEditor turns it into the editor of one
// user palette of "UserColorSchemaList.xml".
//
// Callers create it with new and never delete it: once closed and hidden
// it deletes itself at a later draw, but only after the result it posted
// was delivered, so the receiver always gets the result and FindValue is
// valid while it handles it. The editors below this folder read the result
// through GetColor, which answers target 0's colour while there is one.
//
// A palette file that exists but does not load is never written over: it
// is set aside as "UserColorSchemaList.xml.bad" (logged, the user told
// once) before the first save.
//
// Main thread only. Failures are return values and action-bar messages;
// unknown indices are ignored.
//
// Sources: RGUIColorPicker.cpp (parts, targets, showing, commands, input,
// recent presets), RGUIColorPickerLayout.cpp (Update and the three
// layouts), RGUIColorPickerDraw.cpp (drawing, sampling, target colours,
// skin), RGUIColorPickerPalette.cpp (the palette editor and its file).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUICheckBox;
class RGUIColorPreset;
class RGUIEditTextSingleline;
class RGUIPanel;
class RGUITextWithIcon;
class RGUIToolBar;
class RXMLDocument;
class RXMLTag;

class RGUIColorPicker : public RGUIControl {
 public:
  static constexpr int32_t kType = 31;
  // The picker's own command ids.
  static constexpr int kHexChangedId = -99;
  static constexpr int kOkId = -101;
  static constexpr int kCancelId = -102;
  static constexpr int kTransparentId = -103;
  static constexpr int kCloseId = -104;
  static constexpr int kMoreColorsId = -105;
  static constexpr int kAddColorId = -106;
  static constexpr int kDeletePaletteId = -112;
  static constexpr int kDeleteConfirmedId = -113;
  static constexpr int kDeleteRefusedId = -114;
  static constexpr int kFirstOptionId = 1000;
  static constexpr int kFirstPresetId = 3000;
  static constexpr int kFirstDeleteId = 5000;
  static constexpr int kFirstMoveId = 7000;
  static constexpr int kMaxPaletteColors = 25;
  static constexpr int kMaxRecentPresets = 200;

  // The pixel of the current frame buffer at a screen point.
  using ScreenPixelReader = RColorRGBA (*)(float x, float y);
  // Filled at start-up by the program; null reads nothing (no sampling).
  static void SetScreenPixelReader(ScreenPixelReader reader);

  explicit RGUIColorPicker(bool bUseDPI);
  ~RGUIColorPicker() override;
  static RGUIControl* Create(bool bUseDPI);
  // Registers type 31 and opens the editors' pickers through this class.
  static void Install();

  // ---- Targets and options ----
  // The picker owns sprite. Position and size are relative to the preview
  // area, already scaled by the caller.
  void AddColorTarget(const std::u16string& icon, const std::u16string& text, RSprite* sprite,
                      float x, float y, float w, float h, const RColorRGBA& colour,
                      bool shown = true);
  void AddOptionCheckBox(const std::u16string& text, bool checked, float textHeight,
                         int targetIndex);
  bool IsOptionChecked(int index, bool fallback) const;
  // The picked colour of a target; (0, 0, 0, 0) for an index never added.
  RColorRGBA FindValue(int index) const;
  void ClearTargets();
  int GetTargetCount() const { return static_cast<int>(vTargets.size()); }
  RSprite* GetTargetSprite(int index) const;

  // ---- Opening and closing ----
  // presets: a list of "RGUIColorPreset" elements kept by the caller (the
  // recent list OK adds to), or null. Preset mode is honoured only with at
  // least one preset.
  void Show(int32_t confirmId, int32_t cancelId, RInput* receiver, const std::u16string& title,
            RXMLTag* presets, bool showTransparent, bool presetMode, const RRectF& anchor);
  // An empty name makes a new palette.
  void OpenPaletteEditor(int32_t confirmId, int32_t cancelId, RInput* receiver,
                         const std::u16string& paletteName);
  void Close();

  // ---- Colours of the targets (the first suitable target) ----
  RColorRGBA GetFillTargetColor() const;
  RColorRGBA GetFrameTargetColor() const;
  RColorRGBA GetTextTargetColor() const;
  void SetFillTargetColor(const RColorRGBA& colour);
  void SetFrameTargetColor(const RColorRGBA& colour);

  // ---- Operations behind the commands ----
  void RememberRecentPreset();
  void AddColorGroupToPalette();
  // False (message shown, edits kept) when the file could not be written.
  bool SaveUserPalettes();
  void DragPaletteItem(const RPointF& pointer, bool moving);
  void SetButtonTexts();

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void SetCurrentResource(const std::u16string& name) override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  bool IsScrollable() const override { return true; }
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  void SetAlpha(int alpha) override;
  uint8_t GetAlpha() const override { return uAlpha; }
  void SetColor(const RColorRGBA& colour) override;
  RColorRGBA GetColor() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Read access (callers and tests) ----
  int GetMode() const { return iMode; }
  bool IsOpen() const { return bOpen; }
  bool IsPresetMode() const { return bPresetMode; }
  RColorRGBA GetHueColor() const { return cHueColor; }
  RColorRGBA GetPickedColor() const { return cPickedColor; }
  std::u16string GetHexText() const;
  RGUIToolBar* GetTargetBar() const { return pTargetBar; }
  RGUIPanel* GetPresetPanel() const { return pPresetPanel; }
  RGUIPanel* GetOptionPanel() const { return pOptionPanel; }
  RGUIButton* GetOkButton() const { return pOkButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIButton* GetTransparentButton() const { return pTransparentButton; }
  RGUIButton* GetCloseButton() const { return pCloseButton; }
  RGUIButton* GetMoreColorsButton() const { return pMoreButton; }
  RGUIButton* GetAddColorButton() const { return pAddButton; }
  RGUIButton* GetDeletePaletteButton() const { return pDeleteButton; }
  RGUIEditTextSingleline* GetTitleField() const { return pTitleField; }
  RGUITextWithIcon* GetTitle() const { return pTitle; }
  RXMLDocument* GetPaletteDocument() const { return pPaletteDoc.get(); }
  RXMLTag* GetEditedPalette() const { return pEditedPalette; }
  RGUIColorPreset* GetPaletteItem(int index) const;
  int GetPaletteItemCount() const;
  // Screen rectangles of the ring and the square as last drawn or laid out.
  RRectF GetRingScreenRect() const;
  RRectF GetSquareScreenRect() const;
  RPointF GetSquareMarkerPoint() const { return ptSquareMarker; }
  RPointF GetHueMarkerCentre() const { return ptHueMarker; }
  float GetAutoScrollSpeed() const { return fAutoScrollSpeed; }

 protected:
  struct Target {
    RColorRGBA value;
    std::unique_ptr<RSprite> sprite;
    RPointF position;
    RPointF size;
  };

  void BuildParts();
  void ResetTexts();
  float SX(float v) const;
  float SY(float v) const;
  RRectF OwnRect(const RRectF& rect, float scale) const;

  // Input steps.
  void MoveHueMarker(const RRectF& ring, const RPointF& point);
  void MoveSquareMarker(const RRectF& square, const RPointF& point);
  bool HandlePaletteMove(const RInputEvent* event, const RPointF& point);

  // Commands.
  void ApplyOptions();
  void ApplyPreset(int index);
  void Confirm();
  void CancelPicker();
  void PostResult(int32_t id);
  bool OnPaletteCommand(int id);
  void SavePalette();
  void DeletePaletteColor(int index);
  void BeginPaletteMove(int index);
  void EndPaletteMove();
  void FillPresetPanel();
  RGUIColorPreset* MakePaletteItem(int index, const RXMLTag* group);

  // Layout.
  void LayOutFull();
  void LayOutPresetPopup();
  void LayOutPresetList(float& y, bool place);
  void UpdateVisibility();
  void SetPresetPanelShape();

  // Drawing and targets.
  void SampleColors(const RRectF& pickerRect);
  void ApplySampleToTarget(Target& target, const RColorRGBA& colour);
  static void ApplyColorToSprite(RSprite* sprite, const RColorRGBA& colour, float height);

  // The palette file.
  static std::u16string PaletteFolder();
  static std::u16string PaletteFilePath();
  bool SetDamagedPaletteFileAside();

  int32_t iMode = 0;
  bool bShown = false;
  bool bOpen = false;
  bool bPresetMode = false;
  // The popup's row starts scrolled to its left margin, clear of the close
  // button that hangs over its edge; once per show.
  bool bRowScrollPending = false;
  bool bShowTransparent = false;
  RColorRGBA cOwnColor{255, 255, 255, 255};
  uint8_t uAlpha = 255;

  RSprite sprWheel;
  RSprite sprHueMarker;
  RSprite sprShadeBase;
  RSprite sprWhiteOverlay;
  RSprite sprBlackOverlay;
  RSprite sprShadeMarker;
  RSprite sprBackdrop;
  RGUIShape shpBackground;

  RGUITextWithIcon* pTitle = nullptr;
  RGUIToolBar* pTargetBar = nullptr;
  RGUIEditTextSingleline* pHexEntry = nullptr;
  RGUIButton* pCancelButton = nullptr;
  RGUIButton* pOkButton = nullptr;
  RGUIPanel* pOptionPanel = nullptr;
  RGUIPanel* pPresetPanel = nullptr;
  RGUIButton* pCloseButton = nullptr;
  RGUIButton* pMoreButton = nullptr;
  RGUIButton* pAddButton = nullptr;
  RGUIButton* pDeleteButton = nullptr;
  RGUIEditTextSingleline* pTitleField = nullptr;
  RGUIButton* pTransparentButton = nullptr;  // child 0 of the preset panel, or none

  std::vector<Target> vTargets;
  std::vector<RGUICheckBox*> vOptionBoxes;
  std::vector<int> vOptionTargets;
  RXMLTag* pPresets = nullptr;  // not owned

  bool bHueDrag = false;
  bool bSquareDrag = false;
  bool bHueMoved = false;
  bool bSquareMoved = false;
  bool bPressInside = false;
  RRectF rAnchor;
  int32_t iConfirmId = 0;
  int32_t iCancelId = 0;
  RPointF ptHueMarker;     // screen coordinates
  RPointF ptSquareMarker;  // screen coordinates
  RColorRGBA cHueColor{0, 0, 0, 255};
  RColorRGBA cPickedColor{0, 0, 0, 255};
  // The picker's rectangle on screen at the last draw or input.
  RRectF rLastScreen;
  float fLastScale = 1.0f;

  // The palette editor.
  std::unique_ptr<RXMLDocument> pPaletteDoc;
  std::u16string sEditedName;
  RXMLTag* pEditedPalette = nullptr;  // owned by the document
  bool bPaletteFileDamaged = false;
  RGUIColorPreset* pMovingItem = nullptr;
  RRectF rMovingRest;
  float fGrabOffset = 0;
  RPointF ptLastPointer;
  float fAutoScrollSpeed = 0;
};
