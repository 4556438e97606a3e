/*
 * Asks the user how to settle a file that another device changed on the cloud: keep both versions,
 * the local one or the cloud one. The dialog moves no files itself: OnCommand turns the answer
 * into a task that Queue hands to the cloud file list, then the dialog posts itself the close
 * command. Keeping both first asks for a name, the other two choices for a confirmation. When the
 * local version is kept while the map editor is showing, KeepLocalTask waits on a worker thread
 * for the save to end before queueing. The constructor builds the parts once, and Update lays them
 * out when a size changes.
 */
#include "library/RGUICloudConflictDialog.h"

#include <algorithm>
#include <thread>

#include "cloud/RCloudDriveBaseAPI.h"
#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RThreadScope.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIContentButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIContextMenu.h"
#include "gui/widgets/RGUIInputDialog.h"
#include "gui/widgets/RUserMessages.h"
#include "library/RGUICloudFileList.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// The caller must give the new control an owner: the message goes to AddChild, each explanation to
// a button's SetContent.
RGUIEditTextMultiline* NewReadOnlyText(bool useDpi, float height, const std::u16string& text) {
  auto* edit = new RGUIEditTextMultiline(useDpi);
  edit->SetTextHeight(height);
  edit->SetReadOnly(true);
  edit->SetText(text.c_str());
  return edit;
}

}  // namespace

// The list, client and editor are borrowed, and the destructor deletes none of them. The path and
// time are copied, and sCloudPath must keep its value because the destructor unregisters the pair
// with it.
RGUICloudConflictDialog::RGUICloudConflictDialog(RGUICloudFileList* list,
                                                 RCloudDriveBaseAPI* client,
                                                 RGUIVevoMapEditor* editor,
                                                 const std::u16string& cloudPath,
                                                 const std::u16string& cloudTime,
                                                 bool openWhenDone, bool bUseDPI)
    : RGUIDialogFrame(-1, bUseDPI, true),
      sCloudPath(cloudPath),
      sCloudTime(cloudTime),
      bOpenWhenDone(openWhenDone),
      pList(list),
      pClient(client),
      pEditor(editor) {
  BuildParts();
  // The page usually registered the pair before it asked for the dialog;
  // a dialog made directly registers it here.
  RGUICloudFileList::RegisterConflictDialog(pClient, sCloudPath);
}

RGUICloudConflictDialog::~RGUICloudConflictDialog() {
  RGUICloudFileList::UnregisterConflictDialog(pClient, sCloudPath);
  // The name dialog sits on the top layer and is not a child, so it has to be removed here. It may
  // already be gone, hence the registry test before the pointer is used.
  if (pNameDialog && RInput::IsRegistered(pNameDialog)) pNameDialog->DeleteLater();
}


void RGUICloudConflictDialog::BuildParts() {
  LoadBackdrop();
  pTitle = new RGUITextWithIcon(0, 0, 0, 0, 0, 0, nullptr, true);
  pTitle->SetText((u" " + Tr(u"File conflict")).c_str());
  pTitle->SetTextHeight(ScaleY(30));
  // The icon stands left of the title, centred on its line.
  pTitle->SetIconWithPosition(u"Icons/Colored/ConflictCloud?Diffuse=0xFFFFFFFF", 1);
  pTitle->SetFixedIconSize(ScaleX(30), ScaleY(30));
  AddChild(pTitle);
  pMessage = NewReadOnlyText(
      true, ScaleY(25),
      RFile::GetFileName(sCloudPath) + u": " +
          Tr(u"This file was modified on the cloud from another device. What would you like to "
             u"do?"));
  AddChild(pMessage);
  struct Choice {
    int id;
    const char16_t* label;
    const char16_t* explanation;
  };
  // The array order is the order on screen, as Update places pChoices from first to last. The ids
  // come back through OnCommand.
  const Choice choices[3] = {
      {kKeepBoth, u"Keep both versions", u"Rename the local file, and upload it to cloud."},
      {kKeepLocal, u"Keep local version",
       u"Delete the cloud file, and upload the local file to cloud."},
      {kKeepCloud, u"Keep cloud version",
       u"Delete the local file, and download the file from cloud."}};
  for (int i = 0; i < 3; ++i) {
    auto* button = new RGUIContentButton(choices[i].id, 0, this, nullptr, true);
    button->bShowHeader = true;
    button->txtHeader->SetText(Tr(choices[i].label));
    button->fMaxLineHeight = ScaleY(24);
    button->SetContent(NewReadOnlyText(true, ScaleY(19), Tr(choices[i].explanation)));
    AddChild(button);
    pChoices[i] = button;
  }
  sprSeparator.SetLineWidth(ScaleY(1.5f));
  SetPanel(&shpPanel);
  SetPanel(&sprSeparator);
  SetDrawnParts({pTitle, pMessage, pChoices[0], pChoices[1], pChoices[2]});
  SetVisible(false);
  AddToTopLayer(this);
  // This comes last because ApplySkin uses the message and all three buttons without a null test.
  ApplySkin();
}

// Showing a dialog that is already up changes nothing, so a name or a question in progress is left
// alone.
void RGUICloudConflictDialog::Show() {
  if (bShown) return;
  ShowCentred(ScaleX(400), ScaleY(550));
  CloseSharedAlert();
  ResetNameDialog();
  RGUIContextMenu::CloseAllContextMenus();
  CloseAllActionBars();
  bShown = true;
  // Both settings are for the next Update: a last width of 0 forces a layout, and bPlaceAtOnce
  // makes it set the position directly instead of gliding there. The 400 by 550 above is only a
  // starting size, since Update picks the wide or the stacked one.
  bPlaceAtOnce = true;
  fLastWidth = 0;
}

void RGUICloudConflictDialog::ResetNameDialog() {
  if (pNameDialog && RInput::IsRegistered(pNameDialog)) pNameDialog->Reset();
}

// Finds a cloud path that is not taken by counting up from 2: if "Plan.txt" and "Plan(2).txt"
// exist, the result is "Plan(3).txt". Each try starts again from the original path, so suffixes do
// not pile up. Without a client nothing can be looked up and the path comes back as it was.
std::u16string RGUICloudConflictDialog::ProposeName(const RCloudDriveBaseAPI* client,
                                                    const std::u16string& cloudPath) {
  const std::u16string path = cloudPath.empty() ? u"New" : cloudPath;
  std::u16string candidate = path;
  for (int n = 2; client && client->HasCloudPath(candidate) && n < 100000; ++n)
    candidate = RFile::RemoveExtension(path) + u"(" + RStringUtils::Int64ToString(n) + u")." +
                RFile::GetExtension(path);
  return candidate;
}

// Makes sure the typed name carries the cloud file's extension, ignoring case. For "Plan.txt" on
// the cloud, "Copy.TXT" stays, "Copy" becomes "Copy.txt" and "Copy.pdf" becomes "Copy.pdf.txt". A
// typed "Copy." first becomes "Copy..txt", which the loop reduces to "Copy.txt"; it repeats
// because one replacement of a longer run of dots can leave another pair.
std::u16string RGUICloudConflictDialog::CompleteName(std::u16string name,
                                                     const std::u16string& cloudPath) {
  const std::u16string extension = RFile::GetExtension(cloudPath);
  if (RStringUtils::ToLower(RFile::GetExtension(name)) != RStringUtils::ToLower(extension))
    name += u"." + extension;
  while (name.find(u"..") != std::u16string::npos) RStringUtils::ReplaceAll(name, u"..", u".");
  return name;
}

// What the text means depends on the kind: the new name for keeping both, the cloud time for
// keeping the local version, empty for keeping the cloud one. Without a list the task is dropped
// silently.
void RGUICloudConflictDialog::Queue(int32_t kind, const std::u16string& text) {
  if (pList) pList->AddResolutionTask({kind, bOpenWhenDone, sCloudPath, text});
}

bool RGUICloudConflictDialog::OnCommand(int id, RGUIControl* /*sender*/, void* /*data1*/,
                                        void* /*data2*/) {
  // The range test relies on kClose being the lowest and kKeepCloudNo the highest of the dialog's
  // ids; a new id must lie between them. Once the dialog is closed, commands that arrive late are
  // left unanswered.
  if (!bShown || id < kClose || id > kKeepCloudNo) return false;
  const RColorRGBA plain(255, 255, 255, 255);
  switch (id) {
    // Closing only hides the dialog, so Show can bring it back. The conflict is not unregistered
    // here but in the destructor.
    case kClose:
      SetVisible(false);
      bShown = false;
      break;
    // Nothing is queued yet; that waits for kNameOk. The name dialog is made on first use and
    // reused for as long as it is registered.
    case kKeepBoth: {
      const std::u16string candidate = ProposeName(pClient, sCloudPath);
      if (!pNameDialog || !RInput::IsRegistered(pNameDialog)) {
        pNameDialog = new RGUIInputDialog(true);
        AddToTopLayer(pNameDialog);
      }
      pNameDialog->SetupField(0, u"", RFile::GetFileNameWithExtension(candidate), u"",
                              u"<>:\"/\\|?*\b\r\n\t", false,
                              RGUIColorManager::GetInstance().GetColor(7));
      pNameDialog->Show(0, Tr(u"New File"), kNameOk, kNameCancel, this, Tr(u"OK"),
                        Tr(u"Cancel"));
      break;
    }
    case kNameOk: {
      if (!pNameDialog || !RInput::IsRegistered(pNameDialog)) break;
      // The field is read before Reset touches the name dialog.
      const std::u16string name = CompleteName(pNameDialog->GetFieldText(0), sCloudPath);
      pNameDialog->Reset();
      Queue(RCloudResolutionTask::kKeepBoth, name);
      RInput::PostMessageId(this, kClose);
      break;
    }
    case kNameCancel:
      ResetNameDialog();
      break;
    // This only asks. The work starts at kKeepLocalYes, while kKeepLocalNo ends in the default
    // case and leaves the three choices open.
    case kKeepLocal:
      ShowAlertTwoButtons(Tr(u"Delete the cloud file, and upload the local file to cloud.") +
                              u" " + Tr(u"Are you sure?"),
                          Tr(u"Yes") + u"! " + Tr(u"Keep local version"), kKeepLocalYes,
                          Tr(u"Cancel"), kKeepLocalNo, this, u"Icons/Colored/Warning", plain);
      break;
    case kKeepLocalYes:
      ResetNameDialog();
      if (pEditor && RInput::IsRegistered(pEditor) && pEditor->IsShown()) {
        // The upload should carry what is in the editor, so a save is started first. It can
        // outlast this call, and waiting for it here would hold up the main thread, so a worker
        // waits instead. The dialog stays up until that worker posts kClose.
        pEditor->SaveWithPreview(true, 0, 0);
        std::thread(KeepLocalTask, this, sCloudPath, sCloudTime).detach();
      } else {
        Queue(RCloudResolutionTask::kKeepLocal, sCloudTime);
        RInput::PostMessageId(this, kClose);
      }
      break;
    case kKeepCloud:
      ShowAlertTwoButtons(Tr(u"Delete the local file, and download the file from cloud.") +
                              u" " + Tr(u"Are you sure?"),
                          Tr(u"Download File"), kKeepCloudYes, Tr(u"Cancel"), kKeepCloudNo, this,
                          u"Icons/Colored/Warning", plain);
      break;
    case kKeepCloudYes:
      if (pEditor && RInput::IsRegistered(pEditor) && pEditor->IsShown()) {
        // The editor leaves before the task is queued, because the local file it shows is about to
        // be replaced.
        pEditor->LeaveEditor();
        Invalidate();
      }
      Queue(RCloudResolutionTask::kKeepCloud, u"");
      ResetNameDialog();
      RInput::PostMessageId(this, kClose);
      break;
    default:  // a question cancelled: the dialog stays
      break;
  }
  return true;
}

// Checks every 200 ms whether the editor is still saving, and ends when the save is over or the
// dialog is gone. The strings are taken by value, so the thread has its own copies.
void RGUICloudConflictDialog::KeepLocalTask(RGUICloudConflictDialog* dialog, std::u16string path,
                                            std::u16string cloudTime) {
  RThreadScope scope(dialog, false);
  // The editor belongs to the main thread: its state is read and it is
  // made to leave under the application lock.
  for (;;) {
    {
      // The inner block releases the lock before the sleep; held through it, the lock would keep
      // the main thread waiting. The dialog can be destroyed between two passes, so each pass
      // looks it up again before touching it.
      RMutexLock lock(GetAppLock());
      if (!RInput::IsRegistered(dialog)) return;
      if (!dialog->pEditor->IsSaving()) {
        // Leaving comes before queueing, so the list gets the task only after the save has ended
        // and the editor was told to leave.
        dialog->pEditor->LeaveEditor();
        dialog->Queue(RCloudResolutionTask::kKeepLocal, cloudTime);
        dialog->ResetNameDialog();
        RInput::PostMessageId(dialog, kClose);
        return;
      }
    }
    RDevice::Sleep(200);
  }
}

// A square window counts as landscape. The 50 is the margin Update also leaves free, 25 on either
// side of the centred dialog.
bool RGUICloudConflictDialog::IsWide() const {
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  // Three choices side by side need room; a narrow landscape window keeps
  // them stacked.
  return screenW >= screenH && screenW - ScaleX(50) >= ScaleX(kWideMinWidth);
}

void RGUICloudConflictDialog::Update() {
  if (!bShown) {
    RGUIControl::Update();
    return;
  }
  // The layout runs only when something changed. It sets the dialog's size itself, so a size given
  // from outside lasts only until the next Update.
  if (bNeedsRebuild || HasScreenSizeChanged() || iWidth != fLastWidth ||
      iHeight != fLastHeight) {
    RememberScreenSize();
    const float screenW = GetScreenWidth();
    const float screenH = GetScreenHeight();
    const bool wide = IsWide();
    if (wide)
      SetSize(std::min(ScaleX(kWideWidth), screenW - ScaleX(50)),
              std::min(ScaleY(kWideHeight), screenH - ScaleY(50)));
    else
      SetSize(std::min(ScaleX(400), screenW - ScaleX(50)),
              std::min(ScaleY(550), screenH - ScaleY(50)));
    // Opened in place; a window that changes shape later sees it glide to
    // its new centre.
    const float x = (screenW - iWidth) * 0.5f;
    const float y = (screenH - iHeight) * 0.5f;
    if (bPlaceAtOnce) {
      if (x != iRelativeX || y != iRelativeY) Invalidate();
      SetPosition(x, y);
      bPlaceAtOnce = false;
    } else {
      AnimateToPosition(x, y);
    }
    const float w = iWidth;
    const float h = iHeight;
    const float s = ScaleX(10);
    PlaceBackdrop(screenW, screenH);
    shpPanel.SetVisible(true);
    shpPanel.SetBounds(0, 0, w, h);
    // From here top runs down the panel. At scale 1, with a title height of 30, the title ends at
    // 60, the line lies at 70, and the message runs from 80 to 167.5, so the choices start at
    // 177.5.
    const float t = pTitle->GetTextHeight();
    pTitle->SetPosition(2 * s, 2 * s);
    pTitle->SetSize(w - 4 * s, t + s);
    float top = 3 * s + t + s;
    // The title's text reaches a little below its box: the line keeps a
    // gap under it, and the message follows the line.
    sprSeparator.Clear(false);
    // Without the Clear before it, each new layout would add another line to the old ones.
    sprSeparator.AddLine({2 * s, top}, {w - 2 * s, top});
    top += s;
    // Room for a long name or translation in either arrangement.
    const float messageH = ScaleY(25) * 3.5f;
    pMessage->SetPosition(2 * s, top);
    pMessage->SetSize(w - 4 * s, messageH);
    top += messageH + s;
    if (wide) {
      // The 6 * s are two outer margins of 2 * s and two gaps of s between the three buttons.
      const float buttonW = (w - 6 * s) / 3;
      const float buttonH = std::max(ScaleY(60), h - top - 2 * s);
      float left = 2 * s;
      for (RGUIContentButton* button : pChoices) {
        button->SetPosition(left, top);
        button->SetSize(buttonW, buttonH);
        left += buttonW + s;
      }
    } else {
      // At scale 1 and a height of 550 this gives (550 - 177.5 - 20) / 3 - 10 = 107.5 for each
      // button. Below a height of 407.5 the minimum of 60 applies.
      const float buttonH = std::max(ScaleY(60), (h - top - 2 * s) / 3 - s);
      for (RGUIContentButton* button : pChoices) {
        button->SetPosition(2 * s, top);
        button->SetSize(w - 4 * s, buttonH);
        top += buttonH + s;
      }
    }
    fLastWidth = w;
    fLastHeight = h;
    bNeedsRebuild = false;
  }
  RGUIControl::Update();
}

void RGUICloudConflictDialog::ApplySkin() {
  // The title stands for all the parts: while it is null, BuildParts has not run and there is
  // nothing to colour.
  if (bLoadedFromXml || pTitle == nullptr) return;
  // The children take the skin first, so that the colours set below override their own.
  ApplySkinToChildren();
  RGUIColorManager& skin = RGUIColorManager::GetInstance();
  const RColorRGBA c0 = skin.GetColor(0);
  const RColorRGBA c7 = skin.GetColor(7);
  SkinBackdrop();
  shpPanel.SetTypeAndRadius(RGUIShape::kRoundRect, ScaleX(10));
  shpPanel.bDoShadow = true;
  shpPanel.SetBackColor(c0);
  shpPanel.SetFrameColor(c0);
  pTitle->SetTextColor(c7);
  sprSeparator.SetLineColor(c7);
  pMessage->SetTextColor(c7);
  pMessage->SetBackgroundColor(c0);
  for (RGUIContentButton* button : pChoices) {
    button->SetTextColor(c7);
    button->txtHeader->SetTextColor(c7);
    // The cast holds because BuildParts gives each button a text from NewReadOnlyText; content of
    // another type would need a change here. The fully transparent background lets the button show
    // through behind the text.
    if (auto* content = static_cast<RGUIEditTextMultiline*>(button->GetContent())) {
      content->SetTextColor(c7);
      content->SetBackgroundColor(RColorRGBA(0, 0, 0, 0));
    }
  }
  InvalidateAll(false);
}
