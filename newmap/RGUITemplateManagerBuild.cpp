// Building the gallery's categories from the index, "More...", collapsing,
// highlights, cloning and the removal of stale template folders.
#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RSettings.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/content/RGUIView.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanelWithFadeMargins.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/core/RScreenScale.h"
#include "gui/core/RScreenSize.h"
#include "gui/widgets/RGUIBusy.h"
#include "newmap/RGUITemplateManager.h"
#include "newmap/RGUITemplatePreview.h"
#include "newmap/RNewMapLayout.h"
#include "newmap/RTemplateFiles.h"
#include "text/RGUIEditTextMultiline.h"

using namespace RNewMapLayout;

namespace {

// Turns the index into gallery controls and keeps the local template folders in step with it.
// BuildCategories appends one slot per usable category to each of the parallel vectors, creates
// the first tiles, and collects the folders the index names so that RemoveStaleFolders can delete
// the rest. Later commands carry a category key, which CategoryIndex turns back into the slot
// number shared by those vectors. More then reads further entries from the same index, so its way
// of counting categories has to match that of the build.
std::u16string Attribute(const RXMLTag* tag, const char16_t* name) {
  const std::u16string* value = tag->GetAttribute(name);
  return value ? *value : std::u16string();
}

// "a/b" of two path parts; an empty first part (a category without a
// name, whose templates sit in the template folder itself) adds nothing.
std::u16string Below(const std::u16string& first, const std::u16string& second) {
  return first.empty() ? second : first + u"/" + second;
}

// A category's name: empty, or usable as a folder name.
bool IsCategoryName(const std::u16string& name) {
  return name.empty() || RTemplateFiles::IsUsableName(name);
}

}  // namespace

// Searches the keys, not the visible titles; both grow by one per category, so the title count is
// a valid bound. The first match wins, and -1 means there is no such category.
int RGUITemplateManager::CategoryIndex(const std::u16string& name) const {
  for (size_t i = 0; i < titles.size(); ++i)
    if (keys[i].first == name) return static_cast<int>(i);
  return -1;
}

// For key "Work" and template "Plan" the local path is "Templates/Work/Plan", and the web address
// is the web base followed by "Work/Plan". webKey arrives already encoded, so only the template
// name is encoded here; encoding the joined path would encode the category part twice.
RGUITemplatePreview* RGUITemplateManager::AddTile(size_t k, const std::u16string& key,
                                                  const std::u16string& webKey,
                                                  const std::u16string& templateName) {
  auto* tile = new RGUITemplatePreview(
      templateName, u"Templates/" + Below(key, templateName),
      RTemplateFiles::GetWebBase() + Below(webKey, RStringUtils::URLEncodeW(templateName)),
      bUseDPI);
  panels[k]->AddChild(tile);
  return tile;
}

void RGUITemplateManager::AddInfoTile(size_t k, const RXMLTag* entry) {
  const std::u16string title = Attribute(entry, u"title");
  const std::u16string info = Attribute(entry, u"info");
  const std::u16string link = Attribute(entry, u"link");
  auto* box = new RGUIEditTextMultiline(0, 0, kInfoTile, 0, this, bUseDPI);
  box->SetReadOnly(true);
  box->SetBackShape(RGUIShape::kRoundRect, Skin(6), Skin(6), Skin(8), Skin(8), false,
                    DpiScaleX(2), 10, 0, 0, 0);
  // A link takes precedence over an alert text. OnCommand reads this back when the tile sends
  // kInfoTile.
  box->SetHiddenInfo(link.empty() ? Attribute(entry, u"alert") : link);
  box->SetTextColor(Skin(8));
  const std::u16string text = title + u"\n" + info;
  box->SetText(text.c_str());
  box->SetTextHeight(bUseDPI ? DpiScaleY(18) : 18.0f);
  // The title is the first line of the text, so its length marks the range: with the title "News",
  // the bold range is given as 0 to 4 and the line break sits at position 4.
  box->SetBoldRange(true, 0, static_cast<int>(title.size()));
  if (!title.empty()) {
    box->GetLayout().SetTextHeightRange(bUseDPI ? DpiScaleY(25) : 25.0f, 0,
                                        static_cast<uint32_t>(title.size()));
  }
  box->SetContentMargins(DpiScaleY(10), DpiScaleY(10));
  box->SetUseSnapshot(false);
  box->SetAlignment(0);
  panels[k]->AddChild(box);
}

// Appends to the vectors without clearing them, so they must be empty on entry: LoadLocalIndex
// clears them first, and Refresh calls this only while there are no panels.
void RGUITemplateManager::BuildCategories(const std::u16string& pathPrefix, RXMLTag* root) {
  if (!root) return;
  const RColorRGBA c6 = Skin(6);
  const RColorRGBA c8 = Skin(8);
  const std::u16string folder = RTemplateFiles::GetLocalFolder();
  std::set<std::u16string> kept;
  const float margin = LargeScreen() ? DpiScaleX(20) : 0.0f;
  // The index advances inside the body, because deleting a child moves the next one into the same
  // position. With children A, an empty B and C, B is deleted at 1 and C is then read at 1.
  for (uint32_t i = 0; i < root->GetChildCount();) {
    RXMLTag* category = root->GetChildAt(i);
    if (!category || category->GetChildCount() == 0) {
      // This removes the empty category from the index document itself, not just from the view.
      root->DeleteChildAt(i);
      continue;
    }
    ++i;
    const std::u16string name = Attribute(category, u"name");
    // A name that would leave the template folder (a separator, "..", a
    // leading dot, a control character) names no folder and no category.
    if (!IsCategoryName(name)) continue;
    // Counts every child element, including buttons and entries skipped later. A category with 45
    // children starts as {20, 45}, even if fewer than 20 tiles result.
    const uint32_t total = category->GetChildCount();
    const uint32_t shown = std::min<uint32_t>(kEntriesPerStep, total);
    entryCounts.push_back({shown, total});
    // The slot of this category in all the vectors. Every push_back below has to happen once per
    // category, with no early exit in between, or the slots drift apart.
    const size_t k = entryCounts.size() - 1;

    auto* head = new RGUIView(bUseDPI);
    head->backShape.SetTypeRadiusCorners(RGUIShape::kRoundRect, margin, 3);
    head->backShape.SetBackColor(Skin(5));
    head->backShape.SetFrameColor(Skin(5));
    head->backShape.bDoShadow = false;
    headers.push_back(head);
    AddChild(head);

    auto* title = new RGUIStaticText(bUseDPI);
    title->SetText(name.c_str());
    title->SetTextColor(Skin(12));
    title->SetTextHeight((bUseDPI ? DpiScaleY(40) : 40.0f) * 2 / 3);
    title->SetBold(true);
    titles.push_back(title);
    AddChild(title);

    auto* toggle = new RGUIButton(kToggle, this, nullptr, bUseDPI);
    toggle->SetText(u"");
    toggle->SetCurrentResource(u"");
    // The state is stored per category name and defaults to expanded, so a rebuild keeps what the
    // user chose.
    const bool expanded =
        RSettings::GetBool(u"App", u"TemplatesExpanededCategories", name, true);
    toggle->SetIcon(expanded ? kExpandedIcon : kCollapsedIcon);
    toggle->SetIconColor({255, 255, 255, 255});
    toggle->SetHiddenInfo(name);
    toggleButtons.push_back(toggle);
    expandedFlags.push_back(expanded);
    AddChild(toggle);

    // The prefix is empty in both calls, so key equals name. That is why the toggle, which stores
    // the name, and the More button, which stores the key, can both be looked up by CategoryIndex.
    const std::u16string key = pathPrefix.empty() ? name : pathPrefix + u"/" + name;
    const std::u16string webKey =
        pathPrefix.empty() ? RStringUtils::URLEncodeW(name)
                           : RStringUtils::URLEncodeW(pathPrefix) + u"/" +
                                 RStringUtils::URLEncodeW(name);
    keys.push_back({key, webKey});

    auto* panel = new RGUIPanelWithFadeMargins(true);
    const RColorRGBA c2 = Skin(2);
    panel->SetBackShape(RGUIShape::kRoundRect, c2, c2, c2, c2, false, DpiScaleX(2), 0, 0, margin,
                        12);
    panels.push_back(panel);
    AddChild(panel);
    // With an empty key the templates lie directly in the template folder, so there is no category
    // folder to keep.
    if (!key.empty()) kept.insert(folder + u"/" + key);

    // Runs over all entries, not just the shown ones, because the kept set has to be complete
    // before the sweep.
    for (uint32_t j = 0; j < total; ++j) {
      const RXMLTag* entry = category->GetChildAt(j);
      if (!entry || entry->GetName() != u"Template") {
        if (entry && j < shown && entry->GetName() == u"Button") AddInfoTile(k, entry);
        continue;
      }
      const std::u16string tname = Attribute(entry, u"name");
      if (!RTemplateFiles::IsUsableName(tname)) continue;
      // Every template the index names keeps its folder, also those not
      // built yet: an earlier download further down stays.
      kept.insert(folder + u"/" + Below(key, tname));
      if (j < shown) AddTile(k, key, webKey, tname);
    }

    // Created even when all entries are already shown, so that moreButtons keeps one slot per
    // category.
    auto* more = new RGUIButton(kMore, this, nullptr, bUseDPI);
    more->SetShape(RGUIShape::kRoundRect, c6, c8, c6, c6, false, DpiScaleX(5), 49.5f, 0, 0, 0);
    const std::u16string moreText = RLang::GetInstance().Translate(u"More", u"") + u"...";
    more->SetText(moreText.c_str());
    more->SetCurrentResource(u"");
    more->SetTextColor(c8);
    more->SetBold(true);
    more->SetHiddenInfo(key);
    moreButtons.push_back(more);
    AddChild(more);
  }
  // Only after the loop, when the kept set covers every category; an earlier call would delete
  // folders of categories not yet visited.
  RemoveStaleFolders(kept);
}

// Works on two levels by comparing exact path strings, so kept paths must be joined the same way
// as here. With Work and Work/Plan kept, the folder Old is deleted whole, Work/Draft is deleted,
// and Work/Plan stays.
void RGUITemplateManager::RemoveStaleFolders(const std::set<std::u16string>& kept) {
  const std::u16string folder = RTemplateFiles::GetLocalFolder();
  std::vector<std::u16string> categories;
  RFile::ListFolder(folder, categories, false, true, false);
  for (const std::u16string& entry : categories) {
    // A listed entry without a slash is taken as a bare name and joined to the folder; one with a
    // slash is used as a full path.
    const std::u16string path =
        entry.find(u'/') == std::u16string::npos ? folder + u"/" + entry : entry;
    // The download folder holds what is on its way in.
    if (path == RTemplateFiles::GetIncomingFolder()) continue;
    if (!kept.count(path)) {
      RFile::DeleteFolder(path);
      continue;
    }
    std::vector<std::u16string> templates;
    RFile::ListFolder(path, templates, false, true, false);
    for (const std::u16string& inner : templates) {
      const std::u16string innerPath =
          inner.find(u'/') == std::u16string::npos ? path + u"/" + inner : inner;
      if (!kept.count(innerPath)) RFile::DeleteFolder(innerPath);
    }
  }
}

// Each call moves the shown count on by up to 20: with 45 entries it goes from 20 to 40 to 45, and
// a further call returns without change. An unknown name is ignored.
void RGUITemplateManager::AddTemplateEntries(const std::u16string& name) {
  const int i = CategoryIndex(name);
  if (i < 0) return;
  // These are references into entryCounts, so assigning shown below updates the stored count; the
  // old value is saved in from first.
  auto& [shown, total] = entryCounts[i];
  const uint32_t next = std::min<uint32_t>(shown + kEntriesPerStep, total);
  const uint32_t from = shown;
  shown = next;
  if (next == from) return;
  // The category's element: its position among the usable categories.
  RXMLTag* category = nullptr;
  int usable = -1;
  RXMLTag& root = index.GetRoot();
  for (uint32_t c = 0; c < root.GetChildCount(); ++c) {
    RXMLTag* tag = root.GetChildAt(c);
    // Has to apply the same test as BuildCategories, or the slot would point to another category.
    // The increment comes last, so only usable categories count: with "A", "../x" and "B", B is
    // number 1, matching its slot.
    if (tag && tag->GetChildCount() > 0 && IsCategoryName(Attribute(tag, u"name")) &&
        ++usable == i) {
      category = tag;
      break;
    }
  }
  if (category) {
    // These are positions among the category's children, so a skipped entry still uses up one of
    // the 20.
    for (uint32_t j = from; j < next && j < category->GetChildCount(); ++j) {
      const RXMLTag* entry = category->GetChildAt(j);
      if (!entry || entry->GetName() != u"Template") continue;
      const std::u16string tname = Attribute(entry, u"name");
      if (!RTemplateFiles::IsUsableName(tname)) continue;
      RGUITemplatePreview* tile = AddTile(i, keys[i].first, keys[i].second, tname);
      // Remembers only the first tile added since the pointer was last null.
      if (!pFirstNewTile) pFirstNewTile = tile;
    }
  }
  fLastWidth = 0;
  InvalidateAll(true);
}

void RGUITemplateManager::ToggleCategory(const std::u16string& name) {
  const int i = CategoryIndex(name);
  if (i < 0) return;
  const bool expanded = IsExpanded(i);
  toggleButtons[i]->SetIcon(expanded ? kCollapsedIcon : kExpandedIcon);
  toggleButtons[i]->SetIconColor({255, 255, 255, 255});
  expandedFlags[i] = !expanded;
  // Saved under the same setting that BuildCategories reads, so the choice survives a rebuild.
  RSettings::SetBool(u"App", u"TemplatesExpanededCategories", name, !expanded);
  fLastWidth = 0;
  InvalidateAll(true);
}

// A slot out of range counts as collapsed.
bool RGUITemplateManager::IsExpanded(size_t k) const {
  return k < expandedFlags.size() && expandedFlags[k];
}

// A category panel also holds info boxes, so the control type is checked before the cast. A slot
// out of range gives an empty list.
std::vector<RGUITemplatePreview*> RGUITemplateManager::GetTiles(size_t k) const {
  std::vector<RGUITemplatePreview*> tiles;
  if (k >= panels.size()) return tiles;
  for (int c = 0; c < panels[k]->GetChildCount(); ++c) {
    RGUIControl* child = panels[k]->GetChild(c);
    if (child && child->ctControlType == RGUITemplatePreview::kType)
      tiles.push_back(static_cast<RGUITemplatePreview*>(child));
  }
  return tiles;
}

void RGUITemplateManager::ClearHighlights() {
  for (RGUIPanelWithFadeMargins* panel : panels) {
    for (int c = 0; c < panel->GetChildCount(); ++c)
      if (RGUIControl* child = panel->GetChild(c)) child->SetHighlightOff(true);
  }
}

// A source that is null, this gallery itself or no live template manager is left to the base
// class. Otherwise the controls are copied one by one; the index and the revision are not taken
// over in this method.
void RGUITemplateManager::CopyFrom(const RGUIControl* other) {
  if (other == this || !other || !IsControlAlive(other, kType)) {
    RGUIPanel::CopyFrom(other);
    return;
  }
  const auto* source = static_cast<const RGUITemplateManager*>(other);
  // Empties the vectors first, so the copies below start at slot 0 and match the flags, counts and
  // keys assigned from the source.
  ClearAndShowBusy();
  for (RGUIStaticText* title : source->titles) {
    auto* copy = new RGUIStaticText(bUseDPI);
    copy->CopyFrom(title);
    titles.push_back(copy);
    AddChild(copy);
  }
  auto copyButtons = [this](const std::vector<RGUIButton*>& from, std::vector<RGUIButton*>& to) {
    for (RGUIButton* button : from) {
      auto* copy = new RGUIButton(button->iCommandId, button->commandReceiver, nullptr, bUseDPI);
      copy->CopyFrom(button);
      copy->commandReceiver = button->commandReceiver;
      to.push_back(copy);
      AddChild(copy);
    }
  };
  copyButtons(source->moreButtons, moreButtons);
  for (RGUIView* head : source->headers) {
    auto* copy = new RGUIView(bUseDPI);
    copy->CopyFrom(head);
    copy->backShape = head->backShape;
    headers.push_back(copy);
    AddChild(copy);
  }
  copyButtons(source->toggleButtons, toggleButtons);
  expandedFlags = source->expandedFlags;
  entryCounts = source->entryCounts;
  keys = source->keys;
  for (RGUIPanelWithFadeMargins* panel : source->panels) {
    auto* copy = new RGUIPanelWithFadeMargins(static_cast<const RGUIPanel*>(panel));
    for (int c = 0; c < panel->GetChildCount(); ++c) {
      RGUIControl* child = panel->GetChild(c);
      // Only children whose parentRelationship is 0 are cloned, and a child that yields no clone
      // is left out.
      if (child && child->parentRelationship == 0)
        if (RGUIControl* clone = RGUIControl::Clone(child)) copy->AddChild(clone);
    }
    panels.push_back(copy);
    AddChild(copy);
  }
  CopyPanelFrom(source);
}
