#pragma once
// VevoMapView: the application's root view, the home screen. An app bar
// with the product name and its icon buttons along the top, the map
// library below it, and the two screens that take the library's place: the
// map editor, which fills the view while a map is open, and the new-map
// wizard, centred over the view while shown. The view decides which of
// them gets input, ticks and draws, lays them out, skins them, and is the
// receiver of every home-screen menu and app-bar button.
//
// Main thread only, under the frame's application lock. Nothing is built
// until Attach, and before that the view swallows input and does not
// tick; Attach without an application builds nothing and answers false.
// Folders the start-up clears are best effort.
//
// Sources by concern:
//   VevoMapView.cpp          building, layout, input, drawing, tick, skin
//   VevoMapViewCommands.cpp  app-bar buttons, the three menus, commands
#include <string>

#include "app/RAppView.h"
#include "render/RSprite.h"

class RGUIAppBar;
class RGUIBaseFileList;
class RGUIFileListManager;
class RGUIVevoMapEditor;
class RGUIVevoMapWizard;

class VevoMapView : public RAppView {
 public:
  // The product and version as the Version entry shows them.
  static const char16_t kVersionMessage[];

  VevoMapView();
  ~VevoMapView() override;

  bool Attach(void* value, RApp* application, bool suspended) override;
  // The library's offer to reload what failed to load last time, its last
  // drive page and path.
  virtual void RestoreLastState();
  // The app bar's buttons, chosen by the screen of this moment.
  virtual void BuildAppBarItems();
  virtual void ShowMainMenu(RGUIControl* anchor, bool withoutHelp);
  virtual void ShowSettingsMenu(RGUIControl* anchor);
  virtual void ShowHelpMenu(RGUIControl* anchor);

  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void OnLanguageChanged() override;
  void ApplySkin() override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  bool IsBuilt() const { return built; }
  RGUIAppBar* GetAppBar() const { return appBar; }
  RGUIVevoMapWizard* GetWizard() const { return wizard; }

  // The screens the view holds; null while absent.
  RGUIVevoMapEditor* editor = nullptr;
  RGUIFileListManager* library = nullptr;

 protected:
  // The library's current drive page, null without one.
  RGUIBaseFileList* CurrentPage() const;
  bool EditorShown() const;
  bool WizardShown() const;
  // The labelled switch whose inner switch sent a command, if still alive.
  static RGUIControl* LabelledSwitchOf(RGUIControl* sender);
  bool OnPageCommand(int id, RGUIControl* sender);
  bool OnSettingsCommand(int id, RGUIControl* sender);

  bool built = false;
  RSprite sprBackground;
  RGUIAppBar* appBar = nullptr;        // child
  RGUIVevoMapWizard* wizard = nullptr;  // owned, not a child
};
