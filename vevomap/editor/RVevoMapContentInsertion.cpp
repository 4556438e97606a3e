// Content of every kind added to a node, its first place and its undo
// step, the add dialogs and the choice where a body text goes. The new
// nodes are RVevoMapNodeCreation.cpp's.
#include "vevomap/editor/RVevoMapContentInsertion.h"

#include <algorithm>
#include <functional>

#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RCalendarEventRecord.h"
#include "gui/content/RGUIAlarm.h"
#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUICalendarEvent.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIListEditor.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIPeanutButton.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIRichTextEditor.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/editor/RVevoMapCommandSlots.h"
#include "vevomap/editor/RVevoMapContentToolBar.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"
#include "vevomap/editor/RVevoMapSelection.h"

namespace {

// FindTitle compares this with ctControlType before it casts to RGUIEditTextMultiline, so it has
// to stay equal to that class's type id.
constexpr int kMultilineTextType = 42;
// The significance is the one mark that tells a title from a body text: MakeTextBox writes it and
// FindTitle reads it back, so the two values must differ.
constexpr int kTitleSignificance = 1;
constexpr int kBodySignificance = 3;
constexpr int kContentSelected = 4008;
constexpr int kOpenSelectedContent = 4014;
constexpr int kListEditorDone = 4032;
constexpr int kListEditorCancel = 4033;
constexpr int kTextSizeChanged = 4044;
// ChooseBodyTextPlacement either sends the inside or outside id to the editor itself or gives it
// to the chooser, so one handler serves the stored preference and the user's click.
constexpr int kPlaceInside = 5005;
constexpr int kPlaceOutside = 5006;
constexpr int kPlaceCancel = 5001;

// Each kind of content passes its own code through RecordContentCreated to AddCreated, which files
// the undo step under it.
constexpr int kTitleCreated = 7001;
constexpr int kBodyTextCreated = 7002;
constexpr int kAudioCreated = 7004;
constexpr int kHyperlinkCreated = 7005;
constexpr int kListCreated = 7006;
constexpr int kCheckBoxCreated = 7007;
constexpr int kRadioButtonCreated = 7008;
constexpr int kAlarmCreated = 7010;
constexpr int kCalendarEventCreated = 7011;
constexpr int kTableCreated = 7012;

constexpr float kTextHeight = 25.0f;
constexpr float kTitleTextHeight = 30.0f;
// Without an editor to take the theme's colours from.
constexpr RColorRGBA kDefaultTextColour{0, 0, 0, 254};
constexpr RColorRGBA kDefaultLabelColour{20, 20, 20, 254};

// The dialogs' answers: done, cancel, another.
struct DialogIds {
  int done;
  int cancel;
  int another;
};
// The dialogs share one input dialog and have the editor as receiver, so the ids must not overlap:
// the id of the answer is what tells a check box from a radio button or a hyperlink.
constexpr DialogIds kCheckBoxDialog{2044, 2046, 2047};
constexpr DialogIds kRadioButtonDialog{2049, 2051, 2052};
constexpr DialogIds kHyperlinkDialog{2039, 2041, 2042};

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

// Null means either that the node has no editor or that the stored pointer is no longer a live
// editor; callers treat both alike. The node itself is dereferenced unchecked and must not be
// null.
RGUIVevoMapEditor* LiveEditor(const RGUIVevoMapNode* node) {
  RGUIVevoMapEditor* editor = node->GetEditor();
  return editor && IsControlAlive(editor, RGUIVevoMapEditor::kType) ? editor : nullptr;
}

bool IsLiveNode(const RGUIVevoMapNode* node) {
  return node && IsControlAlive(node, RGUIVevoMapNode::kType);
}

// The width of a sized item: the node's content width within 200 .. 400.
float ItemWidth(const RGUIVevoMapNode* node) {
  // A content rect 150 wide gives 200, one of 320 stays 320 and one of 900 gives 400. In a narrow
  // node the item may therefore be wider than the content it joins.
  const RRectF rect = RVevoMapNodeGeometry::GetContentRect(node);
  return std::clamp(rect.right - rect.left, 200.0f, 400.0f);
}

// Wraps the content, relationship from inside, and appends the item as the
// node's last child.
RGUIVevoMapNodeChild* AppendItem(RGUIVevoMapNode* node, RGUIControl* content, bool inside,
                                 bool keepShadow) {
  // May be null, in which case the item is still created and added to the node, just without an
  // editor.
  RGUIVevoMapEditor* editor = LiveEditor(node);
  auto* item = new RGUIVevoMapNodeChild(content, editor, false);
  // 0 stands for inside and 1 for outside. PlaceNewContent looks for the 1 on earlier items and
  // RecordContentCreated saves the value, so it has to be set before either runs.
  item->parentRelationship = inside ? 0 : 1;
  if (!keepShadow) item->dropShadow.reset();
  // The content sits within its wrapper in both cases, so it gets 0 even when the wrapper itself
  // is placed outside the node.
  content->ApplyParentRelationship(0);
  // The count before the call is the new index: with three children the item lands at 3.
  // RecordContentCreated depends on the item being last.
  node->AddChild(item, node->GetChildCount());
  item->SetEditor(editor);
  return item;
}

// Places and records the new item, then lays the node and the map out.
void SettleItem(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, bool inside, float w,
                float h, float ow, float oh, bool animate, int code) {
  // The one width w serves as both minimum and maximum, so an inside item gets exactly w. Zeros
  // for the sizes make PlaceNewContent skip the sizing, and the item keeps the size it has.
  RVevoMapContentInsertion::PlaceNewContent(node, item, inside, w, w, h, ow, oh, animate);
  // Recording has to follow placing, because the undo record copies the item's target position.
  RVevoMapContentInsertion::RecordContentCreated(node, item, code);
  item->GetContent()->Update();
  // The node's own content is laid out first, then the map from the top, so the map layout works
  // with the node as it is after the new item.
  RVevoMapNodeGeometry::LayoutContent(node, false, false);
  RVevoMapLayout::RelayoutFromTop(node);
}

// The canvas is drawn and measured again, and the node whose content
// changed laid out again with its items: invalidating every canvas child
// would lay out every node of the map for one new item.
void InvalidateCanvas(RGUIVevoMapEditor* editor, RGUIVevoMapNode* node) {
  if (RGUIPanel* canvas = editor->GetCanvas()) canvas->Invalidate();
  if (node) node->InvalidateAll(true);
}

// The editor's one input dialog.
RGUIInputDialog* EnsureInputDialog(RGUIVevoMapEditor* editor) {
  return RVevoMapEditorCommands::GetInputDialog(editor);
}

// The title is translated here, so callers pass the untranslated text.
void ShowLabelDialog(RGUIVevoMapEditor* editor, const std::u16string& title,
                     const DialogIds& ids, const RColorRGBA& textColour) {
  RGUIInputDialog* dialog = EnsureInputDialog(editor);
  dialog->SetupField(0, Tr(u"Text"), u"", u"", u"", true, textColour);
  dialog->Show(0, Tr(title), ids.done, ids.cancel, editor, Tr(u"Done"), Tr(u"Cancel"),
               ids.another, Tr(u"Another"));
}

void ShowHyperlinkDialog(RGUIVevoMapEditor* editor, const std::u16string& link) {
  RGUIInputDialog* dialog = EnsureInputDialog(editor);
  const RColorRGBA text = SkinText();
  dialog->SetupField(0, Tr(u"Label"), u"", u"", u"", false, text);
  // The link is preset in the second field. While the dialog is used, AddHyperlinkDialog leaves
  // the link off the control itself.
  dialog->SetupField(1, Tr(u"https:// website, youtube, image"), link, u"", u"", false, text);
  dialog->Show(1, Tr(u"New Hyperlink"), kHyperlinkDialog.done, kHyperlinkDialog.cancel, editor,
               Tr(u"Done"), Tr(u"Cancel"), kHyperlinkDialog.another, Tr(u"Another"));
}

// Finish F: the new item is the selected content, its dialog shows, the
// item is selected as asked, its tool bar built, the node expanded.
using ShowDialog = std::function<void(RGUIVevoMapEditor*)>;

void FinishWithSelection(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, bool inside,
                         bool select, const ShowDialog& showDialog) {
  RGUIVevoMapEditor* editor = LiveEditor(node);
  // Without a live editor the item stays in the node, placed and sized, but nothing is selected,
  // shown or expanded.
  if (!editor) return;
  // Set even when select is false, and before the dialog opens, so the new item is already the
  // editor's selected content while the dialog is on screen.
  editor->pSelectedChild = item;
  if (showDialog) showDialog(editor);
  RVevoMapNodeGeometry::FinishContentInsertion(node, item, inside, select);
  RVevoMapContentToolBar::BuildContentToolBar(editor, item, false);
  InvalidateCanvas(editor, node);
  RVevoMapLayout::Expand(node, false);
}

// The selection steps of a text or a list: the node activated (inside) or
// deselected, its tool bar hidden, the item highlighted and reported.
void SelectNewItem(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item, bool inside) {
  // Selection is fixed to true here, so callers test their own select flag before they call.
  RVevoMapNodeGeometry::FinishContentInsertion(node, item, inside, true);
}

// A check box or a radio button with its label.
RGUIControl* AddLabelled(RGUIVevoMapNode* node, RGUICheckBox* box, const std::u16string& label,
                         bool inside, bool select, int code, const DialogIds& ids,
                         const std::u16string& dialogTitle, bool showDialog) {
  RGUIVevoMapEditor* editor = LiveEditor(node);
  // The text height, label and colour are set before the box is wrapped and settled, so the layout
  // steps already see the final label.
  box->SetTextHeight(kTextHeight);
  box->SetText(label.c_str());
  box->SetTextColor(editor ? editor->themeStyle.cBodyText : kDefaultLabelColour);
  RGUIVevoMapNodeChild* item = AppendItem(node, box, inside, false);
  // Inside, the box is as wide as ItemWidth and 30 high; outside it is 250 by 30.
  SettleItem(node, item, inside, ItemWidth(node), 30, 250, 30, true, code);
  ShowDialog dialog;
  // The lambda refers to this function's parameters and must run before the function returns.
  // FinishWithSelection calls it directly and does not keep it. Without a dialog the function
  // object stays empty, which FinishWithSelection tests.
  if (showDialog)
    dialog = [&](RGUIVevoMapEditor* e) { ShowLabelDialog(e, dialogTitle, ids, box->GetTextColor()); };
  FinishWithSelection(node, item, inside, select, dialog);
  return box;
}

// Walks the node's direct children in order and returns the first title, or null. The text box is
// never a direct child: it is child 0 of its RGUIVevoMapNodeChild wrapper, so both levels are
// checked.
RGUIEditTextMultiline* FindTitle(const RGUIVevoMapNode* node) {
  for (int i = 0; i < node->GetChildCount(); ++i) {
    RGUIControl* item = node->GetChild(i);
    if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    RGUIControl* content = item->GetChild(0);
    // The type test has to come before the cast, since the content may be a picture, a list or
    // another control without a significance.
    if (content && content->ctControlType == kMultilineTextType &&
        static_cast<RGUIEditTextMultiline*>(content)->GetSignificance() == kTitleSignificance)
      return static_cast<RGUIEditTextMultiline*>(content);
  }
  return nullptr;
}

// A new title (significance 1) or body text (3).
RGUIControl* AddText(RGUIVevoMapNode* node, const std::u16string& text, bool inside,
                     bool select, bool title) {
  RGUIVevoMapEditor* editor = LiveEditor(node);
  RGUIEditTextMultiline* box = RVevoMapContentInsertion::MakeTextBox(editor, text, title);
  RGUIVevoMapNodeChild* item = AppendItem(node, box, inside, false);
  // The notifications name the wrapper, so they can be set only once AppendItem has created it.
  RGUIVevoMapNodeChild::SetTextNotifications(box, RGUIVevoMapNodeChild::kTextIds, item);
  // The zero sizes leave the text box at its own size. The flag title doubles as animate: inside
  // the node, a title goes through SetChildLayoutPosition while a body text is put in place by
  // SetPosition.
  SettleItem(node, item, inside, 0, 0, 0, 0, title, title ? kTitleCreated : kBodyTextCreated);
  // Without an editor the text is still added and placed; selecting, redrawing and expanding are
  // left out.
  if (!editor) return box;
  if (select) {
    // The item is selected before text editing begins on it, so the editing starts on the item
    // that is already highlighted.
    SelectNewItem(node, item, inside);
    RVevoMapSelection::BeginTextEditing(item);
  }
  InvalidateCanvas(editor, node);
  RVevoMapLayout::Expand(node, false);
  return box;
}

}  // namespace

// ---- Texts ----

RGUIEditTextMultiline* RVevoMapContentInsertion::MakeTextBox(RGUIVevoMapEditor* editor,
                                                             const std::u16string& text,
                                                             bool title) {
  // The box belongs to no parent yet: the caller has to put it into a node, as AddText does
  // through AppendItem, or delete it. The editor may be null.
  auto* box = new RGUIEditTextMultiline(false);
  box->SetSizeLimits(true, kTextSizeChanged, 50, 801, 20, 801, 500, true);
  box->SetSignificance(title ? kTitleSignificance : kBodySignificance);
  // The presets stay owned by the editor; the box is given plain pointers to them, or null when
  // there is no editor.
  box->SetFormatButtonOptions(true, editor ? editor->colorPresets[4].get() : nullptr,
                              editor ? editor->colorPresets[5].get() : nullptr,
                              editor ? editor->colorPresets[3].get() : nullptr, 1, 0.66f);
  box->SetContentMargins(2, 2);
  if (title) box->SetAlignment(1);
  box->SetTextHeight(title ? kTitleTextHeight : kTextHeight);
  box->SetText(text.c_str());
  // Without an editor, title and body text share one default colour; otherwise each takes its own
  // colour from the theme.
  box->SetTextColor(!editor ? kDefaultTextColour
                    : title ? editor->themeStyle.cTitleText
                            : editor->themeStyle.cBodyText);
  box->SetShowBackground(false);
  if (!title) box->RequestSnapshot(1.0f, 500);
  return box;
}

RGUIControl* RVevoMapContentInsertion::SetTitle(RGUIVevoMapNode* node, const std::u16string& title,
                                                bool inside, bool select) {
  if (!node) return nullptr;
  // A node keeps one title: if FindTitle finds one, just its text is replaced, and inside and
  // select have no effect. The existing box is returned, so the caller can't assume a new control.
  if (RGUIEditTextMultiline* existing = FindTitle(node)) {
    existing->SetText(title.c_str());
    return existing;
  }
  return AddText(node, title, inside, select, true);
}

RGUIControl* RVevoMapContentInsertion::AddBodyText(RGUIVevoMapNode* node,
                                                   const std::u16string& text, bool inside,
                                                   bool select) {
  if (!node) return nullptr;
  // Unlike SetTitle there is no search for an existing text, so each call adds another box.
  return AddText(node, text, inside, select, false);
}

// ---- Pictures ----

RGUIControl* RVevoMapContentInsertion::AddImageFromMapFolder(RGUIVevoMapNode* node,
                                                             const std::u16string& path,
                                                             bool inside, bool /*select*/) {
  if (!node) return nullptr;
  auto* view = new RGUIImageView(false);
  // There is no wrapper yet to hold the choice of inside or outside, so the view carries it itself
  // until the node takes it as content.
  view->ApplyParentRelationship(inside ? 0 : 1);
  // Until it reports, the view is the editor's (the node takes it as
  // content when it has loaded).
  RVevoMapCommandSlots::AddPendingLoad(node, view);
  const std::u16string folder = node->GetDocumentCacheFolder() + u"/Images";
  // The result is reported to the node as 6062 or 6063. The returned view is therefore not yet a
  // child of the node, and callers must not treat it as placed content.
  view->LoadImage(path, folder, 6062, 6063, node, false, false, 0.0f, 1);
  return view;
}

RGUIControl* RVevoMapContentInsertion::AddImageFromFile(RGUIVevoMapNode* node,
                                                        const std::u16string& path,
                                                        bool inside) {
  if (!node) return nullptr;
  auto* view = new RGUIImageView(false);
  // This overload has no report ids and no receiver. The view goes into the node straight after
  // the call, with no pending entry.
  view->LoadImage(path, u"", false, false, 0.0f, 0);
  RVevoMapNodeGeometry::InsertContentChild(node, view, inside);
  return view;
}

// ---- Audio ----

RGUIControl* RVevoMapContentInsertion::AddAudio(RGUIVevoMapNode* node, const std::u16string& path,
                                                bool inside, bool select) {
  if (!node) return nullptr;
  auto* player = new RGUIAudioPlayer(false);
  player->SetLoadOnlyWhenPlaying(true);
  player->SetDisabled(true, true);
  player->ApplyParentRelationship(0);
  player->SetShowMilliseconds(false);
  // Loading comes before the player is wrapped, so a failed file leaves the node without a new
  // item and without an undo step; the user gets a message and the caller null.
  if (!player->LoadAudioFile(path)) {
    ShowActionBarMessage(Tr(u"Failed to load the audio."), 1, 5000);
    // The player has no parent at this point, so it must be deleted here, but only if it is still
    // alive after the failed load.
    if (IsControlAlive(player)) delete player;
    return nullptr;
  }
  // Audio keeps the wrapper's drop shadow; the other callers of AppendItem have it removed.
  RGUIVevoMapNodeChild* item = AppendItem(node, player, inside, true);
  const float w = ItemWidth(node);
  // Inside, the player is 200 high at ItemWidth; outside it is 200 by 180. As in SettleItem,
  // placing comes before recording.
  PlaceNewContent(node, item, inside, w, w, 200, 200, 180, true);
  RecordContentCreated(node, item, kAudioCreated);
  RVevoMapNodeGeometry::LayoutContent(node, false, false);
  RVevoMapLayout::RelayoutFromTop(node);
  RVevoMapNodeGeometry::FinishContentInsertion(node, item, inside, select);
  RGUIVevoMapEditor* editor = LiveEditor(node);
  if (!editor) return player;
  RVevoMapContentToolBar::BuildContentToolBar(editor, item, false);
  InvalidateCanvas(editor, node);
  RVevoMapLayout::Expand(node, false);
  // Audio marks the map as modified and asks for an autosave at once, after the item is placed,
  // recorded and laid out.
  editor->SetModified(true);
  editor->AutoSave(false);
  return player;
}

// ---- Labelled contents ----

RGUIControl* RVevoMapContentInsertion::AddHyperlinkDialog(RGUIVevoMapNode* node,
                                                          const std::u16string& label,
                                                          const std::u16string& link,
                                                          bool inside, bool select,
                                                          bool showDialog) {
  if (!node) return nullptr;
  auto* hyperlink = new RGUIHyperLink(false);
  hyperlink->SetTextHeight(kTextHeight);
  hyperlink->SetUnderline(true);
  hyperlink->SetLabel(label);
  // With a dialog the link goes into its second field instead; without one, an empty link leaves
  // the control's link unset.
  if (!showDialog && !link.empty()) hyperlink->SetLink(link);
  RGUIVevoMapNodeChild* item = AppendItem(node, hyperlink, inside, false);
  // Inside, the height is 50 at ItemWidth; outside the item is 200 by 65. Alarms and calendar
  // events use the same sizes.
  SettleItem(node, item, inside, ItemWidth(node), 50, 200, 65, true, kHyperlinkCreated);
  ShowDialog dialog;
  if (showDialog) dialog = [&](RGUIVevoMapEditor* e) { ShowHyperlinkDialog(e, link); };
  FinishWithSelection(node, item, inside, select, dialog);
  return hyperlink;
}

RGUIControl* RVevoMapContentInsertion::AddCheckBoxDialog(RGUIVevoMapNode* node,
                                                         const std::u16string& label, bool inside,
                                                         bool select, bool showDialog) {
  // Tested before the check box is created, because nothing would own the new control if there
  // were no node.
  if (!node) return nullptr;
  return AddLabelled(node, new RGUICheckBox(false), label, inside, select, kCheckBoxCreated,
                     kCheckBoxDialog, u"New Check Box", showDialog);
}

RGUIControl* RVevoMapContentInsertion::AddRadioButtonDialog(RGUIVevoMapNode* node,
                                                            const std::u16string& label,
                                                            bool inside, bool select,
                                                            bool showDialog) {
  if (!node) return nullptr;
  // The radio button is passed as an RGUICheckBox, so it shares the whole path of the check box
  // and differs in its undo code, dialog ids and title.
  return AddLabelled(node, new RGUIRadioButton(false), label, inside, select,
                     kRadioButtonCreated, kRadioButtonDialog, u"New Radio Button", showDialog);
}

RGUIControl* RVevoMapContentInsertion::AddAlarm(RGUIVevoMapNode* node, const std::u16string& title,
                                                bool inside, bool select) {
  if (!node) return nullptr;
  auto* alarm = new RGUIAlarm(false);
  // A fixed red rather than a theme colour, so an alarm looks the same under every theme and needs
  // no editor.
  alarm->SetTextColor({221, 51, 51, 255});
  alarm->SetTextHeight(kTextHeight);
  alarm->SetText(title.c_str());
  RGUIVevoMapNodeChild* item = AppendItem(node, alarm, inside, false);
  SettleItem(node, item, inside, ItemWidth(node), 50, 200, 65, true, kAlarmCreated);
  // The empty function means that no dialog is shown.
  FinishWithSelection(node, item, inside, select, {});
  return alarm;
}

RGUIControl* RVevoMapContentInsertion::AddCalendarEvent(RGUIVevoMapNode* node,
                                                        const std::u16string& eventId,
                                                        const std::u16string& title,
                                                        int64_t start, int64_t end, bool inside,
                                                        bool select) {
  if (!node) return nullptr;
  auto* event = new RGUICalendarEvent(false);
  // The event's own update path stores identifier, title and both times.
  RCalendarEventRecord record{eventId, title, start, end};
  // The record is a local variable passed by pointer, so the event has to take over what it needs
  // before the call returns.
  event->OnCommand(RGUICalendarEvent::kEventUpdatedId, nullptr, nullptr, &record);
  RGUIVevoMapNodeChild* item = AppendItem(node, event, inside, false);
  // Fitting comes before SettleItem, so the explicit size set there is applied last.
  event->FitToContent();
  SettleItem(node, item, inside, ItemWidth(node), 50, 200, 65, true, kCalendarEventCreated);
  FinishWithSelection(node, item, inside, select, {});
  return event;
}

// ---- List and table ----

RGUIControl* RVevoMapContentInsertion::AddList(RGUIVevoMapNode* node, const std::u16string& title,
                                               bool inside, bool select, bool openEditor) {
  if (!node) return nullptr;
  auto* list = new RGUIDetailListWithBar(false);
  list->SetTextHeight(kTextHeight);
  list->SetTitle(title);
  // The inner list may be null; its options are then skipped and the rest of the control is still
  // set up.
  if (RGUIDetailList* items = list->GetList()) {
    items->SetShowImages(false);
    items->SetShowSubMenus(false);
    items->SetFixedLayoutType(0);
  }
  list->fToolBarHeight = 45;
  list->SetListBackColor({255, 255, 200, 254});
  list->SetPanelColor(RGUIColorManager::GetInstance().GetColor(1));
  list->SetTitleColor(RGUIColorManager::GetInstance().GetColor(7));
  RGUIVevoMapNodeChild* item = AppendItem(node, list, inside, false);
  SettleItem(node, item, inside, ItemWidth(node), 200, 300, 250, true, kListCreated);
  RGUIVevoMapEditor* editor = LiveEditor(node);
  if (!editor) return list;
  // With select false the item is not highlighted, yet the next line makes it the editor's
  // selected content all the same.
  if (select) SelectNewItem(node, item, inside);
  editor->pSelectedChild = item;
  // The list editor opens only in an interactive editor, while no notes editor is visible and when
  // the list editor is alive. The alive test on the notes editor stands before bVisible is read,
  // since the stored pointer may be stale.
  if (openEditor && editor->bInteractive &&
      !(editor->pNotesEditor && IsControlAlive(editor->pNotesEditor) &&
        editor->pNotesEditor->bVisible) &&
      editor->pListEditor && IsControlAlive(editor->pListEditor))
    editor->pListEditor->OpenForList(list, kListEditorDone, kListEditorCancel, editor);
  InvalidateCanvas(editor, node);
  RVevoMapLayout::Expand(node, false);
  return list;
}

RGUIControl* RVevoMapContentInsertion::AddTable(RGUIVevoMapNode* node, const std::u16string& header,
                                                bool inside, bool select) {
  if (!node) return nullptr;
  auto* table = new RGUISpreadSheet(false);
  table->SetTitleText(header);
  // A new table starts with three columns and three rows, so that it has cells and a size before
  // it is fitted and placed.
  for (const char16_t* column : {u"Column 1", u"Column 2", u"Column 3"}) table->AddColumn(column);
  for (const char16_t* row : {u"Row 1", u"Row 2", u"Row 3"}) table->AddRow(row);
  RGUIVevoMapNodeChild* item = AppendItem(node, table, inside, false);
  // The table sets its own size: it is fitted, the wrapper updated, and SettleItem then gets zeros
  // so that PlaceNewContent does not override it.
  table->FitToContent();
  item->Update();
  SettleItem(node, item, inside, 0, 0, 0, 0, false, kTableCreated);
  RGUIVevoMapEditor* editor = LiveEditor(node);
  if (!editor) return table;
  editor->pSelectedChild = item;
  // The command carries no payload that names the table, so pSelectedChild has to be set before it
  // is sent.
  if (select) node->OnCommand(kOpenSelectedContent, node, nullptr, nullptr);
  InvalidateCanvas(editor, node);
  RVevoMapLayout::Expand(node, false);
  return table;
}

// ---- Place and record ----

void RVevoMapContentInsertion::PlaceNewContent(RGUIVevoMapNode* node, RGUIVevoMapNodeChild* item,
                                               bool inside, float minWidth, float maxWidth,
                                               float height, float outsideWidth,
                                               float outsideHeight, bool animate) {
  if (!node || !item) return;
  if (inside) {
    const RRectF rect = RVevoMapNodeGeometry::GetContentRect(node);
    // The item goes 5 below the extent of the node's children: an extent of 120 gives a top of
    // 125, aligned with the left edge of the content rect.
    const float bottom = node->GetChildrenExtent().y;
    if (animate)
      RVevoMapNodeGeometry::SetChildLayoutPosition(item, rect.left, bottom + 5.0f);
    else
      item->SetPosition(rect.left, bottom + 5.0f);
    // All three values must be above zero; a single zero leaves the item's size alone.
    if (minWidth > 0 && maxWidth > 0 && height > 0) {
      // The content width is capped at maxWidth and then raised to minWidth, so the minimum wins.
      // With limits 200 and 400, a width of 300 stays 300, 150 becomes 200 and 900 becomes 400.
      float w = std::min(rect.right - rect.left, maxWidth);
      if (w <= minWidth) w = minWidth;
      RVevoMapNodeGeometry::SetChildLayoutSize(item, w, height);
    }
    return;
  }
  // The size is set before the position, because the centring at the end uses the item's preferred
  // width and height. The animate flag plays no part outside the node.
  if (outsideWidth > 0 && outsideHeight > 0)
    RVevoMapNodeGeometry::SetChildLayoutSize(item, outsideWidth, outsideHeight);
  if (node->GetChildCount() >= 2) {
    // Searches backwards from the sibling just before the item, so the nearest earlier outside
    // item is the one the new item is offset from.
    for (int i = node->GetChildIndex(item) - 1; i >= 0; --i) {
      RGUIControl* before = node->GetChild(i);
      if (!before || before->ctControlType != RGUIVevoMapNodeChild::kType ||
          before->parentRelationship != 1)
        continue;
      // Target values are used because the earlier item may still be moving. An item heading for
      // (50, -165) puts the new one at (100, -115), so the two don't cover each other fully.
      RVevoMapNodeGeometry::SetChildLayoutPosition(item, before->GetTargetX() + 50.0f,
                                                   before->GetTargetY() + 50.0f);
      return;
    }
  }
  const float w = item->GetPreferredWidth();
  const float h = item->GetPreferredHeight();
  // The first outside item is centred above the node with a gap of 100. For a node 300 wide and an
  // item of 200 by 65, x is 50 and y is -165.
  item->SetPosition((node->GetPreferredWidth() - w) * 0.5f, -(h + 100.0f));
}

void RVevoMapContentInsertion::RecordContentCreated(RGUIVevoMapNode* node,
                                                    RGUIVevoMapNodeChild* item, int code) {
  if (!node || !item) return;
  RGUIVevoMapEditor* editor = LiveEditor(node);
  // A missing or disabled editor gets no undo step; the content itself stays in the node.
  if (!editor || !editor->IsEnabled()) return;
  auto* record = new RVevoMapNodeChildMovementInfo();
  // The target position is stored, not the current one, so an item still being animated is
  // recorded at its final place.
  record->x = item->GetTargetX();
  record->y = item->GetTargetY();
  record->parentRelationship = item->parentRelationship;
  record->rContentRect = RVevoMapNodeGeometry::GetContentRect(node);
  record->pNode = node;
  // The index is that of the last child, which is right because AppendItem has just put the item
  // there. Adding another child before this call would record the wrong index.
  editor->AddCreated(item, node->GetChildCount() - 1, code, record, nullptr, false);
}

// ---- Where a body text goes ----

void RVevoMapContentInsertion::ChooseBodyTextPlacement(RGUIVevoMapEditor* editor) {
  if (!editor || !editor->bInteractive || !IsLiveNode(editor->pSelectedNode)) return;
  // The inside setting is tested first, so it wins if both are on. Either setting sends the
  // command directly, and the chooser does not appear.
  if (RSettings::GetBool(u"App", u"UI", u"bAlwaysAddContentInsideNode", false)) {
    editor->OnCommand(kPlaceInside, nullptr, nullptr, nullptr);
    return;
  }
  if (RSettings::GetBool(u"App", u"UI", u"bAlwaysAddContentOutsideNode", false)) {
    editor->OnCommand(kPlaceOutside, nullptr, nullptr, nullptr);
    return;
  }
  // The node's tool bar is hidden before the chooser is shown at the same node, so the two are not
  // up together.
  editor->HideNodeToolBar();
  RGUIPeanutButton* chooser = editor->pPeanutButton;
  // The stored pointer is checked for life and type before use; without a live chooser no
  // placement command is sent.
  if (!chooser || !IsControlAlive(chooser, RGUIPeanutButton::kType)) return;
  chooser->SetColorAnimated(SkinAccent(), 700, 0);
  chooser->ShowWith(editor->pSelectedNode, 0, kPlaceInside, kPlaceOutside, kPlaceCancel, editor,
                    nullptr, true);
}
