#include "library/RGUICloudFileList.h"

RGUICloudFileList::RGUICloudFileList(RCloudDriveBaseAPI* client, const std::u16string& driveName,
                                     bool bUseDPI)
    : RGUIBaseFileList(kType, bUseDPI), pClient(client), sDriveName(driveName) {}
