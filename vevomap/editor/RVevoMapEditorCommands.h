#pragma once
// RVevoMapEditorCommands: the map editor's command dispatcher. Every
// command of the editor screen, its bars, menus, dialogs, slide-ins and
// jobs arrives here through RGUIVevoMapEditor::OnCommand (data1 is the
// command's text, const char16_t*, may be null; data2 its payload). No
// command runs while the editor's open, save or import job runs, or in an
// editor that is not interactive (false). The id is offered to the
// screen-DPI pop-up, the theme commands and the bulk edits first, then to
// the groups: 1001-1019 and 2001-2064 here, 3001-3060 and 11001-11006 the
// settings, 4001-4063 content, 5001-5066 content insertion, 6001-6077,
// 10000 and 10002 nodes and lines. Main thread; false for an id no group
// takes and for the few commands that refuse their input.
//
// Leaving after "Save" of the save question: the save's preview render
// and its job each post 1005 when they end, in either order and possibly
// after the job failed; the editor is left (and its document cleared) only
// once that save has finished (2035). A failed or cancelled save keeps
// the map with every change. The bodies: RVevoMapEditorCommands.cpp (the
// order, the screen's commands), …Document.cpp (save question, saving, the
// jobs' ends, Save As, export, help), …Dialogs.cpp (the new node and the
// add-content dialogs' answers).
#include <string>

#include "vevomap/document/RVevoMapEditorUi.h"

class RGUIControl;
class RGUIInputDialog;
class RGUIVevoMapEditor;

class RVevoMapEditorCommands {
 public:
  RVevoMapEditorCommands() = delete;

  // Sets onCommand.
  static void Install(RVevoMapEditorUi::Table& t);

  static bool OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                        void* data2);
  // The screen-DPI pop-up's commands; the application registers them (null
  // takes none).
  using UiScaleHandler = bool (*)(int id, RGUIControl* sender);
  static void SetUiScaleHandler(UiScaleHandler handler);
  static UiScaleHandler GetUiScaleHandler();

  // The editor's one input dialog, made when none is alive.
  static RGUIInputDialog* GetInputDialog(RGUIVevoMapEditor* editor);

  // The groups, in the dispatcher's order.
  // RVevoMapThemes'.
  static bool OnThemeCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                             void* data1, void* data2);
  // RVevoMapMultiSelect's.
  static bool OnBulkEditCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                void* data1, void* data2);
  // 1001-1019 and 2001-2064.
  static bool OnEditorCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                              void* data1, void* data2);
  // 3001-3060 and 11001-11006: RVevoMapSettingsCommands'.
  static bool OnSettingsCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                void* data1, void* data2);

 private:
  // ---- The screen (RVevoMapEditorCommands.cpp) ----
  static void FollowCanvasMove(RGUIVevoMapEditor* editor);
  static void OpenHelpPage(int id);
  static void SetSkin(int id, RGUIControl* sender);

  // ---- The document (RVevoMapEditorCommandsDocument.cpp) ----
  static void SaveAndLeave(RGUIVevoMapEditor* editor);
  static void Discard(RGUIVevoMapEditor* editor);
  static void CancelQuestion(RGUIVevoMapEditor* editor);
  static void LeaveAfterSave(RGUIVevoMapEditor* editor);
  static void SaveFinished(RGUIVevoMapEditor* editor);
  static void SaveEnded(RGUIVevoMapEditor* editor);
  // The canvas preview render, then the save job to the path.
  static void SaveWithPreview(RGUIVevoMapEditor* editor, const std::u16string& path);
  static void SaveToPicked(RGUIVevoMapEditor* editor, const char16_t* picked);
  static void ShowSaveAsDialog(RGUIVevoMapEditor* editor);
  static void ShowExportMenu(RGUIVevoMapEditor* editor);
  static void OpenFinished(RGUIVevoMapEditor* editor);
  static void OpenVariantEnded(RGUIVevoMapEditor* editor, bool failed);
  // The owning page and the editor drawn again.
  static void InvalidatePage(RGUIVevoMapEditor* editor);
  // The document cleared and the editor left, unless a load or save runs.
  static void ClearAndLeave(RGUIVevoMapEditor* editor);

  // ---- The dialogs (RVevoMapEditorCommandsDialogs.cpp) ----
  static void ShowNewNodeDialog(RGUIVevoMapEditor* editor);
  static void CreateNodeFromDialog(RGUIVevoMapEditor* editor, const char16_t* text,
                                   const void* format);
  static bool ApplyHyperlink(RGUIVevoMapEditor* editor, const char16_t* label,
                             const char16_t* address, bool record);
  static void ApplyCheckText(RGUIVevoMapEditor* editor, const char16_t* text, int type,
                             int code);
  static void CancelNewContent(RGUIVevoMapEditor* editor);
  static void AddAnotherContent(RGUIVevoMapEditor* editor, int id);
  static void SetTableHeader(RGUIVevoMapEditor* editor, const char16_t* text);
};
