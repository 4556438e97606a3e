#pragma once
// RGUIFilePicker: the program's own file picker, the stand-in for the
// desktop's file chooser where none is on offer. A full-screen overlay on
// the top layer around a box with a title, the current folder with an Up
// button, the folder's entries (folders first, then the files that match
// the chosen file type; hidden entries left out), a name field when
// saving, a file-type button that steps through the filters, and OK and
// Cancel. A click on a folder opens it; a click on a file selects it (and
// puts its name into the name field when saving); a second click on the
// selected file, OK or Enter answers; Cancel or Escape answers a cancel.
// While it is up it takes every pointer event: nothing behind it reacts.
//
// The answer goes to the pick's callback exactly once, on the main thread
// (a picker destroyed unanswered answers a cancel), then the picker closes
// itself. RFilePickerOwnBackend serves the platform's picker service with
// it; RGUIFilePicker::Install registers that backend and the pickers'
// receiver-serial hook (InstallGuiWidgets calls it).
//
// Main thread only, like every control. Layout is CPU work in Update; only
// Draw needs a GL context. Nothing fails: an unreadable folder lists
// nothing, and OK without a chosen file does nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/core/RGUIControl.h"
#include "platform/PlatformFilePicker.h"
#include "render/RSpriteTextSingleline.h"

class RGUIButton;
class RGUIEditTextSingleline;

class RGUIFilePicker : public RGUIControl {
 public:
  static constexpr int kOkCommand = 100;
  static constexpr int kCancelCommand = 101;
  static constexpr int kUpCommand = 102;
  static constexpr int kFilterCommand = 103;

  RGUIFilePicker(const Platform::FilePickRequest& request, Platform::FilePickDone done,
                 bool bUseDPI);
  ~RGUIFilePicker() override;

  // Registers the own picker with the picker service and fills the file
  // pickers' receiver-serial hook. Start-up, main thread.
  static void Install();

  // Lists a folder (the entries of the current file type) and clears the
  // selection; the path is kept even when it cannot be listed.
  void OpenFolder(const std::u16string& folder);
  // The folder's parent; nothing at the root.
  void OpenParent();
  // The file type by index (wraps); the listing follows.
  void SelectFilter(int index);
  // OK: the selected file (open) or the folder and the typed name (save);
  // false when there is nothing to answer yet.
  bool Accept();
  // Answers once, then closes.
  void Answer(const std::u16string& path);

  // The listed entry at a point of the screen, -1 for none.
  int RowAt(float x, float y) const;
  // The rectangle of a listed entry's row on the screen (visible or not).
  RRectF RowRect(int entry) const;

  // ---- Overrides of RGUIControl ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Draw(RRectF& rect, float scale) override;
  void Update() override;
  void ApplySkin() override;
  bool IsShown() const override;
  void SetFade(bool fade) override;
  bool Tick() override;
  bool IsTickIdle() const override { return false; }

  struct Entry {
    std::u16string name;
    bool folder = false;
  };

  // ---- State (read by tests) ----
  Platform::FilePickRequest request;
  std::u16string sFolder;
  std::vector<Entry> entries;
  int32_t iSelected = -1;
  int32_t iFirstRow = 0;
  int32_t iFilter = 0;
  bool bAnswered = false;

  // ---- Parts ----
  RSprite sprBackdrop;
  RSprite sprFrame;
  RSprite sprBox;
  RSprite sprListBack;
  RSprite sprSelection;
  RSprite sprNameBack;
  RSpriteTextSingleline txtTitle;
  RSpriteTextSingleline txtFolder;
  std::vector<std::unique_ptr<RSprite>> rowIcons;
  std::vector<std::unique_ptr<RSpriteTextSingleline>> rowTexts;
  RGUIButton* pUp = nullptr;                  // child
  RGUIEditTextSingleline* pName = nullptr;   // child, when saving
  RGUIButton* pFilter = nullptr;              // child, with filters
  RGUIButton* pOk = nullptr;                  // child
  RGUIButton* pCancel = nullptr;              // child

 protected:
  float S(float v) const;
  // The box in the picker's frame and the list inside it.
  RRectF BoxRect() const;
  RRectF ListRect() const;
  int VisibleRows() const;
  float RowHeight() const;
  // The picker's own rectangle on the screen.
  RRectF OwnRect() const;
  void Relist();
  void ClickRow(int entry);
  void ScrollBy(int rows);
  // The row sprites for the visible rows, texts and icons set.
  void LayoutRows();
  std::u16string FilterCaption() const;

  Platform::FilePickDone m_done;
  int m_pressedRow = -1;
  float m_laidOutW = 0;
  float m_laidOutH = 0;
  bool m_rowsDirty = true;
  bool bFadeRows = true;
};

// The own picker as a backend of the platform's picker service: always on
// offer once registered; Start opens a picker (main thread).
class RFilePickerOwnBackend : public Platform::FilePickerBackend {
 public:
  std::string Name() const override { return "own"; }
  bool IsOffered() override { return true; }
  bool Start(const Platform::FilePickRequest& request, Platform::FilePickDone done) override;
};
