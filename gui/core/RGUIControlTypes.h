#pragma once
// The control type numbers' side tables: the element names that the XML
// form of controls uses (ControlTypeNames), and the factory that turns a
// number back into a new control. The toolkit core cannot see the classes
// above it, so the factory is a registration table (number -> create
// routine) that starts empty; the folders that own the control classes
// register them at start-up. Everything here runs on the main thread (the
// name table is filled under the application lock); nothing locks on its
// own. Failures are null results.
//
// Cloning creates a control of the source's number and runs the copy
// routine registered with it; composite controls that own clones of their
// children share CloneChildrenInto.
//
// Nested controls (a class whose element stores other controls as child
// elements) load and save through CreateControlFromXml and SaveControlXml,
// which bound the nesting depth: past kMaxControlXmlDepth levels the whole
// outermost call fails with null instead of exhausting the stack.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class RGUIControl;
class RXMLTag;
class RXMLOut;

// The same bound as the XML reader's element depth.
constexpr int kMaxControlXmlDepth = 512;

// The element name of a number without a row in the table.
inline constexpr char16_t kUnnamedControlElement[] = u"Control";

class ControlTypeNames {
 public:
  ControlTypeNames() = delete;

  // Empties the table, then inserts its 88 rows one by one.
  static void Fill();
  // The element name of a number, or null when the number has no row. An
  // empty table is filled first, so controls can be saved before the step
  // that normally fills it has run.
  static const char16_t* Find(int32_t type);
  // The same as a view, empty when the number has no row.
  static std::u16string_view FindView(int32_t type);
  // The number of an element name (exact match); false when no row has it.
  static bool FindType(const std::u16string& name, int32_t& type);
  static size_t GetCount();
};

// A create routine: a new, fully constructed control owned by the caller
// (no parent, in no child list), or null.
using ControlCreateRoutine = RGUIControl* (*)(bool bUseDPI);

// A copy routine: copies the per-type properties of source into target,
// both of the class registered for the number (CloneControl runs it).
using ControlCopyRoutine = void (*)(RGUIControl& target, const RGUIControl& source);

// Sets (or with null clears) the create and copy routines of a number; a
// second registration replaces the first. Only 0 to 97 can be created;
// other numbers (the "Custom" -1, the app view 153) are refused with false.
// A number registered without a copy routine clones with the common
// control properties only (RGUIControl::CopyFrom).
bool RegisterControlType(int32_t type, ControlCreateRoutine create,
                         ControlCopyRoutine copy = nullptr);

// A new control of the class registered for the number, or null.
RGUIControl* CreateControlByType(int32_t type, bool bUseDPI);

namespace RGUIControlTypesDetail {
// The copy routine registered with a number, or null.
ControlCopyRoutine FindCopyRoutine(int32_t type);
}  // namespace RGUIControlTypesDetail

// Creates the control named by the tag's "ctControlType" (default 0; the
// element name is never read), sets its parent pointer without adding it to
// the parent's child list, and loads it from the tag. Null for a null tag,
// a number without a class, or nesting past kMaxControlXmlDepth (then the
// outermost call deletes what it made and returns null).
RGUIControl* CreateControlFromXml(RXMLTag* tag, RGUIControl* parent, bool bUseDPI);

// The control's SaveXml under the same depth bound: null for a null
// control or when some nested save went past kMaxControlXmlDepth (the
// partial element is deleted).
RXMLTag* SaveControlXml(RGUIControl* control);
// The same into `out` through the control's WriteXml: false, and nothing
// written, for a null control or a nest too deep.
bool WriteControlXml(RXMLOut& out, RGUIControl* control);

// A new control made for the source's number with bUseDPI, into which the
// copy routine of that number copied the source; owned by the caller (no
// parent, in no child list). The clone never takes the activation: the
// source keeps it and the clone starts deactivated. Null for a null source,
// a number the factory does not create, or a source whose class is not
// the one the factory makes for its number (its copy could not apply).
RGUIControl* CloneControl(const RGUIControl* source, bool bUseDPI);

// The clones that CloneChildrenInto made, by the source child each copies.
class RClonedChildren {
 public:
  // The clone of a source child; null for null, for a control that was not
  // among the source's children, and for a child that cloned to null.
  RGUIControl* Find(const RGUIControl* sourceChild) const;
  void Add(const RGUIControl* sourceChild, RGUIControl* clone);

 private:
  std::map<const RGUIControl*, RGUIControl*> clones_;
};

// The deep copy of composite controls: target's children are queued for
// deletion, every child of source is cloned (RGUIControl::Clone) and
// appended in order, and target takes source's visible child range. A
// child that clones to null or is already queued for deletion is left out.
// Nothing happens when both are the same control.
RClonedChildren CloneChildrenInto(RGUIControl& target, const RGUIControl& source);
