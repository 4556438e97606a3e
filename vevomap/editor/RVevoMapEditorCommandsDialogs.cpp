// The answers of the editor's dialogs: the new top-level node, and the
// "New" and "Edit" dialogs of hyperlinks, check boxes, radio buttons and a
// table's header. The content item they work on is the selected one.
#include <string>

#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RGUIResizer.h"
#include "gui/widgets/RGUISearchBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpriteTextFormat.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RGUIVevoMapNodeChild.h"
#include "vevomap/document/RVevoMapNodeChildHyperLinkInfo.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapEditorCommands.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"

namespace {

constexpr float kDefaultTitleHeight = 30.0f;
// Distance in map units, on both axes, between the pointer's place and where a new node comes to
// rest.
constexpr float kNewNodeOffset = 50.0f;
constexpr float kNewNodeMargin = 40.0f;
constexpr float kNewNodeZoomLimit = 1.5f;
constexpr int kTitleSignificance = 1;
constexpr int kRadioButtonType = 6;
// How long the message about a refused address is asked to stay, in milliseconds.
constexpr int kMessageMs = 5000;
constexpr int kBottomEdge = 0;
// The editor's preset lists: node, draw, line, back, text, select.
constexpr int kBackPresets = 3;
// Indexes into the editor's colorPresets, following the order given above; a change to that order
// has to be made here too.
constexpr int kTextPresets = 4;
constexpr int kSelectPresets = 5;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text); }

// Adds the three channels and ignores alpha, so the result runs from 0 for black to 765 for white.
int Brightness(const RColorRGBA& c) { return c.r + c.g + c.b; }

// The cast is made only after the control was found alive and of the node type. A null, dead or
// foreign control gives null, so callers need just one test.
RGUIVevoMapNode* LiveNode(RGUIControl* control) {
  return control && IsControlAlive(control, RGUIVevoMapNode::kType)
             ? static_cast<RGUIVevoMapNode*>(control)
             : nullptr;
}

RGUIVevoMapNodeChild* SelectedChild(RGUIVevoMapEditor* editor) {
  RGUIVevoMapNodeChild* child = editor->pSelectedChild;
  return child && IsControlAlive(child, RGUIVevoMapNodeChild::kType) ? child : nullptr;
}

// The selected item's control when it is alive and of the type.
RGUIControl* SelectedContentOfType(RGUIVevoMapEditor* editor, int type) {
  RGUIVevoMapNodeChild* child = SelectedChild(editor);
  RGUIControl* content = child ? child->GetContent() : nullptr;
  return content && IsControlAlive(content, type) ? content : nullptr;
}

// Unlike GetInputDialog, this never makes a dialog: callers read what the user set in the one that
// was shown, and a fresh one would hold none of it.
RGUIInputDialog* LiveDialog(RGUIVevoMapEditor* editor) {
  RGUIInputDialog* dialog = editor->pInputDialog;
  return dialog && IsControlAlive(dialog, RGUIInputDialog::kControlType) ? dialog : nullptr;
}

// A changed label: the control takes its text's height and its content's
// width, the item the control's size.
void FitToLabel(RGUIVevoMapNodeChild* child, RGUIControl* content) {
  content->AnimateHeight(content->GetTextHeight());
  content->AnimateWidth(content->GetContentWidth());
  // The item is sized last, because it takes its size from the control that was just fitted to its
  // text.
  child->AnimateToSize(content->GetPreferredWidth(), content->GetPreferredHeight());
}

// The item drawn again and its node's content and the map laid out anew.
void RefreshAround(RGUIVevoMapNodeChild* child) {
  child->Invalidate();
  child->Update();
  // An item without a live parent node is only redrawn; there is then no node to lay out and no
  // map to arrange from it.
  if (RGUIVevoMapNode* node = LiveNode(child->GetParent())) {
    node->LayoutContent(false, false);
    RelayoutFromTop(node);
  }
}

// Makes a separate control that keeps the box's state for the history. The type picks the class to
// construct, since the assignment below works through the check box type for both and cannot turn
// one into the other.
RGUICheckBox* CopyOf(const RGUICheckBox* box, int type) {
  RGUICheckBox* copy = type == kRadioButtonType ? new RGUIRadioButton(true)
                                                      : new RGUICheckBox(true);
  *copy = *box;
  return copy;
}

}  // namespace

// Opens the dialog only; the node is made when its 2002 answer arrives. Text height follows the
// selected node's title when there is one, so the new title starts out at a matching size, and is
// 30 otherwise.
void RVevoMapEditorCommands::ShowNewNodeDialog(RGUIVevoMapEditor* editor) {
  float textHeight = kDefaultTitleHeight;
  if (RGUIVevoMapNode* node = LiveNode(editor->pSelectedNode)) {
    RGUIControl* title = node->GetNodeTitleControl();
    if (title && IsControlAlive(title)) textHeight = title->GetTextHeight();
  }
  // The limit is about half of the largest sum, 765. A background of 128, 128, 128 adds up to 384
  // and counts as night, giving white text on black; 129, 128, 128 adds up to 385 and gives black
  // on white.
  const bool nightSkin = Brightness(RGUIColorManager::GetInstance().GetBackgroundColor()) <= 384;
  const RColorRGBA textColour =
      nightSkin ? RColorRGBA(255, 255, 255, 255) : RColorRGBA(0, 0, 0, 255);
  const RColorRGBA backdrop =
      nightSkin ? RColorRGBA(0, 0, 0, 255) : RColorRGBA(255, 255, 255, 255);
  // The ids passed here are the answers the dispatcher knows: 2002 for Done, 2004 for Cancel and
  // 2003 for Another.
  GetInputDialog(editor)->ShowWithTextFormat(
      Tr(u"New Node"), u"", nullptr, 0, textHeight, textColour, RColorRGBA(0, 0, 0, 0), backdrop,
      2002, 2004, editor, Tr(u"Done"), Tr(u"Cancel"), u"", u"", 2003, Tr(u"Another"), true,
      editor->colorPresets[kTextPresets].get(), editor->colorPresets[kSelectPresets].get(),
      editor->colorPresets[kBackPresets].get());
}

void RVevoMapEditorCommands::CreateNodeFromDialog(RGUIVevoMapEditor* editor,
                                                  const char16_t* text, const void* format) {
  editor->SetModified(true);
  RGUIPanel* canvas = editor->GetCanvas();
  if (!canvas) return;
  // Turns the last pointer position into the canvas's content coordinates, which is where the node
  // is created.
  const RPointF at =
      canvas->PointToContent(editor->GetScreenRect(true, false), 1.0f, GetLastPointerPosition());
  // Through the editor's table: the content insertion's operation.
  RGUIVevoMapNode* node = editor->CreateNode(text ? text : u"", at.x, at.y, false);
  if (!LiveNode(node)) return;
  // The node starts at the pointer and moves away from it: created at 200, 120 it comes to rest at
  // 250, 170.
  node->AnimateTo({at.x + kNewNodeOffset, at.y + kNewNodeOffset});
  const float margin = DpiScaleY(kNewNodeMargin);
  canvas->ScrollToControl(node, margin, margin, margin, margin, true, false, true, true, false,
                          kNewNodeZoomLimit, false, true);

  RGUIControl* title = node->GetNodeTitleControl();
  // A dead title is treated as none, so the steps below need only a null test.
  if (title && !IsControlAlive(title)) title = nullptr;
  RGUIInputDialog* dialog = LiveDialog(editor);
  RGUIEditTextMultiline* field = dialog ? dialog->GetRichTextEditor() : nullptr;
  // Alignment and background come from the dialog's own field, so they are copied only while the
  // dialog is still alive.
  if (title && field) {
    title->SetAlignment(field->GetAlignment());
    RColorRGBA background = field->GetBackgroundColor();
    // A generated colour (a theme's or a palette's) is not the user's choice.
    if (background.a == 254) background = RColorRGBA(0, 0, 0, 0);
    title->SetBackgroundColor(background);
  }

  editor->AddCreated(node, canvas->GetChildIndex(node), 7033, nullptr, nullptr, false);

  if (format && title) {
    // The caller's format is const and the unscaling changes heights in place, so it is done on a
    // copy.
    RSpriteTextFormat copy = *static_cast<const RSpriteTextFormat*>(format);
    copy.UnscaleTextHeightsForDpi();
    // Noted before the text is set, to tell a format that brings its own heights from one that
    // needs the default.
    const bool hasHeight = !copy.mpTextHeight.empty();
    node->SetTitleText(text ? text : u"", &copy);
    // Fetched again because the title was just given new text and format; the pointer from before
    // is not relied on.
    title = node->GetNodeTitleControl();
    if (title && !hasHeight) title->SetTextHeight(kDefaultTitleHeight);
    if (title) title->SetSignificance(kTitleSignificance);
  }

  RGUISearchBar* searchBar = GetSharedSearchBar();
  // An open search runs again so that its results take the new node into account.
  if (searchBar && searchBar->IsOpen()) searchBar->RunSearch();
}

// Returns false only for a refused address, before anything has changed. When the selected
// hyperlink is gone it returns true, as there is nothing left for the user to correct.
bool RVevoMapEditorCommands::ApplyHyperlink(RGUIVevoMapEditor* editor, const char16_t* label,
                                            const char16_t* address, bool record) {
  // A null address becomes an empty string, which fails the prefix test below and is refused with
  // the message.
  const std::u16string link = RStringUtils::Trimmed(address ? address : u"");
  // The lower-case copy serves the test alone: a prefix typed in capitals is accepted, and the
  // link is stored with the case the user typed. Only A to Z are converted, which is enough for
  // the two prefixes.
  std::u16string lower = link;
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  if (!lower.starts_with(u"http://") && !lower.starts_with(u"https://")) {
    ShowActionBarMessage(Tr(u"URL must start with http:// or https://"), kBottomEdge, kMessageMs);
    return false;
  }
  RGUIControl* content = SelectedContentOfType(editor, RGUIHyperLink::kType);
  if (!content) return true;
  auto* hyperLink = static_cast<RGUIHyperLink*>(content);
  // Not null here, because the content above was reached through this same item.
  RGUIVevoMapNodeChild* child = SelectedChild(editor);
  editor->SetModified(true);
  if (record) {
    // The old label and link have to be read before the setters below overwrite them. The new
    // state stores the trimmed link, the same value the control receives.
    auto* before = new RVevoMapNodeChildHyperLinkInfo;
    before->sLabel = hyperLink->GetLabel();
    before->sLink = hyperLink->GetLink();
    auto* after = new RVevoMapNodeChildHyperLinkInfo;
    after->sLabel = label ? label : u"";
    after->sLink = link;
    editor->AddChanged(child, 7019, before, after, false);
  }
  hyperLink->SetLabel(label ? label : u"");
  hyperLink->SetLink(link);
  FitToLabel(child, content);
  RefreshAround(child);
  return true;
}

// Serves check boxes and radio buttons alike; the type selects which of the two the selected
// content must be. A code of 0 changes the control without recording a step.
void RVevoMapEditorCommands::ApplyCheckText(RGUIVevoMapEditor* editor, const char16_t* text,
                                            int type, int code) {
  RGUIControl* content = SelectedContentOfType(editor, type);
  if (!content) return;
  auto* box = static_cast<RGUICheckBox*>(content);
  RGUIVevoMapNodeChild* child = SelectedChild(editor);
  editor->SetModified(true);
  // Copied before the text and colour change, so the history keeps the old state; no copy is made
  // when nothing will be recorded.
  RGUICheckBox* before = code != 0 ? CopyOf(box, type) : nullptr;
  box->SetText(text ? text : u"");
  // The colour chosen in the dialog is applied only while the dialog lives; otherwise the box
  // keeps its own.
  if (RGUIInputDialog* dialog = LiveDialog(editor)) box->SetTextColor(dialog->GetFieldTextColor(0));
  FitToLabel(child, content);
  // The second copy is taken after text, colour and fitting were applied, so the step holds the
  // finished state.
  if (code != 0) editor->AddChanged(child, code, before, CopyOf(box, type), false);
  RefreshAround(child);
}

// The item the "New" dialog added goes again, and so does the step that
// recorded it: taking the history back would undo whatever step is last
// while recording is off, and leave a step that adds an empty item again.
void RVevoMapEditorCommands::CancelNewContent(RGUIVevoMapEditor* editor) {
  if (RGUIVevoMapNodeChild* child = SelectedChild(editor)) {
    // The parent has to be looked up before the item is detached, since the node is still needed
    // afterwards for its layout and selection.
    RGUIVevoMapNode* node = LiveNode(child->GetParent());
    editor->DropLastCreation(child);
    child->DetachFromNode();
    // Deletion is deferred, after the history step is dropped and the item has left its node.
    child->DeleteLater();
    if (node) {
      // The node is only marked for layout and asked for a tick; its content is not laid out on
      // the spot.
      node->bContentLayoutPending = true;
      node->RequestTick();
      node->Invalidate();
      node->Select(true, true);
    }
  }
  // Cleared whether or not a live item was found, so the editor does not keep pointing at one that
  // is about to go.
  editor->pSelectedChild = nullptr;
  if (RVevoMapEditorFrame::IsResizerAttached(editor)) editor->pResizer->Detach();
}

// Reopens the dialog of the kind just used, with empty fields, for the selected node. Placement
// follows the node's last content item, so a run of additions stays on the same side.
void RVevoMapEditorCommands::AddAnotherContent(RGUIVevoMapEditor* editor, int id) {
  RGUIVevoMapNode* node = LiveNode(editor->pSelectedNode);
  if (!node) return;
  // Inside when the node has no content or its last item lies inside it.
  bool inside = true;
  for (int i = node->GetChildCount() - 1; i >= 0; --i) {
    RGUIControl* item = node->GetChild(i);
    // Children of other types are passed over. With an inside item, an outside item and then some
    // other control, the walk stops at the outside item and the new one goes outside too.
    if (!item || item->ctControlType != RGUIVevoMapNodeChild::kType) continue;
    inside = item->parentRelationship == 0;
    break;
  }
  switch (id) {
    case 2042:
      RVevoMapContentInsertion::AddHyperlinkDialog(node, u"", u"", inside, true, true);
      break;
    case 2047: RVevoMapContentInsertion::AddCheckBoxDialog(node, u"", inside, true, true); break;
    case 2052:
      RVevoMapContentInsertion::AddRadioButtonDialog(node, u"", inside, true, true);
      break;
    default: break;
  }
}

void RVevoMapEditorCommands::SetTableHeader(RGUIVevoMapEditor* editor, const char16_t* text) {
  RGUIControl* content = SelectedContentOfType(editor, RGUISpreadSheet::kType);
  if (!content) return;
  editor->SetModified(true);
  // A table without a title control keeps its look, but the item and its node are still refreshed.
  if (RGUIEditTextMultiline* title = static_cast<RGUISpreadSheet*>(content)->GetTitle())
    title->SetText(text ? text : u"");
  // The item is not null, as the table was found through it and nothing since has changed the
  // selection here.
  RefreshAround(SelectedChild(editor));
}
