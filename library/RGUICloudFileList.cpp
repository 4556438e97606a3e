#include "library/RGUICloudFileList.h"

#include "library/RGUICloudConflictDialog.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

RGUICloudFileList::RGUICloudFileList(int serviceType, RGUIFileListManager* manager,
                                     RGUIVevoMapEditor* editor, RGUIVevoMapWizard* wizard,
                                     bool bUseDPI)
    : RGUIBaseFileList(kType, bUseDPI),
      iServiceType(serviceType),
      pManager(manager),
      pEditor(editor),
      pWizard(wizard) {}

std::u16string RGUICloudFileList::GetDriveIcon() const {
  switch (iServiceType) {
    case kICloud:
      return u"Icons/Colored/iCloud?Diffuse=0xFFFFFFFF";
    case kGoogleDrive:
      return u"Icons/Colored/GoogleDrive?Diffuse=0xFFFFFFFF";
    case kDropBox:
      return u"Icons/Colored/DropBox?Diffuse=0xFFFFFFFF";
    case kOneDrive:
      return u"Icons/Colored/OneDrive?Diffuse=0xFFFFFFFF";
    default:
      return std::u16string();
  }
}

std::u16string RGUICloudFileList::GetDriveDisplayName() const {
  switch (iServiceType) {
    case kICloud:
      return u"iCloud";
    case kGoogleDrive:
      return u"GoogleDrive";
    case kDropBox:
      return u"DropBox";
    case kOneDrive:
      return u"OneDrive";
    default:
      return u"Unknown";
  }
}

std::u16string RGUICloudFileList::GetDriveTypeName() const {
  switch (iServiceType) {
    case 0:
      return u"NONE";
    case kICloud:
      return u"iCloud";
    case kGoogleDrive:
      return u"GoogleDrive";
    case kDropBox:
      return u"DropBox";
    case kRCloud:
      return u"RCloud";
    case kOneDrive:
      return u"OneDrive";
    default:
      return std::u16string();
  }
}

bool RGUICloudFileList::OnCommand(int id, RGUIControl* sender, void* data1, void* data2) {
  if (id == kShowConflictOpen || id == kShowConflict) {
    const std::u16string path = data1 ? static_cast<const char16_t*>(data1) : u"";
    const std::u16string time = data2 ? static_cast<const char16_t*>(data2) : u"";
    // The sync thread registered the pair; the dialog keeps the entry.
    auto* dialog = new RGUICloudConflictDialog(this, pClient, pEditor, path, time,
                                               id == kShowConflictOpen, bUseDPI);
    dialog->Show();
    return true;
  }
  if (id == kNavigateTo || id == kEditorPathMoved) {
    const std::u16string path = data1 ? static_cast<const char16_t*>(data1) : u"";
    if (id == kNavigateTo)
      NavigateTo(path, true);
    else if (pEditor)
      pEditor->SetDocumentPath(path);
    return true;
  }
  if (id == kDeleteFinished) {
    bReloadRequested.store(true);
    EndSelectionModes();
    return true;
  }
  return RGUIBaseFileList::OnCommand(id, sender, data1, data2);
}
