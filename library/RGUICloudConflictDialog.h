#pragma once
// RGUICloudConflictDialog: asks what to do with a cloud map that changed
// in the cloud while its local copy changed too. Over a dimmed screen it
// offers three choices, each with a line of explanation: keep both
// versions (after a name prompt), keep the local version, keep the cloud
// version (each after a question). A choice becomes a resolution task in
// its page's queue, which the page's sync thread carries out; the dialog
// does no file work itself. Escape is ignored; the pointer never reaches
// the screen below.
//
// The page registers the dialog's path and client before it makes one
// (RGUICloudFileList::RegisterConflictDialog), and the dialog's destructor
// takes the entry out again, so at most one dialog exists per path and
// client. Main thread only, except KeepLocalTask, which runs on its own
// thread and reaches the dialog only through posts and the page's queue.
// Nothing fails: commands while closed are not handled.
//
// A portrait window shows the parts stacked in a panel of at most 400 by
// 550; a landscape one a wider, lower panel with the three choices side
// by side under the message. When the window changes shape the panel
// takes the new arrangement and glides to the new centre.
#include <string>

#include "gui/core/RGUIShape.h"
#include "library/RGUIDialogFrame.h"
#include "render/RSpritePathAdvance.h"

class RCloudDriveBaseAPI;
class RGUICloudFileList;
class RGUIContentButton;
class RGUIEditTextMultiline;
class RGUIInputDialog;
class RGUITextWithIcon;
class RGUIVevoMapEditor;

class RGUICloudConflictDialog : public RGUIDialogFrame {
 public:
  static constexpr int kClose = 99;
  static constexpr int kKeepBoth = 100;
  static constexpr int kNameOk = 101;
  static constexpr int kNameCancel = 102;
  static constexpr int kKeepLocal = 103;
  static constexpr int kKeepLocalYes = 104;
  static constexpr int kKeepLocalNo = 105;
  static constexpr int kKeepCloud = 106;
  static constexpr int kKeepCloudYes = 107;
  static constexpr int kKeepCloudNo = 108;
  // The wide panel's size (before scaling), and the least panel width
  // that takes it.
  static constexpr float kWideWidth = 760;
  static constexpr float kWideHeight = 340;
  static constexpr float kWideMinWidth = 600;

  RGUICloudConflictDialog(RGUICloudFileList* list, RCloudDriveBaseAPI* client,
                          RGUIVevoMapEditor* editor, const std::u16string& cloudPath,
                          const std::u16string& cloudTime, bool openWhenDone, bool bUseDPI);
  ~RGUICloudConflictDialog() override;

  void Show();
  bool IsOpen() const { return bShown; }
  RGUIContentButton* GetChoice(int index) const { return pChoices[index]; }
  RGUIInputDialog* GetNameDialog() const { return pNameDialog; }
  RGUIEditTextMultiline* GetMessage() const { return pMessage; }
  RGUITextWithIcon* GetTitle() const { return pTitle; }

  // The name the prompt offers: "<path without extension>(n).<ext>" for the
  // first n from 2 the client does not know.
  static std::u16string ProposeName(const RCloudDriveBaseAPI* client,
                                    const std::u16string& cloudPath);
  // The entered name with the path's extension appended when its own
  // differs, and every ".." folded to ".".
  static std::u16string CompleteName(std::u16string name, const std::u16string& cloudPath);

  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void ApplySkin() override;

 protected:
  bool IsDialogOpen() const override { return bShown; }
  bool OnEscape() override { return true; }

 private:
  void BuildParts();
  void Queue(int32_t kind, const std::u16string& text);
  void ResetNameDialog();
  // The window is landscape and wide enough for the choices side by side.
  bool IsWide() const;
  // Waits for the editor's save, makes it leave and queues the kept local
  // version; then posts the close. Its own thread.
  static void KeepLocalTask(RGUICloudConflictDialog* dialog, std::u16string path,
                            std::u16string cloudTime);

  RGUIInputDialog* pNameDialog = nullptr;
  RGUIShape shpPanel;
  // The line under the title; drawn as the panel's sprite, over its shape.
  RSpritePathAdvance sprSeparator;
  RGUITextWithIcon* pTitle = nullptr;        // child
  RGUIEditTextMultiline* pMessage = nullptr;  // child
  RGUIContentButton* pChoices[3] = {};       // children
  std::u16string sCloudPath;
  std::u16string sCloudTime;
  bool bOpenWhenDone = false;
  RGUICloudFileList* pList = nullptr;
  RCloudDriveBaseAPI* pClient = nullptr;
  RGUIVevoMapEditor* pEditor = nullptr;
  bool bShown = false;
  // The next layout places the panel at once (it was just opened).
  bool bPlaceAtOnce = false;
  float fLastWidth = 0;
  float fLastHeight = 0;
};
