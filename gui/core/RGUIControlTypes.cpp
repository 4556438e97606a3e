/*
 * Maps control type numbers to element names and back, makes controls from registered routines,
 * and guards nested XML loads and saves against running too deep. One list of rows feeds both a
 * compile-time array, which answers number to name, and a map filled at run time, which answers
 * name to number. Creation and copying go through two parallel arrays indexed by type number,
 * empty until a routine is registered. Loads and saves re-enter the guarded functions here for
 * nested controls; per-thread counters track the depth, and the outermost call discards the whole
 * result if a level was refused.
 */
#include "gui/core/RGUIControlTypes.h"

#include <array>
#include <map>

#include "foundation/RXMLOut.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIControl.h"

namespace {

struct NameRow {
  int32_t type;
  const char16_t* name;
};

// Numbers absent here (5, 47-50, 61, 70, 77-79, 90, 91 and everything
// outside -1..97 but 153) have no element name.
constexpr NameRow kNameRows[] = {
    {-1, u"Custom"},
    {0, u"View"},
    {1, u"StaticText"},
    {2, u"DynamicText"},
    {3, u"Button"},
    {4, u"CheckBox"},
    {6, u"RadioButton"},
    {7, u"Panel"},
    {8, u"PullDown"},
    {9, u"ScrollBarH"},
    {10, u"ScrollBarV"},
    {11, u"SliderH"},
    {12, u"SliderV"},
    {13, u"EditText"},
    {14, u"EditTextSelector"},
    {15, u"ImageView"},
    {16, u"ListView"},
    {17, u"GridView"},
    {18, u"LogBox"},
    {19, u"FlowLayoutView"},
    {20, u"ContextMenu"},
    {21, u"ToolBar"},
    {22, u"TitleToolBar"},
    {23, u"NavigationToolBar"},
    {24, u"CornerToolBar"},
    {25, u"DetailList"},
    {26, u"DetailListItem"},
    {27, u"VevoMapEditor"},
    {28, u"VevoMapNode"},
    {29, u"VevoMapNodeChild"},
    {30, u"Resizer"},
    {31, u"ColorPicker"},
    {32, u"AudioPlayer"},
    {33, u"ActionBar"},
    {34, u"VolumeControl"},
    {35, u"ProcessDialog"},
    {36, u"TextWithIcon"},
    {37, u"FileBrowser"},
    {38, u"InputDialog"},
    {39, u"VevoMapConnection"},
    {40, u"HyperLink"},
    {41, u"ListEditor"},
    {42, u"EditTextMultiline"},
    {43, u"EditTextCursor"},
    {44, u"ItemSelectDialog"},
    {45, u"LoadingScreen"},
    {46, u"FontFormatting"},
    {51, u"PaletteButton"},
    {52, u"ContentButton"},
    {53, u"TreeView"},
    {54, u"InfoDisplay"},
    {55, u"ColorPresetButton"},
    {56, u"ButtonSliderCombo"},
    {57, u"ButtonToolBarCombo"},
    {58, u"FeedbackDlg"},
    {59, u"ProcessSlideIn"},
    {60, u"RichTextEditor"},
    {62, u"SearchBar"},
    {63, u"Alarm"},
    {64, u"CalendarEvent"},
    {65, u"WindowFrame"},
    {66, u"LanguageSelection"},
    {67, u"AudioRecorder"},
    {68, u"ImageViewer"},
    {69, u"ImageCropper"},
    {71, u"TextMultilineContent"},
    {72, u"TextMultilinePanel"},
    {73, u"Busy"},
    {74, u"AppBar"},
    {75, u"TabBar"},
    {76, u"DetailListWithBar"},
    {80, u"Switch"},
    {81, u"SwitchWithText"},
    {82, u"BusyScreen"},
    {83, u"CloudFileConflictDlg"},
    {84, u"Alert"},
    {85, u"LogBoxSlideIn"},
    {86, u"PaletteSelectionDialog"},
    {87, u"PeanutButton"},
    {88, u"LayoutDirectionDialog"},
    {89, u"PageFlipper"},
    {92, u"SpreadSheet"},
    {93, u"PageSelectDialog"},
    {94, u"PagePreview"},
    {95, u"PageGridPreview"},
    {96, u"TemplatePreview"},
    {97, u"TemplateManager"},
    {153, u"AppView"},
};
// Adding or removing a row means changing this count too. It checks the number of rows, not that
// their type numbers differ.
static_assert(std::size(kNameRows) == 88);

// The rows by number, -1 to 97 and then 153, with their lengths: a save
// names each control by its number.
constexpr int32_t kFirstDenseType = -1;
constexpr int32_t kLastDenseType = 97;
constexpr int32_t kAppViewType = 153;
// 97 - (-1) + 2 = 100 slots: 99 for the numbers -1 to 97, and a last one for 153, which saves
// storing the gap between them.
constexpr size_t kDenseCount = kLastDenseType - kFirstDenseType + 2;
struct NamesByType {
  std::u16string_view names[kDenseCount] = {};
};
// Slots without a row keep an empty view, which is how a gap such as 5 is recognised later. Type
// -1 lands in slot 0, 97 in slot 98 and 153 in slot 99. Since this runs at compile time, a row
// with a number outside those would index past the array and stop the build.
constexpr NamesByType MakeNamesByType() {
  NamesByType made;
  for (const NameRow& row : kNameRows) {
    const size_t at = row.type == kAppViewType ? kDenseCount - 1
                                               : static_cast<size_t>(row.type - kFirstDenseType);
    made.names[at] = row.name;
  }
  return made;
}
constexpr NamesByType kNamesByType = MakeNamesByType();
static_assert(kNamesByType.names[kDenseCount - 1] == u"AppView");

// A local static is constructed on first use, so calls made during start-up of other translation
// units still find a valid map.
std::map<int32_t, const char16_t*>& NameTable() {
  static std::map<int32_t, const char16_t*> table;
  return table;
}

// Bounds both routine arrays, whose index is the type number itself. Named types -1 and 153
// therefore have no slot.
constexpr int32_t kLastCreatableType = 97;

// Zero-initialised before any code runs, so registration at start-up cannot
// meet an unconstructed table.
std::array<ControlCreateRoutine, kLastCreatableType + 1> gCreateRoutines{};
std::array<ControlCopyRoutine, kLastCreatableType + 1> gCopyRoutines{};

// Nesting depth of the guarded loads or saves on this thread, and whether
// one of them was refused for depth since the outermost call began.
struct NestingState {
  int depth = 0;
  bool tooDeep = false;
};
// Loads and saves count separately, so a save made in the middle of a load starts its own nest
// with its own failure flag.
thread_local NestingState tLoadNesting;
thread_local NestingState tSaveNesting;

// Counts one level for as long as it lives. The destructor steps back on every return path, a
// refused one included, so the depth returns to 0 once the outermost call ends.
class NestingScope {
 public:
  // The outermost test must read the depth before it is incremented. The failure flag outlives a
  // nest and is cleared here by the next outermost call. With a limit of 512, level 512 still
  // passes and level 513 is refused.
  explicit NestingScope(NestingState& state) : state_(state), outermost_(state.depth == 0) {
    if (outermost_) state_.tooDeep = false;
    ++state_.depth;
    if (state_.depth > kMaxControlXmlDepth) state_.tooDeep = refused_ = true;
  }
  ~NestingScope() { --state_.depth; }
  NestingScope(const NestingScope&) = delete;
  NestingScope& operator=(const NestingScope&) = delete;

  bool Refused() const { return refused_; }
  // The outermost call answers for the whole nest.
  bool WholeNestFailed() const { return outermost_ && state_.tooDeep; }

 private:
  NestingState& state_;
  bool outermost_;
  bool refused_ = false;
};

}  // namespace

// ---- ControlTypeNames ----

void ControlTypeNames::Fill() {
  auto& table = NameTable();
  table.clear();
  for (const NameRow& row : kNameRows) table.emplace(row.type, row.name);
}

// Returning data() as a C string works because each non-empty view covers a whole terminated
// literal.
const char16_t* ControlTypeNames::Find(int32_t type) {
  const std::u16string_view name = FindView(type);
  return name.empty() ? nullptr : name.data();
}

std::u16string_view ControlTypeNames::FindView(int32_t type) {
  // The answer comes from the constant array; filling the map here affects FindType and GetCount.
  if (NameTable().empty()) Fill();
  // The table holds kNameRows and nothing else.
  if (type >= kFirstDenseType && type <= kLastDenseType)
    return kNamesByType.names[static_cast<size_t>(type - kFirstDenseType)];
  return type == kAppViewType ? kNamesByType.names[kDenseCount - 1] : std::u16string_view();
}

// Walks the map in ascending number order, as the names are not indexed. On failure the caller's
// type is left untouched.
bool ControlTypeNames::FindType(const std::u16string& name, int32_t& type) {
  auto& table = NameTable();
  if (table.empty()) Fill();
  for (const auto& [number, rowName] : table) {
    if (name == rowName) {
      type = number;
      return true;
    }
  }
  return false;
}

// Does not fill the table, so it gives 0 until Fill or one of the lookups has run, then 88.
size_t ControlTypeNames::GetCount() { return NameTable().size(); }

// ---- Factory ----

bool RegisterControlType(int32_t type, ControlCreateRoutine create, ControlCopyRoutine copy) {
  // The check must precede the casts: a negative number cast to size_t would become a huge index.
  if (type < 0 || type > kLastCreatableType) return false;
  gCreateRoutines[static_cast<size_t>(type)] = create;
  gCopyRoutines[static_cast<size_t>(type)] = copy;
  return true;
}

RGUIControl* CreateControlByType(int32_t type, bool bUseDPI) {
  if (type < 0 || type > kLastCreatableType) return nullptr;
  const ControlCreateRoutine create = gCreateRoutines[static_cast<size_t>(type)];
  return create ? create(bUseDPI) : nullptr;
}

// Null covers both a number out of range and one with no copy routine registered, so the caller
// cannot tell them apart.
ControlCopyRoutine RGUIControlTypesDetail::FindCopyRoutine(int32_t type) {
  if (type < 0 || type > kLastCreatableType) return nullptr;
  return gCopyRoutines[static_cast<size_t>(type)];
}

RGUIControl* CreateControlFromXml(RXMLTag* tag, RGUIControl* parent, bool bUseDPI) {
  if (!tag) return nullptr;
  NestingScope scope(tLoadNesting);
  if (scope.Refused()) return nullptr;
  RGUIControl* control = CreateControlByType(tag->GetAttributeInt(u"ctControlType", 0), bUseDPI);
  if (!control) return nullptr;
  // Set before loading, so LoadXml can already reach the parent.
  control->parent = parent;
  control->LoadXml(tag);
  // A refused inner call returns null only to its direct caller, and the levels between carry on
  // with a partial result. Discarding it is left to the level that entered at depth 0.
  if (scope.WholeNestFailed()) {
    // Never part of the parent's child list, so the parent keeps nothing
    // that names it.
    control->parent = nullptr;
    delete control;
    return nullptr;
  }
  return control;
}

RXMLTag* SaveControlXml(RGUIControl* control) {
  if (!control) return nullptr;
  // Shares its counter with WriteControlXml, so a nest that mixes the two forms is still bounded
  // as one.
  NestingScope scope(tSaveNesting);
  if (scope.Refused()) return nullptr;
  RXMLTag* tag = control->SaveXml();
  if (scope.WholeNestFailed()) {
    delete tag;
    return nullptr;
  }
  return tag;
}

bool WriteControlXml(RXMLOut& out, RGUIControl* control) {
  if (!control) return false;
  NestingScope scope(tSaveNesting);
  if (scope.Refused()) return false;
  // Taken before any output of this control, so that dropping back to it also removes what the
  // nested controls wrote and keeps what the caller had written earlier.
  const size_t mark = out.Mark();
  control->WriteXml(out);
  if (scope.WholeNestFailed()) {
    out.DropSince(mark);
    return false;
  }
  return true;
}
