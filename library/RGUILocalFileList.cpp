#include "library/RGUILocalFileList.h"

RGUILocalFileList::RGUILocalFileList(const std::u16string& folderName, bool bUseDPI)
    : RGUIBaseFileList(kType, bUseDPI), sFolderName(folderName) {}
