#include "library/RGUICloudFileList.h"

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
