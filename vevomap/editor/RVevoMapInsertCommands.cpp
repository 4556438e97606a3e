/*
 * Handles command ids 5001 to 5066, which add text, pictures, audio, links, check boxes, lists,
 * alarms, calendar events and tables to the selected map node. Most kinds run in steps, each a
 * further command to the editor: a request may open a file picker, ChoosePlacement settles inside
 * or outside, and Answer does the insertion. What must outlast a step lives on the editor: the
 * selected node and the pending file path. Since that selection can change or die between steps,
 * it is looked up again each time. A result of true means the id was consumed, even when nothing
 * was added.
 */
#include "vevomap/editor/RVevoMapInsertCommands.h"

#include <string>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RTime.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapNodeToolBar.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

using Insertion = RVevoMapContentInsertion;

// The one cancel answer shared by every kind of chooser, and also the lowest id OnCommand accepts.
constexpr int kChooserCancelled = 5001;
// The request kinds of the in-app browser: each starts where its last pick
// was made.
constexpr int kPictureAction = 201;
constexpr int kAudioAction = 202;
// Tested through IsControlAlive before a control is cast to RGUIEditTextMultiline, so it has to
// stay that class's type number.
constexpr int kMultiLineTextType = 42;
constexpr int kPeanutType = 87;
// The chooser sits at the node's top-right corner.
constexpr int kChooserCorner = 5;
constexpr uint32_t kChooserBlinkMs = 700;

// This platform has no camera, recorder or calendar: the hooks answer
// nothing (an implementation elsewhere posts the documented result ids).
void OpenCamera(RGUIVevoMapEditor* /*editor*/, int /*resultId*/) {}
void OpenRecorder(RGUIVevoMapEditor* /*editor*/, int /*recordedId*/, int /*failedId*/,
                  int /*doneId*/) {}
// While this is false, 5049, 5050 and 5051 are consumed without adding anything. 5052 and 5053
// bring their own event record and do not ask it.
bool HasCalendarAccess() { return false; }

// The result refers to one buffer per thread that the next call overwrites. Use it at once, and
// never use two results in the same expression: both would show the later text.
const std::u16string& Translated(const char16_t* text) {
  static thread_local std::u16string out;
  out = RLang::GetInstance().Translate(text);
  return out;
}

// The editor's pointer may outlast its node, so it is checked for life and type before use. A
// stale pointer gives null here but is left in place on the editor.
RGUIVevoMapNode* LiveSelectedNode(RGUIVevoMapEditor* editor) {
  RGUIVevoMapNode* node = editor->pSelectedNode;
  return node && IsControlAlive(node, RGUIVevoMapNode::kType) ? node : nullptr;
}

bool Setting(const char16_t* key) { return RSettings::GetBool(u"App", u"UI", key, false); }

// The placement choice of a kind: an "always" setting answers at once
// (inside wins), otherwise the chooser offers both answers at the node.
void ChoosePlacement(RGUIVevoMapEditor* editor, RGUIControl* sender, int inside, int outside,
                     bool keepNodeToolBar) {
  // With no live node, or an editor that is not interactive, the request ends here and no answer
  // is sent.
  RGUIVevoMapNode* node = LiveSelectedNode(editor);
  if (!editor->bInteractive || !node) return;
  if (keepNodeToolBar) RVevoMapSelection::CloseSidePanels(editor, false, false);
  if (Setting(u"bAlwaysAddContentInsideNode")) {
    // The answer goes back through the editor's OnCommand, just as a click in the chooser would,
    // so both ways share the code in Answer. It carries no data, which is why a picked path has to
    // be stored beforehand.
    editor->OnCommand(inside, sender, nullptr, nullptr);
    return;
  }
  if (Setting(u"bAlwaysAddContentOutsideNode")) {
    editor->OnCommand(outside, sender, nullptr, nullptr);
    return;
  }
  // Hidden only once the chooser is really needed. When a setting has answered above, hiding the
  // toolbar is left to the answer's own code.
  if (!keepNodeToolBar) RVevoMapSelection::HideNodeToolBar(editor);
  RGUIPeanutButton* chooser = editor->pPeanutButton;
  if (!chooser || !IsControlAlive(chooser, kPeanutType)) return;
  chooser->SetColorAnimated(
      RGUIColorManager::GetInstance().GetColor(RSkinColors::kAccent), kChooserBlinkMs, 0);
  // The three ids are what the chooser can send to the editor. For a link request (5027) they are
  // 5028 for inside, 5029 for outside and 5001 for cancel.
  chooser->ShowWith(node, kChooserCorner, inside, outside, kChooserCancelled, editor, node,
                    true);
}

// The node an answer adds to: the selected one, or a node that sent the
// answer while none was selected.
RGUIVevoMapNode* AnswerNode(RGUIVevoMapEditor* editor, RGUIControl* sender) {
  // The sender becomes the editor's selection and stays so after the answer. A selection pointer
  // that is set but stale is not replaced, and the result is then null.
  if (!editor->pSelectedNode && sender && IsControlAlive(sender, RGUIVevoMapNode::kType))
    editor->pSelectedNode = static_cast<RGUIVevoMapNode*>(sender);
  return LiveSelectedNode(editor);
}

// New text is inserted empty, so the hint tells the user where to type. A null or differently
// typed control is skipped, as the cast below holds for multiline text only.
void HintNewText(RGUIControl* text) {
  if (text && IsControlAlive(text, kMultiLineTextType))
    static_cast<RGUIEditTextMultiline*>(text)->SetHint(Translated(u"Enter Text"));
}

const char16_t* TextOf(void* data1) { return static_cast<const char16_t*>(data1); }

// The file kinds keep the picked path until the placement answer.
void KeepPendingPath(RGUIVevoMapEditor* editor, void* data1) {
  // A null path is stored as an empty string, replacing whatever an earlier pick left there.
  const char16_t* path = TextOf(data1);
  editor->sPendingContentPath = path ? path : u"";
}

void AddTitle(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  RVevoMapSelection::HideNodeToolBar(editor);
  // The inserter's result goes straight to HintNewText, which copes with a null one.
  HintNewText(Insertion::SetTitle(node, u"", true, true));
  editor->SetModified(true);
}

void AddBodyText(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool inside) {
  RVevoMapSelection::HideNodeToolBar(editor);
  HintNewText(Insertion::AddBodyText(node, u"", inside, true));
  editor->SetModified(true);
}

void AddCalendarEventFromRecord(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node, bool inside,
                                void* record) {
  // The record arrives as an untyped pointer, so it is checked to be a live calendar event before
  // its fields are read. The new item copies its id, title and times, with a null title becoming
  // empty.
  auto* event = static_cast<RGUIControl*>(record);
  if (!event || !IsControlAlive(event, RGUICalendarEvent::kType)) return;
  auto* from = static_cast<RGUICalendarEvent*>(event);
  const char16_t* title = from->GetText();
  Insertion::AddCalendarEvent(node, from->GetID(), title ? title : u"", from->GetStartTime(),
                              from->GetEndTime(), inside, true);
  editor->SetModified(true);
}

// The answers: each adds its kind to the node, inside or outside.
bool Answer(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data2) {
  RGUIVevoMapNode* node = AnswerNode(editor, sender);
  // Without a live node there is nothing to add to, and the id counts as consumed, even one the
  // switch below does not know.
  if (!node) return true;
  switch (id) {
    case 5005:
    case 5006:
      // Each pair of answers shares a case, and the id comparison yields the inside flag: 5005
      // gives true, 5006 gives false.
      AddBodyText(editor, node, id == 5005);
      return true;
    case 5012:
    case 5013:
    case 5014:
      editor->SetModified(true);
      // Only 5013 means outside, so 5012 and 5014 both insert inside. The path is the one kept
      // when 5011 arrived.
      Insertion::AddImageFromMapFolder(node, editor->sPendingContentPath, id != 5013, true);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5021:
    case 5022:
    case 5023:
      editor->SetModified(true);
      // As with pictures, one id of the three means outside: 5022. The path was kept by 5019.
      Insertion::AddAudio(node, editor->sPendingContentPath, id != 5022, true);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5025:
    case 5026:
    case 5037:
    case 5038:
      return true;
    case 5028:
    case 5029:
      Insertion::AddHyperlinkDialog(node, u"", u"", id == 5028, true, true);
      return true;
    case 5031:
    case 5032:
      Insertion::AddCheckBoxDialog(node, u"", id == 5031, true, true);
      return true;
    case 5034:
    case 5035:
      Insertion::AddRadioButtonDialog(node, u"", id == 5034, true, true);
      return true;
    case 5040:
    case 5041:
      Insertion::AddList(node, Translated(u"Title"), id == 5040, true, true);
      return true;
    case 5047:
    case 5048:
      Insertion::AddAlarm(node, Translated(u"New Alarm"), id == 5047, true);
      return true;
    case 5050:
    case 5051: {
      if (!HasCalendarAccess()) return true;
      // The event is named after the node. "New Event" stands in only for a null title, so an
      // empty title stays empty.
      const char16_t* title = RVevoMapNodeGeometry::GetNodeTitleText(node);
      const int64_t now = RTime::Now();
      Insertion::AddCalendarEvent(node, u"12345", title ? title : Translated(u"New Event"),
                                  now + 86400, now, id == 5050, true);
      return true;
    }
    case 5052:
    case 5053:
      // The order is reversed for this pair: the higher id, 5053, is the inside one.
      AddCalendarEventFromRecord(editor, node, id == 5053, data2);
      return true;
    case 5056:
    case 5057:
      Insertion::AddTable(node, u"Header Title", id == 5056, true);
      return true;
    default:
      return false;
  }
}

// One setting serves both toolbars. It is only stored here, so the caller rebuilds the toolbar it
// wants to see change.
void SetToolbarText(bool on) { RSettings::SetBool(u"App", u"UI", u"bShowToolbarText", on); }

}  // namespace

bool RVevoMapInsertCommands::OnCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender,
                                       void* data1, void* data2) {
  // Ids outside the range are refused before anything is touched, leaving them to other handlers.
  // A null editor is refused too, as the cases below use it unchecked.
  if (id < 5001 || id > 5066 || !editor) return false;
  switch (id) {
    case kChooserCancelled:
      // Brings back the toolbar that ChoosePlacement may have hidden before showing the chooser.
      if (RGUIVevoMapNode* node = LiveSelectedNode(editor))
        RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
      return true;
    case 5002: {
      RGUIVevoMapNode* node = LiveSelectedNode(editor);
      if (!node) return true;
      // The first text of a node becomes its title. Once it has one, further text is body text and
      // needs a placement.
      if (!node->HasTitleText(-1))
        editor->OnCommand(5003, sender, nullptr, nullptr);
      else
        Insertion::ChooseBodyTextPlacement(editor);
      return true;
    }
    case 5003:
      if (RGUIVevoMapNode* node = LiveSelectedNode(editor)) AddTitle(editor, node);
      return true;
    case 5004:
      Insertion::ChooseBodyTextPlacement(editor);
      return true;
    case 5007:
      // Unlike 5008, which opens the same picker directly, this request needs an interactive
      // editor and a live selected node, and hides the node toolbar.
      if (!editor->bInteractive || !LiveSelectedNode(editor)) return true;
      RFile::PickPictureFile(5011, editor);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5008:
      RFile::PickPictureFile(5011, editor);
      return true;
    case 5009:
      OpenCamera(editor, 5011);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5010:
      // Picker, camera and browser requests all name 5011 as their result id, so every picture
      // source continues in that one case.
      RFile::BrowsePictureFile(5011, 0, editor, Translated(u"Select Image"), u"", kPictureAction,
                               0);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5011: {
      const char16_t* path = TextOf(data1);
      // An empty pick ends the request here, before the pending path is overwritten or a chooser
      // appears.
      if (!path || !*path) return true;
      KeepPendingPath(editor, data1);
      ChoosePlacement(editor, sender, 5012, 5013, false);
      return true;
    }
    case 5015:
      if (!editor->bInteractive) return true;
      RFile::PickMusicFile(5019, editor);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5016:
      // The three ids are the recorder's outcomes: 5019 continues like a picked audio file, 5020
      // shows the failure message and 5042 is consumed without further action.
      OpenRecorder(editor, 5019, 5020, 5042);
      return true;
    case 5017:
      RFile::PickMusicFile(5019, editor);
      return true;
    case 5018:
      RFile::BrowseAudioFile(5019, 0, editor, Translated(u"Select Audio"), u"", kAudioAction, 0);
      RVevoMapSelection::HideNodeToolBar(editor);
      return true;
    case 5019:
      KeepPendingPath(editor, data1);
      // The last argument keeps the node toolbar up and closes the side panels instead, where the
      // picture case hides the toolbar.
      ChoosePlacement(editor, sender, 5021, 5022, true);
      return true;
    case 5020:
      ShowActionBarMessage(Translated(u"Failed to launch recorder."), 0, 5000);
      return true;
    case 5024:
      ChoosePlacement(editor, sender, 5025, 5026, true);
      return true;
    case 5027:
      ChoosePlacement(editor, sender, 5028, 5029, false);
      return true;
    case 5030:
      ChoosePlacement(editor, sender, 5031, 5032, false);
      return true;
    case 5033:
      ChoosePlacement(editor, sender, 5034, 5035, false);
      return true;
    case 5036:
      ChoosePlacement(editor, sender, 5037, 5038, false);
      return true;
    case 5039:
      ChoosePlacement(editor, sender, 5040, 5041, false);
      return true;
    case 5046:
      ChoosePlacement(editor, sender, 5047, 5048, false);
      return true;
    case 5049:
      // Goes straight to the inside answer, with no placement choice.
      if (HasCalendarAccess()) editor->OnCommand(5050, sender, nullptr, nullptr);
      return true;
    case 5055:
      ChoosePlacement(editor, sender, 5056, 5057, false);
      return true;
    case 5042:
    case 5054:
    case 5060:
    case 5063:
    case 5066:
      return true;
    case 5043:
    // These ids lie in the range but are reported as not handled, unlike the group above, which is
    // consumed silently.
    case 5044:
    case 5045:
      return false;
    case 5058:
    case 5059:
      SetToolbarText(id == 5058);
      // The setting is stored first, so the rebuilt toolbar can pick it up. Without a live node
      // only the setting changes.
      if (RGUIVevoMapNode* node = LiveSelectedNode(editor))
        RVevoMapNodeToolBar::BuildNodeToolBar(editor, node);
      return true;
    case 5061:
    case 5062:
      SetToolbarText(id == 5061);
      RVevoMapContentToolBar::BuildContentToolBar(editor, editor->pSelectedChild, true);
      return true;
    case 5064:
    case 5065: {
      RGUIVevoMapNodeChild* child = editor->pSelectedChild;
      // The life check has to come before GetContentType, which reads the child. Only a child
      // holding a hyperlink goes on.
      if (!child || !IsControlAlive(child, RGUIVevoMapNodeChild::kType) ||
          child->GetContentType() != RGUIHyperLink::kType)
        return true;
      editor->SetModified(true);
      RGUIContextMenu::CloseAllContextMenus();
      return true;
    }
    default:
      // Whatever is left is taken as a placement answer. This is the only case that passes on
      // data2, which 5052 and 5053 need for their event record.
      return Answer(editor, id, sender, data2);
  }
}
