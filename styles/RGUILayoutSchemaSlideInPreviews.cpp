// The layout previews: the job that builds one small map per layout type
// and what the panel does once the job has ended.
#include <cmath>
#include <memory>

#include "foundation/RAppLock.h"
#include "foundation/RBackgroundTask.h"
#include "foundation/RLang.h"
#include "foundation/RMutex.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "render/RSpriteTextSingleline.h"
#include "styles/RGUILayoutSchemaSlideIn.h"
#include "styles/RStylePanelsUi.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"

namespace {

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text, u""); }

// Sub-nodes made below the first level over all tree layouts, which the
// progress counts against (it therefore ends at 89).
constexpr int kProgressSteps = 88;

// Line type of each layout's preview lines.
int PreviewLineType(int layout) {
  switch (layout) {
    case 2:
    case 6:
      return 1;
    case 3:
    case 7:
    case 10:
      return 2;
    case 4:
    case 8:
      return 3;
    default:
      return 0;
  }
}

// A preview node shows no title: its frame and fill tell the shape.
void StylePreviewNode(RGUIVevoMapNode* node, const RColorRGBA& frame) {
  if (RGUIControl* title = node->GetNodeTitleControl()) {
    if (title->bActivated) DeactivateOtherControls(nullptr, false, false);
    RGUIControl* item = title->parent;
    if (item && item->parent == node)
      node->DeleteChild(item);
    else if (title->parent)
      title->parent->DeleteChild(title);
  }
  node->SetTextColor(RColorRGBA(230, 230, 255, 255));
  node->cFrameColor = frame;
  node->fFrameThickness = 10;
  node->SetFrameColor();
  node->LayoutContent(true, false);
  node->Invalidate();
}

}  // namespace

// What the job needs of the panel, copied on the main thread before it
// starts: the worker reads nothing of the panel while it runs.
struct RGUILayoutSchemaSlideIn::JobContext {
  RGUILayoutSchemaSlideIn* slideIn = nullptr;
  RGUIPanel* strip = nullptr;
  int chosenLayout = 0;
  int chosenDirection = 1;
  RColorRGBA lineColour;
  RColorRGBA highlight;
  RColorRGBA labelColour;
  RColorRGBA buttonColour;
  float labelBand = 28;
};

void RGUILayoutSchemaSlideIn::ShowPreviews() {
  bBusy = true;
  pCancelButton->SetText(Tr(u"Cancel").c_str());
  pOkButton->SetText(Tr(u"OK").c_str());
  if (iChosenDirection == 0) iChosenDirection = 1;
  CheckDirectionRadio(iChosenDirection);
  // A job still running delivers its end to OnPreviewsReady itself.
  if (bJobRunning) return;
  if (!GetPreviewItems().empty()) {
    OnPreviewsReady();
    return;
  }
  StartPreviewJob();
}

void RGUILayoutSchemaSlideIn::StartPreviewJob() {
  // The strip's list is the main thread's: it is emptied here, never by
  // the worker.
  for (RGUIContentButton* item : GetPreviewItems()) pPreviewStrip->DeleteChild(item);
  pSelectedPreview = nullptr;

  auto context = std::make_unique<JobContext>();
  context->slideIn = this;
  context->strip = pPreviewStrip;
  context->chosenLayout = iChosenLayout;
  context->chosenDirection = iChosenDirection;
  const RGUIColorManager& skin = RGUIColorManager::GetInstance();
  context->lineColour = skin.GetColor(7);
  context->highlight = skin.GetColor(4);
  context->labelColour = skin.GetColor(10);
  context->buttonColour = skin.GetColor(3);
  context->labelBand = DpiScaleY(28);

  RProcessRequest request;
  std::shared_ptr<JobContext> shared(context.release());
  request.procedure = [shared](RProcessInterface::Key job, void*) {
    BuildLayoutPreviewsTask(job, shared.get());
  };
  request.argument = this;
  request.cancellable = false;
  request.finishedId = kJobFinishedId;
  request.failedId = kJobFailedId;
  request.cancelledId = 0;
  request.receiver = this;
  request.displayKind = 1;
  ++iJobStarts;
  bJobRunning = true;
  if (!StartBackgroundTask(request)) {
    // No job runner: nothing will arrive, so the panel must not wait.
    bJobRunning = false;
    OnPreviewsReady();
  }
}

void RGUILayoutSchemaSlideIn::BuildLayoutPreviewsTask(RProcessInterface::Key job,
                                                      JobContext* context) {
  RProcessInterface::SetTitle(job, Tr(u"Loading Layout Schemas"));
  RProcessInterface::SetMessage(job, Tr(u"Please wait..."));
  RProcessInterface::SetIndeterminate(job, true);

  const RStylePanelsUi::Table& ui = RStylePanelsUi::Get();
  const RColorRGBA rootFrame(0, 0, 255, 255);
  const RColorRGBA subFrame(100, 100, 100, 255);
  int made = 0;
  for (int layout = 0; layout < kLayoutTypeCount; ++layout) {
    RGUIContentButton* item = nullptr;
    RGUIVevoMapEditor* preview = nullptr;
    RGUIVevoMapNode* root = nullptr;
    {
      RMutexLock lock(GetAppLock());
      // A panel that went away takes no more previews.
      if (!IsControlAlive(context->slideIn) || !IsControlAlive(context->strip)) break;
      item = new RGUIContentButton(kPreviewBaseId + layout, 0, context->slideIn, nullptr, true);
      item->SetText(GetLayoutTypeNames(layout).c_str());
    }
    {
      RMutexLock lock(GetAppLock());
      preview = new RGUIVevoMapEditor(nullptr, false, true);
      preview->Disable();
      item->SetContent(preview);
      if (RGUIPanel* canvas = preview->GetCanvas()) canvas->SetContentMargins(50, 50);
      preview->bDeferredZoomToFit = true;
      preview->Invalidate();
    }
    {
      RMutexLock lock(GetAppLock());
      root = preview->CreateNode(u"", 0, 0, false);
      if (root) StylePreviewNode(root, rootFrame);
    }
    if (root) {
      const int firstLevel = layout == 0 ? 5 : 4;
      for (int j = 0; j < firstLevel; ++j) {
        RGUIVevoMapNode* sub = nullptr;
        {
          RMutexLock lock(GetAppLock());
          sub = ui.createChildNode ? ui.createChildNode(preview, root, u"") : nullptr;
          if (!sub) continue;
          StylePreviewNode(sub, subFrame);
          if (layout == 0) {
            // Free-form: the first level on a circle around the root.
            const float r = root->iWidth + root->iHeight + 100;
            const float a = 2.0f * static_cast<float>(M_PI) / 5.0f * static_cast<float>(j);
            const float cx = root->GetTargetX() + root->iWidth / 2;
            const float cy = root->GetTargetY() + root->iHeight / 2;
            sub->SetPosition(cx + std::cos(a) * r - sub->iWidth / 2,
                             cy + std::sin(a) * r - sub->iHeight / 2);
          }
        }
        if (layout == 0) continue;
        for (int k = 0; k < 2; ++k) {
          {
            RMutexLock lock(GetAppLock());
            if (RGUIVevoMapNode* leaf = ui.createChildNode(preview, sub, u""))
              StylePreviewNode(leaf, subFrame);
          }
          RProcessInterface::SetProgress(job, 100 * made / kProgressSteps);
          ++made;
        }
      }
    }
    {
      RMutexLock lock(GetAppLock());
      if (!IsControlAlive(context->strip)) {
        item->DeleteLater();
        break;
      }
      if (root) {
        // The preview editor's default line serves as the style source.
        RGUIVevoMapConnection* style = preview->defaultConnection.get();
        if (style) {
          style->type = PreviewLineType(layout);
          style->fLineWidth = 12;
          style->cColor = context->lineColour;
          style->epParent = context->chosenDirection;
          if (ui.applyLineStyleToSubtree) ui.applyLineStyleToSubtree(root, style, true, false);
        }
        if (ui.setSubNodeLayout)
          ui.setSubNodeLayout(root, layout, context->chosenDirection, true, true);
      }
      RGUIPanel* canvas = preview->GetCanvas();
      if (canvas) {
        if (layout == context->chosenLayout) canvas->SetBackgroundColor(context->highlight);
        canvas->RequestZoomToFit(true);
        canvas->SetAllowHorizontalScroll(false);
        canvas->SetAllowVerticalScroll(false);
      }
      // The name as the card's label line above the map.
      item->bShowCaption = false;
      item->bShowHeader = true;
      item->txtHeader->SetText(GetLayoutTypeNames(layout));
      item->txtHeader->SetTextColor(context->labelColour);
      item->fMinLineHeight = 7;
      item->fMaxLineHeight = 18;
      item->fMinHeaderHeight = context->labelBand;
      item->SetColor(context->buttonColour);
      item->SetBackgroundColor(context->buttonColour);
      // Handed over: the main thread appends it at its next pass.
      RInput::QueueChildChange({context->strip, item, -1, true});
    }
  }
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
}

void RGUILayoutSchemaSlideIn::OnPreviewsReady() {
  bBusy = false;
  HighlightLayout(iChosenLayout);
  RelayPreviews(false);
  InvalidateLayout();
  Invalidate();
}
