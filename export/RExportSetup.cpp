/*
 * Connects the editor's export-menu hook to the real export menu. InstallExport gives the hook
 * four plain functions; after that a reset empties a waiting list, added items queue there, and an
 * open finds or makes the editor's menu and replays the list into it in the order given. The list
 * is one static vector for the whole program, so two editors cannot gather items side by side.
 * Open and close check that the editor is alive before they use it and do nothing without one.
 */
#include "export/RExportSetup.h"

#include <vector>

#include "export/RGUIExportItem.h"
#include "export/RGUIExportMenu.h"
#include "export/RGUIPageGridPreview.h"
#include "export/RGUIPagePreview.h"
#include "export/RGUIPageSelectDialog.h"
#include "export/RJpegAsPdf.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "render/RImageSave.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/editor/RExportMenuHook.h"

namespace {

using Hook = RExportMenuHook;

// The editor asks for the items before it names itself in Open: they wait
// here until then.
std::vector<Hook::Item>& PendingItems() {
  // Built at the first call, so its use does not depend on the order in which static objects
  // start.
  static std::vector<Hook::Item> items;
  return items;
}

RGUIVevoMapEditor* LiveEditor(RInput* receiver) {
  // A null receiver leaves the dynamic_cast as null; the type check is what makes the static_cast
  // below valid.
  auto* control = dynamic_cast<RGUIControl*>(receiver);
  return control && IsControlAlive(control, RGUIVevoMapEditor::kType)
             ? static_cast<RGUIVevoMapEditor*>(control)
             : nullptr;
}

// A menu already marked for deletion counts as none: with `make` set, a new one takes its place in
// the editor's pointer. Closing passes false, so it does not build a menu just to shut it.
RGUIExportMenu* MenuOf(RGUIVevoMapEditor* editor, bool make) {
  if (editor == nullptr) return nullptr;
  if (IsControlAlive(editor->pExportMenu, RGUIExportMenu::kType) &&
      !IsControlPendingDeletion(editor->pExportMenu)) {
    return static_cast<RGUIExportMenu*>(editor->pExportMenu);
  }
  if (!make) return nullptr;
  auto* menu = new RGUIExportMenu(true, true, true, true);
  editor->pExportMenu = menu;
  return menu;
}

void AddItemTo(RGUIExportMenu* menu, const Hook::Item& i) {
  // There is no default: a kind without a case adds nothing, so a new format needs its own line.
  // The source goes to the advanced PDF item alone.
  switch (i.kind) {
    case Hook::kMap: menu->AddMapItem(); break;
    case Hook::kJpeg: menu->AddJpegItem(i.offerDropShadows, i.offerNotes, i.offerSelectedOnly); break;
    case Hook::kPng:
      menu->AddPngItem(i.offerDropShadows, i.offerClearBackground, i.offerNotes,
                       i.offerSelectedOnly);
      break;
    case Hook::kPdfSimple:
      menu->AddPdfSimpleItem(i.offerDropShadows, i.offerClearBackground, i.offerNotes,
                             i.offerSelectedOnly);
      break;
    case Hook::kPdfAdvanced:
      menu->AddPdfAdvancedItem(i.offerDropShadows, i.offerClearBackground, i.offerNotes,
                               i.offerSelectedOnly, i.source);
      break;
    case Hook::kSvg:
      menu->AddSvgItem(i.offerDropShadows, i.offerClearBackground, i.offerNotes,
                       i.offerSelectedOnly);
      break;
    case Hook::kHtml: menu->AddHtmlItem(i.offerNotes, i.offerSelectedOnly); break;
    case Hook::kOpml: menu->AddOpmlItem(i.offerNotes, i.offerSelectedOnly); break;
    case Hook::kXml: menu->AddXmlItem(i.offerNotes, i.offerSelectedOnly); break;
    case Hook::kTxt: menu->AddTxtItem(i.offerNotes, i.offerSelectedOnly); break;
    case Hook::kBmp: menu->AddBmpItem(i.offerDropShadows, i.offerNotes, i.offerSelectedOnly); break;
    case Hook::kTga: menu->AddTgaItem(i.offerDropShadows, i.offerNotes, i.offerSelectedOnly); break;
  }
}

void ResetMenu() { PendingItems().clear(); }

void AddMenuItem(const Hook::Item& item) { PendingItems().push_back(item); }

void OpenMenu(RInput* receiver, RGUIControl* source, const std::u16string& fileName, int option,
              bool openedForExport) {
  RGUIVevoMapEditor* editor = LiveEditor(receiver);
  RGUIExportMenu* menu = MenuOf(editor, true);
  if (menu == nullptr) return;
  // The menu may be one from an earlier opening, so it is reset before the waiting items go in.
  menu->Reset();
  for (const Hook::Item& item : PendingItems()) AddItemTo(menu, item);
  PendingItems().clear();
  // A source that is dead or no panel gives a null canvas; the menu is opened all the same.
  auto* canvas = source && IsControlAlive(source) ? dynamic_cast<RGUIPanel*>(source) : nullptr;
  menu->Open(editor, canvas, fileName, option, openedForExport);
}

void CloseMenu(RGUIControl* editor) {
  auto* live = editor && IsControlAlive(editor, RGUIVevoMapEditor::kType)
                   ? static_cast<RGUIVevoMapEditor*>(editor)
                   : nullptr;
  // MenuOf answers null for a null editor, so `live` needs no check of its own.
  if (RGUIExportMenu* menu = MenuOf(live, false)) menu->Close();
}

}  // namespace

void InstallExport() {
  SetJpegAsPdfWriter(&WriteJpegAsPdfForSave);
  RegisterControlType(RGUIPageSelectDialog::kType, &RGUIPageSelectDialog::Create);
  RegisterControlType(RGUIPagePreview::kType, &RGUIPagePreview::Create);
  RegisterControlType(RGUIPageGridPreview::kType, &RGUIPageGridPreview::Create);
  Hook::Calls calls;
  calls.reset = &ResetMenu;
  calls.addItem = &AddMenuItem;
  calls.open = &OpenMenu;
  calls.close = &CloseMenu;
  Hook::Install(calls);
}
