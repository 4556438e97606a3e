#pragma once
// RGUILangSelectionDlg (control type 66, element "LanguageSelection"): the
// modal dialog that chooses the language of the user interface. A small
// panel over the dimmed screen with the title "Select Language" (in the
// loaded language), one wide button showing the chosen language as
// "Name (code)" that opens a menu of every language of the embedded table
// (pictures of the names, black or white by the menu colour), Cancel and
// OK. OK loads the chosen language (RLang::LoadLanguage) and tells every
// live control (NotifyLanguageChanged); Cancel and Escape change nothing.
//
// ShowLanguageSelection makes a new dialog every time; it stands on the
// top layer and deletes itself when it closes. While open it is the font
// download manager's target and rebuilds its list on the manager's
// messages (90 to 97). The menu's entry n chooses the dialog's own list
// entry n; any other id chooses nothing.
//
// Main thread only. Failures: a language table that cannot be read or has
// no "languages" element makes the dialog delete itself without opening.
//
// Sources: RGUILangSelectionDlg.cpp (construction, list, commands, input,
// state); RGUILangSelectionDlgLayout.cpp (Update, Draw, skin).
#include <string>
#include <utility>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIShape.h"
#include "render/RSprite.h"

class RGUIButton;
class RGUIStaticText;

class RGUILangSelectionDlg : public RGUIControl {
 public:
  static constexpr int kControlType = 66;
  static constexpr int kOkId = 100;
  static constexpr int kCancelId = 101;
  static constexpr int kLanguageButtonId = 102;
  // Menu entry n sends kFirstLanguageId + n.
  static constexpr int kFirstLanguageId = 1000;

  // One language of the table: "Name (code)" and the code.
  struct Language {
    std::u16string label;
    std::u16string code;
  };

  explicit RGUILangSelectionDlg(bool bUseDPI);
  ~RGUILangSelectionDlg() override;

  void BuildParts();
  // Fills the list from the table and opens the dialog; the button shows
  // code's language, else the loaded one, else the system's, else English.
  void BuildLanguageList(const std::u16string& code);
  void BuildHeader();
  // The code of the language the button shows ("" when none).
  std::u16string GetSelectedLanguageCode() const;
  // Closes, hides, unregisters from the font download manager and queues
  // the dialog for deletion.
  void Close();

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
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // ---- Read access for callers and tests ----
  bool IsOpen() const { return bOpen; }
  const std::vector<Language>& GetLanguages() const { return languages; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIButton* GetLanguageButton() const { return pLanguageButton; }
  RGUIButton* GetOkButton() const { return pOkButton; }
  RGUIButton* GetCancelButton() const { return pCancelButton; }
  // The folder of the menu's pictures for a menu colour.
  static std::u16string IconFolderFor(const RColorRGBA& menuColour);

 protected:
  void OpenLanguageMenu();
  void ChooseLanguage(int index);
  void Apply();
  // Shows the entry on the button and remembers its code.
  void ShowLanguage(const Language& language);
  RRectF OwnRect(const RRectF& rect, float scale) const;
  float ScaleX(float v) const;
  float ScaleY(float v) const;

  RGUIShape shpPanel;
  RSprite sprDim;
  bool bOpen = false;
  RGUIStaticText* pTitle = nullptr;         // child
  RGUIButton* pLanguageButton = nullptr;    // child
  RGUIButton* pCancelButton = nullptr;      // child
  RGUIButton* pOkButton = nullptr;          // child
  std::vector<Language> languages;
  std::u16string sRequestedCode;
  // The code of the entry the button shows: the label's text between
  // parentheses is not trusted to be the code.
  std::u16string sSelectedCode;
};

// Creates, builds and fills a new dialog (it opens itself, or deletes
// itself when the language table cannot be read). The pointer is for
// tests and is not to be kept: the dialog deletes itself when it closes.
RGUILangSelectionDlg* ShowLanguageSelection();
