#pragma once
// RGUIVevoMapWizard: the full-window dialog in which the user makes a new
// map. The "New" tab is a two-step wizard (a layout schema and direction,
// then a palette and a map theme, with a live preview); the "Templates" tab
// copies a template file into the new map. The wizard writes no map
// itself: it prepares the target editor it was shown with, asks it to
// save, and posts the cancelled, created (with the new map's path) or
// blank-created id to its receiver.
//
// Each step's choice list is filled by a background task that builds the
// items on its own thread only while it holds the application lock and
// hands them over through the pending child queue; while it runs the
// wizard is busy: it takes no input and refuses every command but the
// task's end. Everything else runs on the main thread.
//
// Failures: Show without a live map editor refuses (posts the cancelled
// id and stays hidden). A template that cannot be copied shows "Template
// not ready." and the wizard stays open; a template map is saved under its
// new name only once its open has ended well, never while it runs.
//
// Sources by concern:
//   RGUIVevoMapWizard.cpp          parts, showing, closing, commands, input
//   RGUIVevoMapWizardSteps.cpp     the step machine and the map creation
//   RGUIVevoMapWizardPreviews.cpp  the preview tasks and the choices
//   RGUIVevoMapWizardLayout.cpp    layout, skin and drawing
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RProcessInterface.h"
#include "newmap/RGUIBaseWizard.h"
#include "render/RSprite.h"
#include "styles/RColorPalette.h"

class RGUIButton;
class RGUICheckBox;
class RGUIContentButton;
class RGUIPageFlipper;
class RGUIPanel;
class RGUIRadioButton;
class RGUIStaticText;
class RGUITabBar;
class RGUITemplateManager;
class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RGUIVevoMapWizard : public RGUIBaseWizard {
 public:
  // Command ids of the parts.
  static constexpr int kTemplatesTab = -94;
  static constexpr int kNewTab = -95;
  static constexpr int kPageChanged = -93;
  static constexpr int kTemplateSelected = -96;
  static constexpr int kTemplateActivated = -97;
  static constexpr int kGalleryCancel = -98;
  static constexpr int kGalleryCreate = -99;
  static constexpr int kLeftButton = -100;
  static constexpr int kRightButton = -101;
  static constexpr int kSkipButton = -102;
  static constexpr int kBranchColors = -103;
  static constexpr int kLevelColors = -104;
  static constexpr int kOriginLine = -105;
  static constexpr int kTargetLine = -106;
  static constexpr int kBlankMap = -107;
  static constexpr int kTaskFinished = -108;
  static constexpr int kTaskFailed = -109;
  static constexpr int kNewPalette = -110;
  static constexpr int kPaletteSaved = -111;
  static constexpr int kPaletteCancelled = -112;
  static constexpr int kFirstDirection = -200;  // .. -205
  static constexpr int kThemeButton = -300;
  static constexpr int kThemeMenuDismissed = -301;
  static constexpr int kLayoutBase = 1000;
  static constexpr int kBuiltInPaletteBase = 2000;
  static constexpr int kUserPaletteBase = 3000;
  static constexpr int kThemeBase = 6000;
  static constexpr int kEditPalette = 50001;
  static constexpr int kLayoutCount = 11;
  // The direction each radio stands for, in creation order.
  static constexpr int kDirections[6] = {1, 2, 5, 3, 4, 6};

  explicit RGUIVevoMapWizard(bool bUseDPI);
  ~RGUIVevoMapWizard() override;

  // ---- The wizard's operations ----
  void Show(RGUIVevoMapEditor* editor, const std::u16string& folder, const std::u16string& name,
            int cancelledId, int createdId, int blankCreatedId, int editorId1, int editorId2,
            int editorId3, RInput* receiver) override;
  void Close() override;
  bool IsOpen() const override { return bShown; }
  void Back() override;
  void Next() override;
  void Finish() override;
  bool IsBlankMap() const override;
  int GetStep() const override { return iStep; }
  int GetLayoutDirection() const;

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  bool IsShown() const override { return bVisible || sprBackground.IsVisible(); }
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  // A template map saved only after its open ended: the home screen ticks
  // this while the wizard is hidden, until it answers false.
  bool HasPendingTemplateSave() const { return pendingSave.active; }
  void TickPendingTemplateSave();

  // ---- What tests and the home screen read ----
  bool IsBusy() const { return bBusy; }
  int GetSelectedLayout() const { return selectedLayout.load(); }
  int GetLayoutType() const { return iLayoutType; }
  int GetSelectedBuiltInPalette() const { return iSelectedBuiltInPalette; }
  int GetSelectedUserPalette() const { return iSelectedUserPalette; }
  const std::u16string& GetTemplatePath() const { return sTemplatePath; }
  RGUIPanel* GetChoiceList() const { return pChoiceList; }
  RGUIVevoMapEditor* GetShownPreview() const { return pPreview; }
  RGUIVevoMapEditor* GetBaseCopy() const { return pBaseCopy; }
  RGUIRadioButton* GetDirectionRadio(int index) const { return pDirectionRadios[index]; }
  RGUICheckBox* GetBlankMapBox() const { return pBlankMap; }
  RGUIButton* GetLeftButton() const { return pLeftButton; }
  RGUIButton* GetRightButton() const { return pRightButton; }
  RGUIButton* GetSkipButton() const { return pSkipButton; }
  RGUIButton* GetThemeButton() const { return pThemeButton; }
  RGUIStaticText* GetTitle() const { return pTitle; }
  RGUIPageFlipper* GetPages() const { return pPages; }
  RGUIPanel* GetTemplatesPage() const { return pTemplatesPage; }
  RGUIButton* GetGalleryCreateButton() const { return pGalleryCreate; }
  RGUITemplateManager* GetGallery() const { return pGallery; }
  // The items of the choice list in order (its scroll bars left out).
  std::vector<RGUIControl*> GetChoiceItems() const;
  // The small editor a layout item holds, or null.
  static RGUIVevoMapEditor* ItemEditor(RGUIControl* item);
  // Input records offered while visible, and ticks: the home screen's
  // routing shows in them.
  int iInputEvents = 0;
  int iTicks = 0;

 private:
  void BuildParts();
  void UpdateTexts();
  void InvalidateWizard();

  // ---- Steps and creation (RGUIVevoMapWizardSteps.cpp) ----
  // The prepared map shown in the target editor, in edit mode, saved
  // under its document path with both times now.
  void ShowAndSave(RGUIVevoMapEditor* target);
  void CreateFromTemplate(const std::u16string& path);
  void CreateTemplateRequested();
  void ChooseTheme(int theme);
  void ResetTheme();
  void ShowThemeMenu();
  void BlankMapToggled();
  // The palette editor for the palette of the item the sender sits on;
  // with no sender a new palette.
  void OpenPaletteEditorFor(RGUIControl* sender);
  RGUIVevoMapEditor* LiveTarget() const;

  // ---- Previews (RGUIVevoMapWizardPreviews.cpp) ----
  void LoadStep();
  struct TaskContext;
  static void LoadPreviewsTask(RProcessInterface::Key job, TaskContext* context);
  static void BuildLayoutItems(RProcessInterface::Key job, TaskContext* context);
  static void BuildPaletteItems(RProcessInterface::Key job, TaskContext* context);
  void SaveLayoutChoice(int index);
  void SelectBuiltInPalette(int index);
  void SelectUserPalette(int index);
  void SelectPalette(const RColorPalette& palette, bool user);
  void ColorOptionsChanged();
  void DirectionChanged();
  void TickPreviewEffects();

  // ---- Layout (RGUIVevoMapWizardLayout.cpp) ----
  void LayOutNewPage(float W, float H);
  void LayOutTemplatesPage(float W, float H);
  void LayOutChoiceItems();
  bool PaletteChoiceAllowed() const;

  bool bFreeFormPending = false;
  std::u16string sTemplatePath;
  std::u16string sFolder;
  std::u16string sMapName;
  std::atomic<int> selectedLayout{-1};
  std::vector<RColorPalette> vBuiltInPalettes;
  std::vector<std::u16string> vBuiltInNames;
  std::vector<RColorPalette> vUserPalettes;
  std::vector<std::u16string> vUserNames;
  int iLayoutType = 1;
  int iCancelledId = 0;
  int iCreatedId = 0;
  int iBlankCreatedId = 0;
  int iEditorIds[3] = {0, 0, 0};
  RInput* pReceiver = nullptr;
  bool bBusy = false;
  bool bShown = false;
  int iStep = 0;
  int iLastTab = -1;
  float fLastWidth[2] = {0, 0};
  float fLastHeight[2] = {0, 0};
  int iLastLaidOutStep = -1;
  RSprite sprBackground;

  RGUITabBar* pTabBar = nullptr;
  RGUIPageFlipper* pPages = nullptr;
  RGUIPanel* pNewPage = nullptr;
  RGUIPanel* pTemplatesPage = nullptr;
  RGUITemplateManager* pGallery = nullptr;
  RGUIButton* pGalleryCancel = nullptr;
  RGUIButton* pGalleryCreate = nullptr;
  RGUIStaticText* pTitle = nullptr;
  RGUIStaticText* pPreviewCaption = nullptr;
  RGUIPanel* pChoiceList = nullptr;
  RGUIPanel* pColorTypeGroup = nullptr;
  RGUIRadioButton* pBranchColors = nullptr;
  RGUIRadioButton* pLevelColors = nullptr;
  RGUIPanel* pLineColorGroup = nullptr;
  RGUIRadioButton* pTargetLine = nullptr;
  RGUIRadioButton* pOriginLine = nullptr;
  RGUIPanel* pDirectionGroup = nullptr;
  RGUIRadioButton* pDirectionRadios[6] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  RGUIButton* pLeftButton = nullptr;
  RGUIButton* pSkipButton = nullptr;
  RGUIButton* pRightButton = nullptr;
  RGUICheckBox* pBlankMap = nullptr;
  RGUIButton* pThemeButton = nullptr;
  RGUIVevoMapEditor* pPreview = nullptr;
  RGUIVevoMapEditor* pBaseCopy = nullptr;

  RGUIVevoMapEditor* pTargetEditor = nullptr;
  std::atomic<int64_t> tLastPaletteChoice{0};
  int iSelectedTheme = 0;
  int iSelectedBuiltInPalette = -1;
  int iSelectedUserPalette = -1;

  // The save of a map made from a template, waiting for its open.
  struct PendingSave {
    bool active = false;
    RGUIVevoMapEditor* editor = nullptr;
    std::u16string path;
    int64_t time = 0;
  } pendingSave;
};
