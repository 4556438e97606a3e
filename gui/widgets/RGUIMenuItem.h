#pragma once
// RGUIMenuItem: the value record of one entry of a tool bar, app bar,
// context menu or pull-down: what it shows (icon, text, state icon), the
// command id it sends and its receiver, whether it is enabled and shown,
// and nested sub-items keyed 0 .. n-1. Copied freely; a copy is deep. It
// persists as a "MenuItem" element whose six attributes are always written;
// the receiver and the visible flag are run-time state, never stored and
// never changed by loading. Any thread may build and copy records; the
// receiver is only used on the main thread by the controls. Nothing fails:
// absent attributes take their defaults.
#include <map>
#include <string>

class RInput;
class RXMLTag;

class RGUIMenuItem {
 public:
  // Type 0, empty texts, command 0, no receiver, not enabled, visible.
  RGUIMenuItem() = default;
  RGUIMenuItem(const RGUIMenuItem& other) = default;
  RGUIMenuItem& operator=(const RGUIMenuItem& other) { return Assign(other); }
  virtual ~RGUIMenuItem() = default;

  // The given values, type 0, no sub-items.
  static RGUIMenuItem ConstructFromSpec(const std::u16string& icon, const std::u16string& text,
                                        int commandId, RInput* target, bool enabled,
                                        bool visible, const std::u16string& stateIcon);

  // Every field including the sub-items; self-assignment changes nothing.
  RGUIMenuItem& Assign(const RGUIMenuItem& other);

  virtual bool HasText() const { return !sText.empty(); }
  // A new "MenuItem" tag owned by the caller.
  virtual RXMLTag* SaveXml() const;
  // Reads the attributes by name and every child element (whatever its
  // name) as a sub-item; owner is handed down and used for nothing else.
  // The receiver and the visible flag are kept. Always true.
  virtual bool LoadXml(const RXMLTag* tag, void* owner);

  // Kind: 0 an ordinary item; the tool bar treats 2 as a separator.
  int type = 0;
  std::u16string sIcon;
  std::u16string sText;
  std::u16string sStateIcon;
  int iCommand = 0;
  RInput* target = nullptr;
  bool bEnabled = false;
  bool visible = true;
  std::map<int, RGUIMenuItem> subItems;

  static constexpr int kSeparatorType = 2;
};
