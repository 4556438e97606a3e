// The wizard's previews: the task that fills the choice list (layout
// schemas at step 0, palettes at step 1) and what a choice does to the
// shown preview and its base copy.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/RAppClock.h"
#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "foundation/RSettings.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "newmap/RGUIVevoMapWizard.h"
#include "newmap/RNewMapLayout.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RColorSchemaList.h"
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "styles/RGUIPaletteButton.h"
#include "styles/RThemeTables.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/editor/RVevoMapColorSchemas.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapContentInsertion.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapSelection.h"
#include "vevomap/editor/RVevoMapThemes.h"

namespace {

// Looks the text up in the language table; the second argument stays empty at this wrapper's
// calls.
std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

// Second-level nodes over all tree layouts, which the progress counts.
constexpr int kProgressSteps = 88;
// How long, in milliseconds, a blank map's preview stays expanded after a palette choice before
// TickPreviewEffects folds it again.
constexpr int64_t kRecollapseMs = 1200;

using RNewMapLayout::Skin;

RColorRGBA WithAlpha(RColorRGBA colour, uint8_t alpha) {
  colour.a = alpha;
  return colour;
}

// A preview node is a bare shape: no title.
void StylePreviewNode(RGUIVevoMapNode* node, const RColorRGBA& text, const RColorRGBA& frame) {
  // The title normally sits in an item that is a direct child of the node, and then the whole item
  // goes, so no empty holder is left behind. A title held any other way is taken out of its own
  // parent instead.
  if (RGUIControl* title = node->GetNodeTitleControl()) {
    RGUIControl* item = title->parent;
    if (item && item->parent == node)
      node->DeleteChild(item);
    else if (title->parent)
      title->parent->DeleteChild(title);
  }
  node->SetTextColor(WithAlpha(text, 254));
  node->cFrameColor = frame;
  node->fFrameThickness = 10;
  node->SetFrameColor();
  node->LayoutContent(true, false);
  node->Invalidate();
}

// Writes the style into the editor's own default connection, not into a copy, and then spreads it
// over the root's subtree, so the new style stays in the editor after the call. Without a default
// connection or a root nothing changes.
void ApplyLine(RGUIVevoMapEditor* editor, RGUIVevoMapNode* root, int shape, int direction,
               const RColorRGBA& colour, float width) {
  RGUIVevoMapConnection* style = editor->defaultConnection.get();
  if (!style || !root) return;
  style->type = shape;
  style->epParent = direction;
  style->cColor = colour;
  style->fLineWidth = width;
  RVevoMapConnectionPaths::ApplyLineStyleToSubtree(root, style, true, false);
}

// The preferred size, or the present one where none is set.
float WidthOf(const RGUIVevoMapNode* node) {
  // A value of 1e7 or more is how an unset preferred size shows: 120 is returned as it is, while
  // 1e8 falls through to iWidth.
  const float w = node->GetPreferredWidth();
  return w < 1e7f ? w : node->iWidth;
}
float HeightOf(const RGUIVevoMapNode* node) {
  const float h = node->GetPreferredHeight();
  return h < 1e7f ? h : node->iHeight;
}

// SetPosition takes the top left corner, so half the size is subtracted: a node 40 wide and 20
// high centred at (100, 100) is put at (80, 90).
void CentreAt(RGUIVevoMapNode* node, float x, float y) {
  node->SetPosition(x - WidthOf(node) / 2, y - HeightOf(node) / 2);
}

}  // namespace

// What the task needs, copied on the main thread before it starts.
struct RGUIVevoMapWizard::TaskContext {
  // Both pointers are borrowed. The wizard or its list can go away while the task runs, so the
  // builders ask IsControlAlive under the app lock before they use them.
  RGUIVevoMapWizard* wizard = nullptr;
  RGUIPanel* list = nullptr;
  int step = 0;
  int direction = 6;
  RColorRGBA skin[12];
  bool dpi = true;
};

// Refills the choice list for the present step. bBusy is raised first and, once the task has
// started, stays raised when this returns; the task reports its end to the wizard as kTaskFinished
// or kTaskFailed.
void RGUIVevoMapWizard::LoadStep() {
  bBusy = true;
  UpdateTexts();
  pPreviewCaption->bVisible = false;
  auto context = std::make_shared<TaskContext>();
  context->wizard = this;
  context->list = pChoiceList;
  context->step = iStep;
  context->direction = GetLayoutDirection();
  // The array starts at 0 and Skin at 1, so in the builders skin[2] is the colour that Skin(3)
  // gives here, and skin[7] is Skin(8).
  for (int i = 0; i < 12; ++i) context->skin[i] = Skin(i + 1);
  context->dpi = bUseDPI;
  // Palettes are read before the task starts, because BuildPaletteItems walks these vectors and
  // numbers its cards by their positions. Reading them again later would make the commands of
  // existing cards point at other palettes.
  if (iStep == 1) {
    ReadAllColorPalettes(vBuiltInPalettes, vBuiltInNames, vUserPalettes, vUserNames);
  }
  // The list is emptied here, on the main thread: the task only adds.
  pChoiceList->RemoveAllChildren();
  // Back to the first item on every load, so an index from an earlier list is not carried over.
  // Next accepts any value from 0 up, provided the preview has a root.
  selectedLayout.exchange(0);

  RProcessRequest request;
  // The lambda holds its own share of the context, which therefore outlives this function for as
  // long as the procedure exists. It ignores the argument it is handed and works from the captured
  // context alone.
  request.procedure = [context](RProcessInterface::Key job, void*) {
    LoadPreviewsTask(job, context.get());
  };
  request.argument = this;
  request.cancellable = false;
  request.finishedId = kTaskFinished;
  request.failedId = kTaskFailed;
  request.receiver = this;
  request.displayKind = 1;
  if (!StartBackgroundTask(request)) {
    // No runner: nothing would ever end the wait.
    bBusy = false;
    pPreviewCaption->bVisible = true;
  }
}

// Picks the builder by step. A builder that gives up because the wizard or the list is gone simply
// returns, so kFinished is set then too: it means the work has ended, not that every item was
// made.
void RGUIVevoMapWizard::LoadPreviewsTask(RProcessInterface::Key job, TaskContext* context) {
  RProcessInterface::SetIndeterminate(job, true);
  if (context->step == 0)
    BuildLayoutItems(job, context);
  else
    BuildPaletteItems(job, context);
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
}

// Makes one button per layout type, each holding a small live map that shows the layout. The app
// lock is taken in short stretches, around each node rather than around the whole build, so the
// main thread can get in between them.
void RGUIVevoMapWizard::BuildLayoutItems(RProcessInterface::Key job, TaskContext* context) {
  RProcessInterface::SetTitle(job, Tr(u"Loading Layout Schemas"));
  RProcessInterface::SetMessage(job, Tr(u"Please wait..."));
  const RColorRGBA* skin = context->skin;
  int made = 0;
  for (int type = 0; type < kLayoutCount; ++type) {
    RGUIContentButton* item = nullptr;
    RGUIVevoMapEditor* editor = nullptr;
    RGUIVevoMapNode* root = nullptr;
    {
      RMutexLock lock(GetAppLock());
      // Asked again for each type, since the lock was free in the meantime. Nothing has been
      // allocated for this type yet, so a plain return leaks nothing.
      if (!IsControlAlive(context->wizard) || !IsControlAlive(context->list)) return;
      item = new RGUIContentButton(kLayoutBase + type, 0, context->wizard, nullptr, context->dpi);
      editor = new RGUIVevoMapEditor(nullptr, false, true);
      // The nodes below are made by code, not by the user, so they must not land in an undo
      // history.
      editor->RUndoRedoHistory::Disable();
      editor->Disable();
      editor->bVisible = true;
      item->SetContent(editor);
      if (RGUIPanel* canvas = editor->GetCanvas()) canvas->SetContentMargins(50, 50);
      editor->bDeferredZoomToFit = true;
    }
    {
      RMutexLock lock(GetAppLock());
      root = editor->CreateNode(u"", 0, 0, false);
      if (root) StylePreviewNode(root, skin[2], skin[5]);
    }
    // The root's centre is taken from its target position, the place it is heading for, and not
    // from wherever an animation may have it now.
    float cx = 0;
    float cy = 0;
    if (root) {
      cx = root->GetTargetX() + root->iWidth / 2;
      cy = root->GetTargetY() + root->iHeight / 2;
    }
    // Type 0 gets five branches without leaves, placed by hand below. Every other type gets four
    // branches with two leaves each, twelve nodes under the root, and leaves their placing to
    // SetSubNodeLayout.
    const int first = type == 0 ? 5 : 4;
    for (int j = 0; root && j < first; ++j) {
      RGUIVevoMapNode* sub = nullptr;
      {
        RMutexLock lock(GetAppLock());
        sub = RVevoMapContentInsertion::CreateChildNode(editor, root, u"", true, false, -1, false);
        if (!sub) continue;
        StylePreviewNode(sub, skin[2], skin[7]);
        if (type == 0) {
          // Five branches 72 degrees apart, starting at 18: the angles are 18, 90, 162, 234 and
          // 306. With the radius of 100 the first one is centred about 95 right of the root's
          // centre and 31 along y.
          const double a = 2 * M_PI / 5 * j + M_PI / 10;
          CentreAt(sub, cx + 100 * static_cast<float>(std::cos(a)),
                   cy + 100 * static_cast<float>(std::sin(a)));
        }
      }
      if (type == 0) continue;
      for (int k = 0; k < 2; ++k) {
        // Only leaves count, 4 x 2 = 8 for each type but 0, so 88 steps stand for eleven such
        // types. The value is set before the count goes up: the first leaf reports 0 and the 88th
        // reports 100 * 87 / 88 = 98.
        RProcessInterface::SetProgress(job, 100 * made / kProgressSteps);
        ++made;
        RMutexLock lock(GetAppLock());
        if (RGUIVevoMapNode* leaf =
                RVevoMapContentInsertion::CreateChildNode(editor, sub, u"", true, false, -1, false))
          StylePreviewNode(leaf, skin[2], skin[7]);
      }
    }
    RMutexLock lock(GetAppLock());
    // The list may have gone while the nodes were being made. The item has not been queued yet, so
    // nobody else would delete it and it has to be disposed of here.
    if (!IsControlAlive(context->list)) {
      item->DeleteLater();
      return;
    }
    if (root) {
      // SaveLayoutChoice later reads the line shape back from the first branch's connection and
      // the layout type from the root's eSubNodeLayout, so what is set here also decides what the
      // chosen preview looks like.
      ApplyLine(editor, root, RVevoMapLayout::LayoutLineShape(type), context->direction,
                skin[7], 10);
      RVevoMapLayout::SetSubNodeLayout(root, type, context->direction, true, true);
    }
    if (RGUIPanel* canvas = editor->GetCanvas()) {
      canvas->RequestZoomToFit(true);
      canvas->SetAllowHorizontalScroll(false);
      canvas->SetAllowVerticalScroll(false);
    }
    item->bShowCaption = false;
    item->bShowHeader = true;
    item->txtHeader->SetText(RGUILayoutSchemaSlideIn::GetLayoutTypeNames(type));
    item->txtHeader->SetTextColor(skin[10]);
    item->fMinLineHeight = 7;
    item->fMaxLineHeight = 18;
    item->fMinHeaderHeight = 28;
    item->SetColor(skin[3]);
    // The task does not touch the list's children itself: it hands the finished item over through
    // the queue. The item must therefore be complete by this line.
    RInput::QueueChildChange({context->list, item, -1, true});
  }
}

// Queues the New Palette button, then the user's palettes, then the built-in ones. After that it
// dresses the preview and its base copy for step 1: titles, a neutral grey line, the chosen layout
// and, on the preview only, a theme.
void RGUIVevoMapWizard::BuildPaletteItems(RProcessInterface::Key job, TaskContext* context) {
  RProcessInterface::SetTitle(job, Tr(u"Loading Color Schemas"));
  RProcessInterface::SetMessage(job, Tr(u"Please wait..."));
  const RColorRGBA* skin = context->skin;
  RGUIVevoMapWizard* wizard = context->wizard;
  {
    RMutexLock lock(GetAppLock());
    if (!IsControlAlive(wizard) || !IsControlAlive(context->list)) return;
    auto* add = new RGUIButton(kNewPalette, wizard, nullptr, context->dpi);
    add->SetShape(5, skin[1], skin[7], skin[7], skin[5], false, DpiScaleX(2), DpiScaleX(10), 0, 0,
                  0);
    add->SetText(Tr(u"New Palette").c_str());
    add->SetTextHeight(25);
    add->SetTextColor(skin[7]);
    RInput::QueueChildChange({context->list, add, -1, true});
  }
  // Makes one card and queues it, or returns false when the wizard or the list is gone, which ends
  // the whole build. The command carries the palette's position, so kUserPaletteBase + 3 is the
  // fourth user palette. Only user palettes get kEditPalette as a second command; built-in ones
  // get 0.
  const auto item = [&](const RColorPalette& palette, int command, bool user) {
    RMutexLock lock(GetAppLock());
    if (!IsControlAlive(wizard) || !IsControlAlive(context->list)) return false;
    auto* card = new RGUIContentButton(command, user ? kEditPalette : 0, wizard, nullptr,
                                       context->dpi);
    auto* swatches = new RGUIPaletteButton(context->dpi);
    for (const ColorGroup& group : palette.groups) swatches->AddColor(PaletteSwatchColour(group));
    swatches->SetMargin(DpiScaleX(2));
    swatches->SetColor(skin[7]);
    card->SetContent(swatches);
    card->bShowCaption = false;
    card->bShowHeader = true;
    // The header is more than a caption: OpenPaletteEditorFor reads it back to learn which palette
    // to open, so it has to hold the palette's name unchanged.
    card->txtHeader->SetText(palette.name);
    card->txtHeader->SetTextColor(skin[7]);
    card->fMinLineHeight = 7;
    card->fMaxLineHeight = 18;
    card->fMinHeaderHeight = 28;
    card->SetColor(skin[1]);
    card->iMargins = 5;
    RInput::QueueChildChange({context->list, card, -1, true});
    return true;
  };
  // The lock is taken inside the lambda, once per card, so it is free between two cards even when
  // there are many palettes.
  for (size_t i = 0; i < wizard->vUserPalettes.size(); ++i)
    if (!item(wizard->vUserPalettes[i], kUserPaletteBase + static_cast<int>(i), true)) return;
  for (size_t i = 0; i < wizard->vBuiltInPalettes.size(); ++i)
    if (!item(wizard->vBuiltInPalettes[i], kBuiltInPaletteBase + static_cast<int>(i), false))
      return;

  // From here on the lock is held to the end, as the wizard's own editors are changed. The list is
  // no longer needed, so only the wizard has to be alive.
  RMutexLock lock(GetAppLock());
  if (!IsControlAlive(wizard)) return;
  // Both editors get the same titles, lines and layout, because ChooseTheme replaces the preview
  // with the base copy and the two must not differ in anything but the theme.
  RGUIVevoMapEditor* editors[2] = {wizard->pPreview, wizard->pBaseCopy};
  if (wizard->pPreview->GetFirstTopLevelNode()) {
    for (RGUIVevoMapEditor* editor : editors) {
      RVevoMapSelection::SetAllTitles(editor, wizard->sMapName, Tr(u"Node"));
      RGUIVevoMapNode* root = editor->GetFirstTopLevelNode();
      if (!root) continue;
      root->ApplyThemeLineWidth(0);
      ApplyLine(editor, root, RVevoMapLayout::LayoutLineShape(wizard->iLayoutType),
                context->direction, RColorRGBA(100, 100, 100, 255), 4);
      RVevoMapLayout::SetSubNodeLayout(root, wizard->iLayoutType, context->direction, true, true);
    }
  }
  if (RGUIPanel* canvas = wizard->pPreview->GetCanvas()) {
    canvas->RequestZoomToFit(true);
    canvas->SetAllowHorizontalScroll(false);
    canvas->SetAllowVerticalScroll(false);
  }
  // -1 means that no theme has been stored yet: the Night skin then gets theme 1 and any other
  // skin theme 0. The theme goes to the preview alone, which keeps the base copy as the plain
  // start for later themes.
  const int theme = RSettings::GetInt(u"App", u"Wizard", u"iLastSelectedTheme", -1);
  if (theme == -1) {
    RVevoMapThemes::SetTheme(wizard->pPreview, RGUIColorManager::GetInstance().GetCurrentSkin().name == u"Night" ? 1 : 0, false,
                             true, true, nullptr);
  } else {
    RVevoMapThemes::SetTheme(wizard->pPreview, theme, false, true, true, nullptr);
  }
  wizard->pThemeButton->SetText(Tr(u"Map Theme").c_str());
}

// ---------------------------------------------------------------------------
// Choices.

void RGUIVevoMapWizard::SaveLayoutChoice(int index) {
  // At step 1 the list holds palettes, so a layout index would mean nothing there.
  if (iStep != 0) return;
  RSettings::SetInt(u"App", u"Wizard", u"iSelectedLayoutSchema", index);
  const std::vector<RGUIControl*> items = GetChoiceItems();
  RGUIVevoMapEditor* chosen = nullptr;
  for (size_t i = 0; i < items.size(); ++i) {
    RGUIVevoMapEditor* editor = ItemEditor(items[i]);
    if (!editor || !editor->GetCanvas()) continue;
    // The index is compared with the position in the list, not with the button's command. The loop
    // visits every item because the one chosen before has to get its ordinary background back.
    const bool selected = static_cast<int>(i) == index;
    editor->GetCanvas()->SetBackgroundColor(Skin(selected ? 5 : 2));
    if (selected) {
      chosen = editor;
      pChoiceList->ScrollToControl(items[i], 0, 0, 0, 0, true, false, false, false, false, 1, false, true);
    }
  }
  selectedLayout.exchange(index);
  RGUIVevoMapNode* itemRoot = chosen ? chosen->GetFirstTopLevelNode() : nullptr;
  // With no item at that index, or an item whose map has no root, the preview and the base copy
  // keep what they show.
  if (!itemRoot) return;
  // The item's small map is copied into both editors. Colours, titles and the coloured line go
  // only onto the preview below.
  pPreview->LoadFromEditor(chosen);
  pBaseCopy->LoadFromEditor(chosen);
  pPreview->Invalidate();
  pBaseCopy->Invalidate();
  iLayoutType = itemRoot->eSubNodeLayout;
  RGUIVevoMapNode* root = pPreview->GetFirstTopLevelNode();
  if (RGUIVevoMapNode* base = pBaseCopy->GetFirstTopLevelNode()) base->ApplyThemeLineWidth(0);
  if (root) {
    root->ApplyThemeLineWidth(0);
    // The line shape is taken from the item's first branch, so the preview matches what was
    // clicked. An item without branches falls back to the standard shape of its layout type.
    const RGUIVevoMapNode* firstSub = itemRoot->GetSubNode(0);
    const int shape = firstSub && firstSub->GetParentConnection()
                          ? firstSub->GetParentConnection()->type
                          : RVevoMapLayout::LayoutLineShape(iLayoutType);
    ApplyLine(pPreview, root, shape, GetLayoutDirection(), Skin(8), 6);
    RVevoMapLayout::SetSubNodeLayout(root, iLayoutType, GetLayoutDirection(), true, true);
  }
  // StylePreviewNode removed the titles from the item's nodes, so the copy arrives without any and
  // gets them here.
  RVevoMapSelection::SetAllTitles(pPreview, sMapName, Tr(u"Node"));
  RVevoMapSelection::SetAllTitleColors(pPreview, WithAlpha(Skin(8), 254));
  // Type 0 is placed by hand. The placing waits for TickPreviewEffects, which does it once the
  // canvas has stopped moving.
  if (iLayoutType == 0) bFreeFormPending = true;
  InvalidateWizard();
}

// A valid choice sets one index and puts the other to -1, so at most one of the two kinds counts
// as chosen; ColorOptionsChanged relies on that. A wrong step, an index out of range or an empty
// preview leaves the earlier choice standing.
void RGUIVevoMapWizard::SelectBuiltInPalette(int index) {
  if (iStep != 1 || index < 0 || static_cast<size_t>(index) >= vBuiltInPalettes.size()) return;
  if (!pPreview->GetFirstTopLevelNode()) return;
  iSelectedBuiltInPalette = index;
  iSelectedUserPalette = -1;
  SelectPalette(vBuiltInPalettes[static_cast<size_t>(index)], false);
}

// The counterpart for the user's own palettes. The true passed on marks the schema as a user
// palette and lets SelectPalette show its note about dark themes.
void RGUIVevoMapWizard::SelectUserPalette(int index) {
  if (iStep != 1 || index < 0 || static_cast<size_t>(index) >= vUserPalettes.size()) return;
  if (!pPreview->GetFirstTopLevelNode()) return;
  iSelectedUserPalette = index;
  iSelectedBuiltInPalette = -1;
  SelectPalette(vUserPalettes[static_cast<size_t>(index)], true);
}

namespace {

// Turns a palette and the two check boxes into a schema: branch colours give type 3 and otherwise
// 2, the origin line gives con 1 and otherwise 2. bPaletteChosen follows the user flag, so it
// stays false for a built-in palette.
RColorSchema SchemaOf(const RColorPalette& palette, bool user, bool branch, bool origin) {
  RColorSchema schema;
  schema.paletteName = palette.name;
  schema.groups = palette.groups;
  schema.type = branch ? 3 : 2;
  schema.con = origin ? 1 : 2;
  schema.cThemeBackColors = palette.cThemeBackColors;
  schema.bPaletteChosen = user;
  return schema;
}

// The mark of a themed map is a canvas background with an alpha of exactly 254; a fully opaque 255
// does not count. A root that has a parent, or a missing canvas, gives false as well.
bool Themed(RGUIVevoMapEditor* editor) {
  RGUIVevoMapNode* root = editor->GetFirstTopLevelNode();
  RGUIPanel* canvas = editor->GetCanvas();
  return root && !root->GetParentNode() && canvas && canvas->GetBackgroundColor().a == 254;
}

}  // namespace

void RGUIVevoMapWizard::SelectPalette(const RColorPalette& palette, bool user) {
  const RColorSchema schema =
      SchemaOf(palette, user, pBranchColors->IsChecked(), pOriginLine->IsChecked());
  // Read once from the preview, before the schema is applied, and used for both editors. The base
  // copy has no theme of its own, so asking each editor separately could colour the two
  // differently.
  const bool themed = Themed(pPreview);
  for (RGUIVevoMapEditor* editor : {pPreview, pBaseCopy}) {
    if (RGUIVevoMapNode* root = editor->GetFirstTopLevelNode())
      RVevoMapColorSchemas::ApplyColorSchema(root, schema, true, false, themed, false);
  }
  if (RGUIPanel* canvas = pPreview->GetCanvas()) canvas->RequestZoomToFit(true);
  // Starts the wait in TickPreviewEffects. The expansion below shows the palette on the branches
  // even for a blank map, which is folded again when the wait is over.
  tLastPaletteChoice.store(RAppClock::GetFrameTime());
  for (RGUIVevoMapEditor* editor : {pPreview, pBaseCopy})
    if (RGUIVevoMapNode* root = editor->GetFirstTopLevelNode()) root->Expand(true);
  if (user && pPreview->themeStyle.bDarkTheme)
    ShowActionBarMessage(Tr(u"Note: background and frame colors are inverted for dark themes."),
                         0, 5000);
  InvalidateWizard();
}

// Applies the chosen palette again with the new state of the check boxes. It neither expands the
// root nor starts the wait, so a folded blank map stays folded.
void RGUIVevoMapWizard::ColorOptionsChanged() {
  const RColorPalette* palette = nullptr;
  bool user = false;
  // The user index counts only while the built-in one is negative. Sizes are checked again because
  // LoadStep may have read the palettes anew since the choice; with no valid index nothing is
  // applied.
  if (iSelectedBuiltInPalette < 0 && iSelectedUserPalette >= 0 &&
      static_cast<size_t>(iSelectedUserPalette) < vUserPalettes.size()) {
    palette = &vUserPalettes[static_cast<size_t>(iSelectedUserPalette)];
    user = true;
  } else if (iSelectedBuiltInPalette >= 0 &&
             static_cast<size_t>(iSelectedBuiltInPalette) < vBuiltInPalettes.size()) {
    palette = &vBuiltInPalettes[static_cast<size_t>(iSelectedBuiltInPalette)];
  }
  RGUIVevoMapNode* root = pPreview->GetFirstTopLevelNode();
  if (!palette || !root) return;
  const RColorSchema schema =
      SchemaOf(*palette, user, pBranchColors->IsChecked(), pOriginLine->IsChecked());
  RVevoMapColorSchemas::ApplyColorSchema(root, schema, true, false, Themed(pPreview), false);
  if (RGUIPanel* canvas = pPreview->GetCanvas()) canvas->RequestZoomToFit(true);
  InvalidateWizard();
}

// Stores the new direction and lays the items out again. Each item keeps its own layout type and
// only its direction changes; items without an editor or a root are passed over.
void RGUIVevoMapWizard::DirectionChanged() {
  const int direction = GetLayoutDirection();
  RSettings::SetInt(u"App", u"Wizard", u"layoutDirection", direction);
  const std::vector<RGUIControl*> items = GetChoiceItems();
  for (size_t i = 0; i < items.size(); ++i) {
    RGUIVevoMapEditor* editor = ItemEditor(items[i]);
    RGUIVevoMapNode* root = editor ? editor->GetFirstTopLevelNode() : nullptr;
    if (!root) continue;
    RVevoMapLayout::SetSubNodeLayout(root, root->eSubNodeLayout, direction, true, true);
    // The preview follows its item: it is laid out again when the loop reaches the selected
    // position, with the wizard's own iLayoutType.
    if (static_cast<int>(i) == selectedLayout.load()) {
      if (RGUIVevoMapNode* shown = pPreview->GetFirstTopLevelNode()) {
        RVevoMapLayout::SetSubNodeLayout(shown, iLayoutType, direction, true, true);
        if (RGUIPanel* canvas = pPreview->GetCanvas()) canvas->RequestZoomToFit(true);
      }
    }
    if (RGUIPanel* canvas = editor->GetCanvas()) canvas->RequestZoomToFit(true);
  }
  InvalidateWizard();
}

// Carries out two delayed effects, each marked by a member that another method sets: folding a
// blank map after a palette choice, and placing the branches of layout type 0 in a circle. Calling
// it with neither pending costs next to nothing.
void RGUIVevoMapWizard::TickPreviewEffects() {
  const int64_t now = RAppClock::GetFrameTime();
  const int64_t chosen = tLastPaletteChoice.load();
  // A time of 0 means that no choice is waiting. A palette chosen at 10000 keeps the branches open
  // up to 11200, and the first call after that folds them.
  if (IsBlankMap() && iStep == 1 && chosen != 0 && now - chosen > kRecollapseMs) {
    tLastPaletteChoice.store(0);
    RGUIVevoMapNode* root = pPreview->GetFirstTopLevelNode();
    if (root && root->bSubNodesExpanded) root->Collapse();
  }
  if (!bFreeFormPending) return;
  RGUIPanel* canvas = pPreview->GetCanvas();
  // While the canvas is still animating the flag stays set, so the next call tries again.
  if (canvas && canvas->HasAnimatingChildren(false)) return;
  // Cleared before the tests below, so the placing is attempted once per choice, even when another
  // layout has been picked meanwhile or there is nothing to place.
  bFreeFormPending = false;
  RGUIVevoMapNode* root = pPreview->GetFirstTopLevelNode();
  if (iLayoutType != 0 || !root || !IsControlAlive(root, RGUIVevoMapNode::kType)) return;
  const int n = root->GetSubNodeCount();
  if (n == 0) return;
  // The circle grows with the root: one 200 wide gives a radius of 100 + 100 = 200, so a long map
  // name does not run into the branches.
  const float r = WidthOf(root) / 2 + 100;
  const float cx = root->GetTargetX() + root->iWidth / 2;
  const float cy = root->GetTargetY() + root->iHeight / 2;
  bool moved = false;
  for (int k = 0; k < n; ++k) {
    RGUIVevoMapNode* sub = root->GetSubNode(k);
    if (!sub) continue;
    // The first branch is turned by a quarter of a step. Five branches stand 72 degrees apart from
    // 18 on, the same angles as in the choice list; four stand 90 apart from 22.5 on.
    const double a = 2 * M_PI / n * k + M_PI / (2.0 * n);
    const float x = cx + r * static_cast<float>(std::cos(a)) - WidthOf(sub) / 2;
    const float y = cy + r * static_cast<float>(std::sin(a)) - HeightOf(sub) / 2;
    // A branch already heading for its place is left alone, so only a real move is reported as
    // activity at the end.
    if (sub->GetTargetX() == x && sub->GetTargetY() == y) continue;
    sub->SetPosition(x, y);
    sub->Invalidate();
    moved = true;
  }
  if (moved) RInput::MarkActivity();
}
