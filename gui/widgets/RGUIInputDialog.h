#pragma once
// RGUIInputDialog (control type 38, element "InputDialog"): the program's
// modal text-input dialog. It asks for one, two or three lines of text
// (modes 0, 1, 2) or for one piece of rich text (mode 3), dims the screen
// behind it from the top layer, and reports the result at once to a
// caller-given target by caller-given command ids: the OK message carries
// the texts of fields 0 and 1 (mode 3: the editor's text and its
// RSpriteTextFormat), the target's false answer keeps the dialog open. A
// second button accepts and starts over with the initial texts. Labels
// ending in ":" stand above their field; other labels become the field's
// hint. The layout is roomy (a rounded panel with a row of buttons) when
// the screen has room, else a flat panel with a column of buttons at the
// right, and compact (no title, no labels) when even that does not fit.
//
// Callers keep one pointer, test it with IsControlAlive and the input
// dialog predicate before reuse, and never delete it: once closed and
// faded out the dialog deletes itself at its next draw. While it exists
// it is in the set of live input dialogs (ROpenInputDialogs.h), which
// makes the root view cover the whole screen.
//
// Main thread only; the live-dialog set is changed under "RInput::mtx".
// Failures are return values and user messages: characters outside a
// field's rule give an action-bar message and send nothing. A field's
// colour button opens the colour picker (through the table of
// RTextFormatBars, the picker living above this folder) for the field's
// text colour; without a registered picker it opens nothing.
//
// Sources: RGUIInputDialog.cpp (construction, showing, fields, commands,
// input, state); RGUIInputDialogLayout.cpp (Update, Draw, skin).
#include <cstdint>
#include <string>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUIEditTextMultiline;
class RGUIEditTextSingleline;
class RGUIStaticText;
class RXMLTag;

class RGUIInputDialog : public RGUIControl {
 public:
  static constexpr int kControlType = 38;
  // Commands between the dialog and its own parts.
  static constexpr int kTextChangedIds[3] = {-101, -102, -103};
  static constexpr int kEnterIds[3] = {-104, -105, -106};
  static constexpr int kTabIds[3] = {-107, -108, -109};
  static constexpr int kColorButtonIds[3] = {-110, -113, -116};
  static constexpr int kColorChosenIds[3] = {-111, -114, -117};
  static constexpr int kColorCancelledIds[3] = {-112, -115, -118};
  static constexpr int kOkId = -119;
  static constexpr int kSecondId = -120;
  static constexpr int kCancelId = -121;
  // The forbidden set a field gets back when the dialog closes.
  static constexpr char16_t kDefaultForbidden[] = u"\b\r\n\t";

  explicit RGUIInputDialog(bool bUseDPI);
  ~RGUIInputDialog() override;

  // The control factory's routines for type 38.
  static RGUIControl* Create(bool bUseDPI);
  // Mode, initial texts and colour-button flags, then the common
  // properties (a clone is closed).
  void CopyProperties(const RGUIInputDialog& other);

  // Field 0, 1 or 2 (others are ignored). Call it for every field of the
  // mode before Show. Empty character sets leave the field's sets as they
  // are.
  void SetupField(int index, const std::u16string& label, const std::u16string& initialText,
                  const std::u16string& allowedChars, const std::u16string& forbiddenChars,
                  bool showColorButton, const RColorRGBA& textColor);
  // Modes 0, 1, 2. Texts are shown as given (callers translate them); a
  // second command id of 0 shows two buttons.
  void Show(int mode, const std::u16string& title, int okCommand, int cancelCommand,
            RInput* target, const std::u16string& okText, const std::u16string& cancelText,
            int secondCommand = 0, const std::u16string& secondText = std::u16string());
  // Mode 3: one piece of rich text. textFormat may be null.
  void ShowWithTextFormat(const std::u16string& title, const std::u16string& text,
                          const RSpriteTextFormat* textFormat, int alignment, float textHeight,
                          const RColorRGBA& textColor, const RColorRGBA& editorBackground,
                          const RColorRGBA& backdropColor, int okCommand, int cancelCommand,
                          RInput* target, const std::u16string& okText,
                          const std::u16string& cancelText, const std::u16string& allowedChars,
                          const std::u16string& forbiddenChars, int secondCommand,
                          const std::u16string& secondText, bool showFormatButton,
                          void* toolValue1, void* toolValue2, void* toolValue3);
  // Closes the dialog (callers dismiss it from outside with it).
  void Reset();
  // The current text and text colour of field 0, 1 or 2 (empty, black for
  // another index).
  std::u16string GetFieldText(int index) const;
  RColorRGBA GetFieldTextColor(int index) const;

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  void SetVisible(bool bShow) override;
  bool IsShown() const override;
  bool HasText() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Read access for callers and tests ----
  bool IsOpen() const { return bOpen; }
  int GetMode() const { return iMode; }
  bool IsCompact() const { return bCompact; }
  bool IsRoomy() const { return bRoomy; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIStaticText* GetLabel(int index) const;
  RGUIEditTextSingleline* GetEditBox(int index) const;
  RGUIButton* GetColorButton(int index) const;
  RGUIEditTextMultiline* GetRichTextEditor() const { return pRichText; }
  RGUIButton* GetOkButton() const { return pOkButton; }
  RGUIButton* GetSecondButton() const { return pSecondButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  const RGUIShape& GetPanelShape() const { return shpPanel; }

  // Extra colours for the colour picker; a caller may set it before
  // showing. Not owned.
  RXMLTag* pColorList = nullptr;

 protected:
  struct Field {
    std::u16string sInitialText;
    bool bShowColorButton = false;
    RGUIStaticText* pLabel = nullptr;            // child
    RGUIEditTextSingleline* pEditBox = nullptr;  // child
    RGUIButton* pColorButton = nullptr;          // child
  };

  void BuildParts();
  // The colour picker for a field's text colour, and its answer.
  void OpenColorPicker(int field);
  void OnColorChosen(int field);
  // Accepting through the OK (-119) or second (-120) command.
  bool Accept(int command);
  bool Cancel();
  bool OnEnter();
  bool OnTab();
  // The first field that breaks its character rule, checked from the last
  // used one back to field 0; -1 when all are fine.
  int FindInvalidField() const;
  void ShowInvalidCharsMessage(int field) const;
  // Moves the keyboard to a field's edit box, caret at the end.
  void MoveToField(int index);
  int ActiveField() const;
  int UsedFieldCount() const;
  int ButtonCount() const;
  void CancelButtonPresses();
  // The text heights of title, labels, edit boxes and buttons.
  void ApplyTextHeights();
  RRectF OwnRect(const RRectF& rect, float scale) const;
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  static RColorRGBA Contrast(const RColorRGBA& colour);

  RGUIShape shpPanel;
  RSprite sprDim;
  RSprite sprBackdrop;
  bool bCompact = false;
  RGUIStaticText* pTitle = nullptr;  // child
  RRectF rLastScreen{0, 0, 0, 0};
  Field fields[3];
  RGUIEditTextMultiline* pRichText = nullptr;  // child
  bool bFormatButton = false;
  RGUIButton* pOkButton = nullptr;      // child
  RGUIButton* pSecondButton = nullptr;  // child
  RGUIButton* pCancelButton = nullptr;  // child
  bool bOpen = false;
  int iMode = 0;
  int iOkCommand = 0;
  int iSecondCommand = 0;
  int iCancelCommand = 0;
  RInput* pTarget = nullptr;
  uint64_t uTargetSerial = 0;
  // The picker a colour button opened (type 31); it deletes itself.
  RGUIControl* pColorPicker = nullptr;
  // Children added by callers start here.
  int iFirstExtraChild = 0;
  // The layout's room this frame (recomputed by every Update).
  bool bRoomy = true;
  // The last sizing cut the dialog to the screen's height: the flat layout
  // holds until the next sizing.
  bool bForcedFlat = false;
};
