#pragma once
// RGUIRichTextEditor (control type 60, "RichTextEditor"): the editor in which
// the user writes the notes of a map node. A rich-text editor with the
// format button, a title and three buttons (Save, Cancel, maximise), shown
// either full-screen over a dark overlay or docked as a 250-unit strip at
// the bottom edge. Which of the two the user chose last is kept per
// owner-given key under "App" / "RGUIRichTextEditor" in the settings.
//
// The owner creates one, keeps it hidden and opens it with a node's notes;
// Save posts the text and its format (heights unscaled) with the sender the
// owner gave, Cancel posts the cancel id with the notes editor as sender.
// Notes typed into a docked editor are never dropped silently: when the
// slide-in machinery hides it from outside, and when a new opening replaces
// an open one, the notes are saved first. Nothing is written to disk here.
//
// Main thread only, inside the frame tick ("RInput::mtx"). Nothing fails:
// messages with id 0 or without a receiver are dropped by the queue.
//
// Sources: RGUIRichTextEditor.cpp (construction, opening, closing, saving,
// commands, input); RGUIRichTextEditorLayout.cpp (layout, tick, drawing,
// skin).
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUIEditTextMultiline;
class RXMLTag;

class RGUIRichTextEditor : public RGUIControl {
 public:
  static constexpr int32_t kType = 60;
  // Commands from the notes editor's own parts.
  static constexpr int32_t kFormatButtonPlacedId = -9999;
  static constexpr int32_t kTextChangedId = -106;
  static constexpr int32_t kSelectionChangedId = -107;
  static constexpr int32_t kActivatedId = -108;
  static constexpr int32_t kDeactivatedId = -109;
  static constexpr int32_t kCloseActionBarsId = -105;
  static constexpr int32_t kMaximiseId = -104;
  static constexpr int32_t kCancelId = -103;
  static constexpr int32_t kSaveId = -102;
  static constexpr int32_t kEscapeId = -101;
  static constexpr int32_t kNoneId = -100;

  // Always built with the DPI flag set, whatever the argument says: the
  // layout's lengths are design units.
  explicit RGUIRichTextEditor(bool bUseDPI = true);
  ~RGUIRichTextEditor() override;

  // The factory's routines for type 60.
  static RGUIControl* Create(bool bUseDPI);
  static void CopyProperties(RGUIControl& target, const RGUIControl& source);

  // ---- New virtual operations ----
  virtual bool IsOpen() const;
  // textHeight and textColour are not used (the text's own format rules).
  // format may be null; the three palette sources are not owned and must
  // outlive the opening. An open session is saved before it is replaced.
  virtual void Open(const std::u16string& title, const std::u16string& text,
                    const RSpriteTextFormat* format, float textHeight,
                    const RColorRGBA& textColour, const RColorRGBA& backgroundColour,
                    const RColorRGBA& paperColour, int alignment, int alignV, int32_t saveId,
                    int32_t cancelId, RInput* receiver, RXMLTag* textPalette,
                    RXMLTag* highlightPalette, RXMLTag* backgroundPalette, RGUIControl* sender,
                    const std::u16string& settingsKey, bool showMaximise);
  virtual void OpenDocked(const std::u16string& title, const std::u16string& text,
                          const RSpriteTextFormat* format, float textHeight,
                          const RColorRGBA& textColour, const RColorRGBA& backgroundColour,
                          const RColorRGBA& paperColour, int alignment, int alignV,
                          int32_t saveId, int32_t cancelId, RInput* receiver,
                          RXMLTag* textPalette, RXMLTag* highlightPalette,
                          RXMLTag* backgroundPalette, RGUIControl* sender,
                          const std::u16string& settingsKey, bool showMaximise);
  virtual void Close();
  virtual void Save();

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }
  void OnLanguageChanged() override { UpdateTexts(); }
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override { return false; }
  void SetFade(bool fade) override;
  // The slide-in machinery or the owner hides an open notes editor from
  // outside (another bottom slide-in, the owner's commit and close): the
  // notes are saved, then it closes. Cancel and Close save nothing.
  void HideSlideIn() override;

  // Title, Save and Cancel in the current language.
  void UpdateTexts();

  // ---- Parts and state the owner and the tests read ----
  bool IsDocked() const { return bDocked; }
  RGUIEditTextMultiline* GetEditor() const { return pEditor; }
  RGUIButton* GetSaveButton() const { return pSaveButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  RGUIButton* GetMaximiseButton() const { return pMaximiseButton; }
  const RSpriteTextSingleline& GetTitle() const { return sprTitle; }
  bool IsTitleShown() const;
  const std::u16string& GetSettingsKey() const { return sSettingsKey; }
  const RSpriteTextFormat& GetResultFormat() const { return fmtResult; }
  const RSpriteTextFormat& GetOpeningFormat() const { return fmtOpening; }

  // Layout modes.
  enum Mode { kFullScreen = 0, kCompact = 1, kDockedMode = 2 };
  Mode GetMode() const;

 protected:
  // The opening steps Open and OpenDocked share (after the stale session
  // was saved).
  void OpenSession(const std::u16string& title, const std::u16string& text,
                   const RSpriteTextFormat* format, const RColorRGBA& backgroundColour,
                   const RColorRGBA& paperColour, int alignment, int alignV, int32_t saveId,
                   int32_t cancelId, RInput* receiver, RXMLTag* textPalette,
                   RXMLTag* highlightPalette, RXMLTag* backgroundPalette, RGUIControl* sender,
                   const std::u16string& settingsKey, bool showMaximise);
  // Remembers the screen, takes the strip's size and docks at the bottom.
  void Dock();
  // Full-screen to docked and back (-104); writes the kept mode.
  void SwitchMode();
  // Places the format button over the text editor's top-left corner.
  void PlaceFormatButton();
  // Design lengths: (V) and (H) follow the DPI flag, the others always scale.
  float V(float v) const;
  float H(float v) const;
  // The control's rectangle in the frame the input and drawing pass give.
  RRectF OwnRect(const RRectF& rect, float scale) const;
  // Button shapes of the current mode.
  void ShapeButtons();

  RGUIControl* pSender = nullptr;  // not owned
  std::u16string sOpeningText;
  RSpriteTextFormat fmtOpening;
  std::u16string sSettingsKey;
  bool bOpen = false;
  bool bDocked = false;
  RSpriteTextSingleline sprTitle;
  RSprite sprOverlay;
  RSprite sprPaper;
  RGUIEditTextMultiline* pEditor = nullptr;  // owned child
  int32_t iSaveId = 0;
  int32_t iCancelId = 0;
  RInput* pReceiver = nullptr;  // not owned
  RGUIButton* pSaveButton = nullptr;      // owned child
  RGUIButton* pCancelButton = nullptr;    // owned child
  RGUIButton* pMaximiseButton = nullptr;  // owned child
  RSpriteTextFormat fmtResult;
  bool bFormatButtonPlacementPending = false;
  // The title's own visibility, apart from the sprite's fade.
  bool bTitleShown = true;
};
