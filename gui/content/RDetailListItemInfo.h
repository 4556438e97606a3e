#pragma once
// RDetailListItemInfo: the description an owner fills to add a detail-list
// item or to refill one (RGUIDetailList::AddItem, SetItemContent). It is
// read during the call and not kept: the lists it points to stay the
// caller's. A null info list means none; a null sub-menu list means the
// detail list's default sub-menu items.
#include <cstdint>
#include <string>
#include <vector>

#include "gui/content/RDetailItem.h"

class RGUIMenuItem;

struct RDetailListItemInfo {
  // An asset name or a file path; empty for none.
  std::u16string sImage;
  std::u16string sTitle;
  const std::vector<RDetailItem>* pInfoTexts = nullptr;
  const std::vector<RGUIMenuItem>* pSubMenuItems = nullptr;
  // Stored as the item's sHiddenInfo (the file lists keep the full path
  // there).
  std::u16string sHiddenInfo;
  // Kept on the item and copied with it; the item does not read them.
  int iTag1 = 0;
  int iTag2 = 0;
  std::u16string sLink;
  // The file's last-write time, seconds since 1970 (the file lists' map
  // rows); not kept on the item.
  int64_t iTime = 0;
};
