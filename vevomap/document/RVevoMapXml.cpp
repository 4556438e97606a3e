// Header.xml: the map-wide settings, the default node and line and the six
// colour-preset lists.
#include "vevomap/document/RVevoMapXml.h"

#include <memory>

#include "foundation/RAppLock.h"
#include "foundation/RDevice.h"
#include "foundation/RTime.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIPanel.h"
#include "vevomap/document/RGUIVevoMapConnection.h"
#include "vevomap/document/RGUIVevoMapEditor.h"
#include "vevomap/document/RGUIVevoMapNode.h"
#include "vevomap/document/RMapStylesUi.h"
#include "vevomap/document/RVevoMapJobSupport.h"

// The position of a name is also the index into the editor's colorPresets, for the writer and the
// reader alike, and kDrawPresets and kLinePresets count on it: reorder one and the others must
// follow.
const char16_t* const kMapPresetNames[6] = {u"NodeColorPresets", u"DrawColorPresets",
                                            u"LineColorPresets", u"BackColorPresets",
                                            u"TextColorPresets", u"SelectColorPresets"};

namespace {

constexpr int kDrawPresets = 1;
constexpr int kLinePresets = 2;
// Theme ids past the theme table read as the first theme.
constexpr uint64_t kLastThemeId = 25;

// Takes null, so the reader can pass on whatever CreateFromXml returned, a control of the wrong
// type included.
void DropTemporary(RGUIControl* control) {
  if (!control) return;
  control->parent = nullptr;
  control->DeleteLater();
}

}  // namespace

// Builds the whole tree under the app lock and writes the file only after releasing it, so the
// disk never holds the lock up. The result is that of the file write.
bool WriteMapHeader(RGUIVevoMapEditor* editor, const std::u16string& path) {
  if (!editor) return false;
  RXMLDocument document;
  {
    RMutexLock lock(GetAppLock());
    RXMLTag& root = document.GetRoot();
    root.SetName(u"Header");
    RGUIPanel* canvas = editor->GetCanvas();
    root.SetAttributeColor(u"cBackgroundColor",
                           canvas ? canvas->GetBackgroundColor() : RColorRGBA(0, 0, 0, 255));
    root.SetAttributeInt64(u"tCreationTime", editor->tCreationTime);
    // A modified map is stamped with the moment of this write; the editor's own field keeps its
    // old value here.
    root.SetAttributeInt64(u"tModificationTime",
                           editor->IsModified() ? RTime::Now() : editor->tModificationTime);
    root.SetAttributeInt(u"uNodeCount", static_cast<int>(editor->uNodeCount));
    root.SetAttribute(u"sSystemVersion", RDevice::GetOSVersion());
    root.SetAttribute(u"sSystemName", RDevice::GetPlatformName());
    root.SetAttribute(u"sDeviceModel", RDevice::GetDeviceModel());
    root.SetAttribute(u"sDeviceName", RDevice::GetComputerName());
    root.SetAttributeInt(u"mapTheme", editor->mapTheme);

    // The reader finds this element by its NodeType attribute, not by its name. When no element is
    // made, the header simply goes without one.
    if (RXMLTag* node = SaveControlXml(editor->defaultNode.get())) {
      node->SetAttribute(u"NodeType", u"Default");
      node->SetAttributeBool(u"IsSelected", editor->defaultNode->bHighlighted);
      root.AddChild(node);
    }
    if (RXMLTag* line = SaveControlXml(editor->defaultConnection.get())) {
      line->SetAttribute(u"ConnectionType", u"Default");
      line->SetAttributeBool(u"IsSelected", editor->defaultConnection->bHighlighted);
      root.AddChild(line);
    }
    for (int i = 0; i < 6; ++i) {
      // A copy goes into the tree, so renaming it leaves the editor's list alone. The name is set
      // whatever the list carried, since the reader may have filled the draw list from the line
      // list.
      auto* presets = new RXMLTag(*editor->colorPresets[i]);
      presets->SetName(kMapPresetNames[i]);
      root.AddChild(presets);
    }
  }
  return document.SaveFile(path, nullptr, true);
}

// Loads and checks the file before taking the lock, so a failed read returns false with the editor
// untouched. Past the live check it returns true even when elements are absent: the default node,
// default line and times then keep their values, while the background falls back to opaque black
// and the theme to 0.
bool ReadMapHeader(RGUIVevoMapEditor* editor, const std::u16string& path) {
  if (!editor) return false;
  RXMLDocument document;
  if (!document.LoadFile(path)) return false;
  RXMLTag& root = document.GetRoot();
  if (root.GetName() != u"Header") return false;

  RMutexLock lock(GetAppLock());
  // Read on a job thread: the editor may have gone while the file loaded.
  if (!LiveMapEditor(editor)) return false;
  RGUIPanel* canvas = editor->GetCanvas();
  if (canvas)
    canvas->SetBackgroundColor(root.GetAttributeColor(u"cBackgroundColor", {0, 0, 0, 255}));

  for (uint32_t i = 0; i < root.GetChildCount(); ++i) {
    RXMLTag* element = root.GetChildAt(i);
    if (const std::u16string* kind = element->GetAttribute(u"NodeType"); kind && *kind == u"Default") {
      RGUIControl* made = RGUIControl::CreateFromXml(element, canvas, false);
      // The cast below relies on this check; an element that makes nothing or another type leaves
      // the default node as it was.
      if (made && made->ctControlType == RGUIVevoMapNode::kType) {
        RGUIVevoMapNode* target = editor->defaultNode.get();
        RGUIVevoMapEditor* owner = target->pEditor;
        target->CopyFrom(*static_cast<RGUIVevoMapNode*>(made));
        // Put back after the copy, so the default node stays tied to its own editor whatever
        // CopyFrom did to the field.
        target->pEditor = owner;
        target->SetHighlighted(element->GetAttributeBool(u"IsSelected", false));
      }
      DropTemporary(made);
      continue;
    }
    if (const std::u16string* kind = element->GetAttribute(u"ConnectionType");
        kind && *kind == u"Default") {
      RGUIControl* made = RGUIControl::CreateFromXml(element, canvas, false);
      if (made && made->ctControlType == RGUIVevoMapConnection::kType) {
        RGUIVevoMapConnection* target = editor->defaultConnection.get();
        RGUIVevoMapEditor* owner = target->pEditor;
        target->CopyFrom(*static_cast<RGUIVevoMapConnection*>(made));
        target->pEditor = owner;
        // The default line is only a pattern and joins no nodes, so ends that came with the copy
        // are cleared.
        target->origin = nullptr;
        target->target = nullptr;
        target->SetHighlighted(element->GetAttributeBool(u"IsSelected", false));
      }
      DropTemporary(made);
      continue;
    }
    for (int p = 0; p < 6; ++p) {
      if (element->GetName() == kMapPresetNames[p]) {
        editor->colorPresets[p]->Assign(*element);
        break;
      }
    }
  }

  // Line presets carry no frame or text colour: both become fully transparent, whatever the file
  // says. This waits for the loop to end, as the lists may come in any order, and precedes the
  // fill below so that a copied list is cleared too.
  RXMLTag& linePresets = *editor->colorPresets[kLinePresets];
  for (uint32_t i = 0; i < linePresets.GetChildCount(); ++i) {
    RXMLTag* preset = linePresets.GetChildAt(i);
    preset->SetAttributeColor(u"cPresetFrameColor", {0, 0, 0, 0});
    preset->SetAttributeColor(u"cPresetTextColor", {0, 0, 0, 0});
  }
  // A draw list still empty after the read takes over the line presets.
  if (editor->colorPresets[kDrawPresets]->GetChildCount() == 0)
    editor->colorPresets[kDrawPresets]->Assign(linePresets);

  if (root.HasAttribute(u"tCreationTime"))
    editor->tCreationTime = static_cast<int64_t>(root.GetAttributeUInt64(u"tCreationTime", 0));
  if (root.HasAttribute(u"tModificationTime"))
    editor->tModificationTime =
        static_cast<int64_t>(root.GetAttributeUInt64(u"tModificationTime", 0));

  // Tells a header without a theme from one that names theme 0, as mapTheme is 0 in both cases.
  editor->bThemeRead = root.HasAttribute(u"mapTheme") ? 1 : 0;
  const uint64_t theme = root.GetAttributeUInt64(u"mapTheme", 0);
  // Compared at full width before narrowing: 25 is kept, 26 gives 0, and 4294967297 gives 0 too
  // instead of being cut down to 1.
  editor->mapTheme = theme <= kLastThemeId ? static_cast<int32_t>(theme) : 0;
  // Looked up from the id just checked, so the style and mapTheme agree.
  editor->themeStyle = FindThemeLevelStyle(editor->mapTheme);
  return true;
}
