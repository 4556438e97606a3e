// The stored form of every control type the factory makes, key by key: the
// attribute and child element names a new control writes, with the values
// it writes, and an element that sets each key to a value other than the
// one its reader falls back to, read into a new control and written again.
// A key spelt wrongly the same way in the writer and the reader passes any
// round trip; here each name is the one the stored-file format fixes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/RMain.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIControl.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/widgets/WidgetTestSupport.h"

namespace {

// One attribute: the text a new control writes (null: not written) and the
// text an element gives it (null: not given), which the control must write
// back unchanged (or as `reloaded` where reading transforms it).
struct Key {
  // Serves both as the attribute name in the XML that is read and as the map key when the written
  // attributes are compared, so it must match the stored spelling exactly, including case and, for
  // the line's middle points, the index in brackets.
  const char16_t* name;
  // Null demands that the attribute be absent, because the full set of written attributes is
  // compared, while an empty text demands an attribute with an empty value. A "*" accepts whatever
  // value is written but still demands that the attribute exists.
  const char16_t* saved;
  // With null here the key is neither put into the element nor looked at after the reload. A
  // scroll bar's thickness is such a case: its new value is checked, its reloaded one is not.
  const char16_t* loaded;
  // Null means that the loaded text must come back as it was. Setting it to kNotWritten demands
  // that the control drops the attribute when it is written again.
  const char16_t* reloaded = nullptr;
};

// An attribute of a child element (a path of element names below the
// control's element) after the element with `loadChildren` was read.
struct ChildKey {
  // Slashes separate the levels and the control's own element is not named, so
  // "vMenuItems/MenuItem" starts at a direct child of the control's element.
  const char16_t* path;
  // The attribute looked up on the element at the end of the path, not on the control's own
  // element.
  const char16_t* name;
  // The text expected after the reload. With kNotWritten the check passes when the attribute is
  // missing and also when no element exists at the path, which is how a row states that a stray
  // child was dropped.
  const char16_t* value;
};

// One row feeds three tests. The list of types is compared with what the factory makes, the saved
// texts and the children describe a new control, and the loaded texts, loadChildren,
// reloadedChildren and childKeys describe a control read from XML. Only differences from
// kControlKeys need to stand in the row, because AllKeys lays the row over them.
struct Form {
  // Passed to the factory and expected back as ctControlType. Both tests add that attribute
  // themselves, so it does not belong among the keys.
  int type;
  // The name a saved control's element must carry, and also the name of the element built for the
  // reading test.
  const char16_t* element;
  // The keys of the class and of its bases above the control, and the
  // control keys whose values differ from a plain control's.
  std::vector<Key> keys;
  // The child elements a new control writes, in order.
  std::vector<std::u16string> children;
  // Child elements of the element that is read, as XML text.
  const char16_t* loadChildren = u"";
  // The child elements expected after the reload, in order and with repeats. An empty list skips
  // the check instead of demanding that there are no children: the map node, for example, writes
  // three children when new and leaves this list empty.
  std::vector<std::u16string> reloadedChildren = {};
  // Checked one by one, so attributes of a child element that are not listed here go unnoticed.
  // The default values of the last three fields let simple rows stop after the children of a new
  // control.
  std::vector<ChildKey> childKeys = {};
};

// The control keys: what a plain new control writes, and what it is given.
const std::vector<Key> kControlKeys = {
    {u"bUseDPI", u"0", u"1"},
    {u"rControlMargins", nullptr, u"1,2,3,4"},
    {u"rRegisterClickMargins", nullptr, u"5,6,7,8"},
    {u"parentRelationship", u"0", u"1"},
    {u"bActivationEnabled", nullptr, u"1"},
    {u"bKeepMouseDownAfterLongPress", nullptr, u"1"},
    {u"sCurrentResource", nullptr, nullptr},
    {u"iWidth", u"0", u"120"},
    {u"iHeight", u"0", u"40"},
    {u"iRelativeX", u"0", u"10"},
    {u"iRelativeY", u"0", u"20"},
    {u"sHiddenInfo", nullptr, u"hidden"},
    {u"contentAlignH", nullptr, u"2"},
    {u"contentAlignV", u"1", u"2"},
    {u"toggleStyle", nullptr, u"1"},
};

// A picture name without a tint. Rows such as the list item's and the app bar's sImage expect it
// back unchanged, whereas the slider's three icons come back as kWhiteIcon.
constexpr char16_t kIcon[] = u"Icons/Simple/64x64/LeftDoubleArrow";
// The same picture with all four tint bytes at FF, that is 255,255,255,255. It is used as the
// reloaded text of slider icons that were given without a tint.
constexpr char16_t kWhiteIcon[] = u"Icons/Simple/64x64/LeftDoubleArrow?Diffuse=0xFFFFFFFF";
// Stands in for a missing attribute on both sides of a comparison. It is compared by its text, so
// it must stay a text that no control would write as a real value.
constexpr char16_t kNotWritten[] = u"(not written)";

// The button's keys, as a new push button writes them (Day skin).
std::vector<Key> ButtonKeys(const char16_t* margins = u"-1") {
  // The tints in the two picture names repeat the loaded colours in hexadecimal. 0x0A141EFF is
  // 10,20,30,255, the value given for cIconDiffuse, and 0x28323CFF is 40,50,60,255, the value
  // given for cButtonDiffuse. Change a colour and its picture name together to keep them in
  // agreement. The margins are a parameter because the content button starts with 0 instead of -1.
  return {
      {u"bKeepMouseDownAfterLongPress", u"1", u"1"},
      {u"sCurrentResource", u"GUI/Buttons/Flat", u"GUI/Buttons/Round"},
      {u"iWidth", u"200", u"120"},
      {u"iHeight", u"70", u"40"},
      {u"contentAlignH", u"1", u"2"},
      {u"bShiftWhenPressed", u"1", u"1"},
      {u"bHighlightOnMouseOverOrPress", nullptr, u"1"},
      {u"cIconDiffuse", u"20,20,20,255", u"10,20,30,255"},
      {u"cButtonDiffuse", u"202,214,222,255", u"40,50,60,255"},
      {u"uButtonAlpha", u"255", u"200"},
      {u"iIconLimitW", nullptr, u"31"},
      {u"iIconLimitH", nullptr, u"32"},
      {u"iTextLimitH", nullptr, u"33"},
      {u"iTextMinH", nullptr, u"34"},
      {u"iTextHeight", u"0", u"35"},
      {u"iMargins", margins, u"6"},
      {u"IconImage", u"", u"Icons/Simple/64x64/LeftDoubleArrow?Diffuse=0x0A141EFF"},
      {u"StateImage", u"", u"Icons/Simple/64x64/LeftDoubleArrow?Diffuse=0x28323CFF"},
      {u"iconPosition", nullptr, u"1"},
      {u"statePosition", u"3", u"2"},
      {u"stateIconOffset", nullptr, u"3,4"},
      {u"sText", u"", u"Caption"},
  };
}

// Shared by the check box and the radio button, whose new forms differ only in the skin resource
// passed in. That resource is checked on a new control and is not given to the one that is read,
// hence its null loaded text.
std::vector<Key> CheckBoxKeys(const char16_t* resource) {
  return {
      {u"bKeepMouseDownAfterLongPress", u"1", u"1"},
      {u"sCurrentResource", resource, nullptr},
      {u"iWidth", u"200", u"120"},
      {u"iHeight", u"40", u"40"},
      {u"bIsChecked", u"0", u"1"},
      {u"sText", u"", u"Label"},
      {u"cCheckboxColor", u"0,0,255,255", u"10,20,30,255"},
      {u"bShowFrame", u"1", u"1"},
      {u"iTextHeight", u"23", u"31"},
      {u"cTextColor", u"20,20,20,255", u"40,50,60,255"},
      {u"bBold", u"0", u"1"},
      {u"bItalic", u"0", u"1"},
      {u"bUnderline", u"0", u"1"},
      {u"bStrikeOut", u"0", u"1"},
      {u"sFont", u"LiberationSans", u"LiberationSerif"},
  };
}

// The panel's keys with the values of a new panel; a class built on the
// panel passes those that differ.
std::vector<Key> PanelKeys(std::vector<Key> differing = {}) {
  // The eleven keys of a plain panel. The skin resource in sCurrentResource is not among them, so
  // a class that writes one has to add it, either through the differing keys or with Join.
  std::vector<Key> keys = {
      {u"bZoomEnabled", nullptr, u"1"},
      {u"bShowVScrollOnlyWhileScrolling", nullptr, u"1"},
      {u"bShowHScrollOnlyWhileScrolling", nullptr, u"1"},
      {u"bShowScrollBarsOnlyIfActivated", nullptr, u"1"},
      {u"bAllowVerticalScroll", u"1", u"1"},
      {u"bAllowHorizontalScroll", u"1", u"1"},
      {u"bShowBackground", u"1", u"1"},
      {u"cBackgroundColor", u"0,0,0,255", u"10,20,30,255"},
      {u"sBackgroundResource", u"GUI/Panels/Default/Panel1", u"GUI/Misc/WhitePixel"},
      {u"bKeepContentCentered", nullptr, u"1"},
      {u"bKeepZoomOutMaxOnSizeChange", nullptr, u"1"},
  };
  // Changes are applied in order to the growing list, so a second change with the same name would
  // replace the first.
  for (const Key& change : differing) {
    bool replaced = false;
    for (Key& key : keys) {
      // The names are pointers to characters. Making a string of one side compares the text, where
      // comparing the two pointers would compare addresses.
      if (std::u16string(key.name) == change.name) {
        // The whole row is replaced, not just its saved text. A change therefore has to state the
        // loaded text again, and a reloaded text it leaves out becomes null.
        key = change;
        replaced = true;
      }
    }
    // A name the panel does not have is appended. For the tool bar, three of the four changes
    // replace panel keys and sCurrentResource is added, which gives twelve keys.
    if (!replaced) keys.push_back(change);
  }
  return keys;
}

// Appends without looking for equal names, unlike PanelKeys. A name that occurs twice is settled
// later in AllKeys, where the last row wins, so keys in the second list override those in the
// first. The first list is taken by value and can be extended without touching the caller's copy.
std::vector<Key> Join(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The image viewer and the cropper built on it: a zooming panel on white.
std::vector<Key> ViewerKeys() {
  // The two background resources change places compared with PanelKeys. A new viewer already
  // writes the white pixel, so the element gives the panel picture instead, and the value read
  // still differs from the one a new viewer has.
  return Join(PanelKeys({{u"bZoomEnabled", u"1", u"1"},
                         {u"cBackgroundColor", u"255,255,255,255", u"10,20,30,255"},
                         {u"sBackgroundResource", u"GUI/Misc/WhitePixel",
                          u"GUI/Panels/Default/Panel1"}}),
              {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}});
}

// The caller passes the panel keys in which the single-line and the multi-line editor differ,
// mainly the scroll direction each leaves out. The rows below are common to both.
std::vector<Key> EditorKeys(std::vector<Key> differing) {
  // Several rows depend on each other through the element that is read: it carries bReadOnly as 1,
  // and that is why the bActivationEnabled given beside it is expected to vanish. The rows named
  // like control keys, such as rControlMargins, take the place of those keys once AllKeys merges
  // them.
  return Join(PanelKeys(differing),
              {
                  // A read-only editor cannot be activated.
                  {u"bActivationEnabled", u"1", u"1", kNotWritten},
                  {u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr},
                  {u"bReadOnly", nullptr, u"1"},
                  {u"bShowBackgroundOnlyWhenActivated", nullptr, u"1"},
                  {u"bShowEditBackground", u"1", u"1"},
                  {u"fsControlTextDiffuse", nullptr, u"3"},
                  {u"fsControlTextHeight", nullptr, u"4"},
                  {u"bGrowControlWithText", nullptr, u"1"},
                  {u"fMinWidth", nullptr, u"60"},
                  {u"fMaxWidth", nullptr, u"400"},
                  {u"fMinHeight", nullptr, u"30"},
                  {u"fMaxHeight", nullptr, u"700"},
                  {u"fMaxVisibleLines", nullptr, u"5"},
                  {u"fSpacing", u"2", u"3"},
                  // The editor sets its margins on every load.
                  {u"rControlMargins", nullptr, u"1,2,3,4", u"8,8,8,8"},
              });
}

// The orientation swaps the new size between 200 by 50 and 50 by 200 and decides whether
// bDirectionReversed is written at all. The loaded numbers fit together: 40 lies between 10 and 90
// and is six steps of 5 above 10, so applying the limits or the step to it does not change it.
std::vector<Key> SliderKeys(bool vertical) {
  return {
      {u"sCurrentResource", u"GUI/Sliders/Default", nullptr},
      {u"iWidth", vertical ? u"50" : u"200", u"120"},
      {u"iHeight", vertical ? u"200" : u"50", u"40"},
      {u"bShowKnob", u"1", u"1"},
      {u"bDirectionReversed", vertical ? u"1" : nullptr, u"1"},
      {u"cMeterDiffuse", u"60,160,235,255", u"10,20,30,255"},
      {u"cKnobDiffuse", u"202,214,222,255", u"40,50,60,255"},
      {u"cKnobDiffusePressed", u"202,214,222,255", u"70,80,90,255"},
      {u"uSliderAlpha", u"255", u"200"},
      {u"fMin", u"0", u"10"},
      {u"fMax", u"100", u"90"},
      {u"fVal", u"50", u"40"},
      {u"fStep", u"1", u"5"},
      // Read with a white tint, which the icon getters name.
      {u"StartIcon", u"", kIcon, kWhiteIcon},
      {u"EndIcon", u"", kIcon, kWhiteIcon},
      {u"KnobIcon", u"", kIcon, kWhiteIcon},
  };
}

// Used by the context menu, the tool bar and the tab bar, the last of which joins two more keys to
// it. Since sCurrentResource is no panel key, it ends up appended behind them.
const std::vector<Key> kToolBarKeys = PanelKeys({
    {u"bAllowVerticalScroll", nullptr, u"1"},
    {u"cBackgroundColor", u"202,214,222,255", u"10,20,30,255"},
    {u"sBackgroundResource", u"GUI/Misc/WhitePixel", u"GUI/Misc/WhitePixel"},
    {u"sCurrentResource", u"GUI/Misc/WhitePixel", nullptr},
});

// Every key of the shape element, each given a value of its own.
const std::vector<ChildKey> kShapeKeys = {
    {u"pBackShape", u"type", u"3"},
    {u"pBackShape", u"fCornerRadiusPercent", u"11"},
    {u"pBackShape", u"fCornerRadiusLength", u"12"},
    {u"pBackShape", u"uCornerBitToRound", u"6"},
    {u"pBackShape", u"cornerPos", u"2"},
    {u"pBackShape", u"cBackColor", u"1,2,3,4"},
    {u"pBackShape", u"cFrameColor", u"5,6,7,8"},
    {u"pBackShape", u"cShadowColor", u"9,10,11,12"},
    {u"pBackShape", u"cSelectionColor", u"13,14,15,16"},
    {u"pBackShape", u"fFrameThickness", u"3"},
    {u"pBackShape", u"rPadding", u"1,2,3,4"},
    {u"pBackShape", u"bSelected", u"1"},
    {u"pBackShape", u"bDoShadow", u"1"},
    {u"pBackShape", u"ptPosition", u"5,6"},
    {u"pBackShape", u"ptSize", u"7,8"},
    {u"pBackShape", u"bGlowSelection", u"1"},
    {u"pBackShape", u"uGlowSpeed", u"9"},
    {u"pBackShape", u"rShadowFrame", u"5,6,7,8"},
};

// Builds the input element from the same list that later checks the output, so a key added to
// kShapeKeys is given and verified without further work. The result begins with <pBackShape
// type="3" fCornerRadiusPercent="11" and continues in the order of the list.
std::u16string ShapeElement() {
  std::u16string text = u"<pBackShape";
  // The path of the key is not used here, so all entries of the list must belong to pBackShape
  // itself. The values go in without escaping, which suits digits and commas but not quotes,
  // ampersands or angle brackets.
  for (const ChildKey& key : kShapeKeys) {
    text += std::u16string(u" ") + key.name + u"=\"" + key.value + u"\"";
  }
  return text + u"/>";
}
// Has to be defined after kShapeKeys, because objects at this level of one source file are
// initialised from top to bottom. The rows keep a bare pointer to its characters, so it must stay
// unchanged as long as they are in use.
const std::u16string kShapeElement = ShapeElement();

// Child elements for the static text and the two text editors. They are given in the order in
// which the rows expect them to be written again, because the names of the children are compared
// as a sequence.
const std::u16string kTextAndFormat =
    u"<Text>Words</Text><RSpriteTextFormat uUserChanges=\"0\"/>";
// A complete nested control with its own type number, 36. The hyperlink, alarm and calendar event
// rows read it as their label and expect one TextWithIcon child back.
const std::u16string kLabelElement =
    u"<TextWithIcon ctControlType=\"36\"><Text>Label</Text></TextWithIcon>";

// The types the program's start-up registers with the factory.
const std::vector<Form>& Forms() {
  // Built on the first call, which comes from a running test, so the key lists and element texts
  // defined above already exist when their contents are copied or pointed to. The rows must stand
  // in ascending order of type, without repeats, because the first test compares their numbers
  // with a list counted upwards. A new row therefore goes in at the place of its number, not at
  // the end.
  static const std::vector<Form> forms = {
      {0, u"View", {{u"sCurrentResource", nullptr, u"GUI/Misc/WhitePixel"}}, {}},
      {1, u"StaticText", {{u"bManualTextHeight", nullptr, u"1"}}, {},
       kTextAndFormat.c_str(), {u"Text", u"RSpriteTextFormat"}},
      {3, u"Button", ButtonKeys(), {},
       u"<CheckBox ctControlType=\"4\"/><pIconShape type=\"3\"/><pBackShape type=\"4\"/>",
       {u"CheckBox", u"pIconShape", u"pBackShape"},
       {{u"pIconShape", u"type", u"3"}, {u"pBackShape", u"type", u"4"}}},
      {4, u"CheckBox", CheckBoxKeys(u"GUI/CheckBoxes/Default"), {}},
      {6, u"RadioButton", CheckBoxKeys(u"GUI/RadioButtons/Default"), {}},
      {7, u"Panel",
       Join(PanelKeys(), {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}), {},
       kShapeElement.c_str(), {u"pBackShape"}, kShapeKeys},
      {8, u"PullDown", {{u"sText", u"", u"Choice"}}, {},
       u"<MenuItem type=\"1\" sIcon=\"Icons/A\" sText=\"One\" sStateIcon=\"Icons/B\" "
       u"iCommand=\"5\" bEnabled=\"1\"/>",
       {u"MenuItem"},
       {{u"MenuItem", u"type", u"1"},
        {u"MenuItem", u"sIcon", u"Icons/A"},
        {u"MenuItem", u"sText", u"One"},
        {u"MenuItem", u"sStateIcon", u"Icons/B"},
        {u"MenuItem", u"iCommand", u"5"},
        {u"MenuItem", u"bEnabled", u"1"}}},
      // A bar's thickness follows its skin.
      {9, u"ScrollBarH",
       {{u"sCurrentResource", u"GUI/ScrollBars/Default", nullptr},
        {u"iWidth", u"100", u"120"},
        {u"iHeight", u"20", nullptr}},
       {}},
      {10, u"ScrollBarV",
       {{u"sCurrentResource", u"GUI/ScrollBars/Default", nullptr},
        {u"iWidth", u"20", nullptr},
        {u"iHeight", u"100", u"40"}},
       {}},
      {11, u"SliderH", SliderKeys(false), {}},
      {12, u"SliderV", SliderKeys(true), {}},
      {13, u"EditText",
       EditorKeys({{u"bAllowVerticalScroll", nullptr, u"1"},
                   {u"bShowHScrollOnlyWhileScrolling", u"1", u"1"},
                   {u"bShowScrollBarsOnlyIfActivated", u"1", u"1"},
                   {u"cBackgroundColor", u"255,255,255,255", u"10,20,30,255"}}),
       {}, kTextAndFormat.c_str(), {u"Text", u"RSpriteTextFormat"}},
      {14, u"EditTextSelector", {{u"bUseDPI", u"1", u"1"}}, {}},
      {15, u"ImageView",
       {{u"bShowBackground", nullptr, u"1"},
        {u"bShowFrame", nullptr, u"1"},
        {u"bShowSelection", nullptr, u"1"},
        {u"bStretchImage", nullptr, u"1"},
        {u"bZoomImage", nullptr, u"1"},
        {u"imageAlignH", u"1", u"2"},
        {u"imageAlignV", u"1", u"3"},
        {u"textAlignH", u"1", u"2"},
        {u"textAlignV", u"1", u"2"},
        {u"rCropping", nullptr, u"0.25,0.5,0.125,0.25"}},
       {u"Image"},
       u"<Image Resource=\"Icons/Simple/64x64/LeftDoubleArrow\" Offset=\"0,0\" flipH=\"0\" "
       u"flipV=\"0\" rotation=\"0\"/>",
       {u"Image"},
       {{u"Image", u"Resource", kIcon},
        {u"Image", u"Offset", u"0,0"},
        {u"Image", u"flipH", u"0"},
        {u"Image", u"flipV", u"0"},
        {u"Image", u"rotation", u"0"}}},
      {16, u"ListView",
       {{u"rControlMargins", u"5,5,5,5", u"1,2,3,4"},
        {u"bShowBackground", u"1", u"1"},
        {u"bShowFrame", u"1", u"1"},
        {u"bShowDividers", nullptr, u"1"},
        {u"bShowHighlight", nullptr, u"1"},
        {u"bSelectable", u"1", u"1"},
        {u"bScrollable", u"1", u"1"},
        {u"bAllowVerticalScroll", u"1", u"1"},
        {u"bAllowHorizontalScroll", nullptr, u"1"},
        {u"bShowVScrollOnlyWhileScrolling", nullptr, u"1"},
        {u"bShowHScrollOnlyWhileScrolling", nullptr, u"1"},
        {u"cTextColor", u"20,20,20,254", u"10,20,30,255"},
        {u"iItemContentHeight", u"30", u"40"},
        {u"iTextHeight", u"0", u"20"},
        {u"rcItemMargins", u"0,0,0,0", u"1,2,3,4"},
        {u"uSelectedIndex", u"-1", u"-1"},
        {u"uMaxLines", u"-1", u"7"}},
       {u"pBackShape"}, kShapeElement.c_str(), {u"pBackShape"}, kShapeKeys},
      {17, u"GridView", {{u"iWidth", u"200", u"120"}, {u"iHeight", u"100", u"40"}}, {}},
      {18, u"LogBox", {}, {}},
      {20, u"ContextMenu", kToolBarKeys, {u"pBackShape"}, kShapeElement.c_str(), {u"pBackShape"},
       kShapeKeys},
      {21, u"ToolBar", kToolBarKeys, {u"pBackShape"}, kShapeElement.c_str(), {u"pBackShape"},
       kShapeKeys},
      {22, u"TitleToolBar", {}, {}},
      {23, u"NavigationToolBar", {{u"rControlMargins", u"8,8,8,8", u"1,2,3,4"}}, {}},
      {24, u"CornerToolBar", {}, {}},
      // Only the control keys and the list's own; its panel keys are not
      // written. A stray control among the items is dropped, and the
      // loaded layout type picks the container the items go into.
      {25, u"DetailList",
       {{u"bRoundCorners", u"0", u"0"},
        {u"bUseRadioButtons", u"0", u"1"},
        {u"bShowCheckBoxes", u"1", u"1"},
        {u"bShowCheckBoxesOnTop", u"0", u"1"},
        {u"bShowImages", u"1", u"1"},
        {u"bShowTitles", u"1", u"1"},
        {u"bShowInfo", u"1", u"1"},
        {u"bShowSubMenus", u"1", u"1"},
        {u"bShowNewButton", u"1", u"1"},
        {u"bEnableHyperLinks", u"1", u"1"},
        {u"sItemSubMenuIcon", u"Icons/Simple/64x64/3DotVertical", kIcon},
        {u"cListBackColor", u"255,255,255,255", u"10,20,30,255"},
        {u"cItemBackgroundColor", u"220,230,250,255", u"40,50,60,255"},
        {u"fHeightPerItem", u"0", u"70"},
        // Written, never read.
        {u"fToolBarTitleHeight", u"0", u"12", u"0"},
        {u"layoutType", u"0", u"1"},
        {u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}},
       {u"vDefaultSubMenuItems", u"ListItems"},
       u"<lDefaultSubMenuItems><MenuItem sText=\"Rename\" iCommand=\"7\"/></lDefaultSubMenuItems>"
       u"<ListItems><StaticText ctControlType=\"1\"/>"
       u"<DetailListItem ctControlType=\"26\" sTitle=\"One\"/></ListItems>",
       {u"vDefaultSubMenuItems", u"ListItems"},
       {{u"vDefaultSubMenuItems/MenuItem", u"sText", u"Rename"},
        {u"vDefaultSubMenuItems/MenuItem", u"iCommand", u"7"},
        {u"ListItems/StaticText", u"ctControlType", kNotWritten},
        {u"ListItems/DetailListItem", u"sTitle", u"One"}}},
      // The item's own XML does not carry whether info texts show.
      {26, u"DetailListItem",
       {{u"bShowCheckBox", u"0", u"1"},
        {u"bShowCheckBoxesOnTop", u"0", u"1"},
        {u"bShowImage", u"0", u"1"},
        {u"bShowTitle", u"1", u"1"},
        {u"bShowSubMenu", u"0", u"1"},
        {u"cDefaultInfoColor", u"0,0,0,255", u"1,2,3,255"},
        {u"sLink", u"", u"https://example.org/a"},
        {u"bChecked", u"0", u"1"},
        {u"sImage", u"", kIcon},
        {u"sTitle", u"", u"Title"},
        {u"cTitleColor", u"20,20,20,255", u"10,20,30,255"},
        {u"cInfoColor", u"20,20,20,255", u"40,50,60,255"},
        {u"cBackgroundColor", u"220,230,250,255", u"70,80,90,255"},
        {u"bShowInfo", nullptr, u"0", kNotWritten}},
       {u"vMenuItems", u"vDetails"},
       u"<vMenuItems><MenuItem sText=\"Open\" iCommand=\"9\"/></vMenuItems>"
       u"<vDetails><RDetailItem visible=\"0\" text=\"Size\" sort=\"12\" color=\"1,2,3,4\"/>"
       u"</vDetails>",
       {u"vMenuItems", u"vDetails"},
       {{u"vMenuItems/MenuItem", u"sText", u"Open"},
        {u"vMenuItems/MenuItem", u"iCommand", u"9"},
        {u"vDetails/RDetailItem", u"visible", u"0"},
        {u"vDetails/RDetailItem", u"text", u"Size"},
        {u"vDetails/RDetailItem", u"sort", u"12"},
        {u"vDetails/RDetailItem", u"color", u"1,2,3,4"}}},
      {27, u"VevoMapEditor", {}, {}},
      // A new node's colours are random; alpha 253 reads as 254; a node
      // read alone is identity 1 without parent; the selection and the
      // older notes key are never written by a control without editor.
      {28, u"VevoMapNode",
       {{u"iWidth", u"100", u"120"},
        {u"iHeight", u"50", u"40"},
        {u"nsNodeShape", u"5", u"3"},
        {u"fNodeShapeAspectRatio", u"0", u"1.5"},
        {u"eSubNodeLayout", u"0", u"2"},
        {u"eSubNodeLayoutDirection", u"0", u"1"},
        {u"fSubNodeLayoutSpacing", u"50", u"40"},
        {u"bLayoutSchemaRoot", u"0", u"1"},
        {u"iDefaultTitleTextHeight", u"30", u"31"},
        {u"iDefaultBodyTextHeight", u"25", u"21"},
        {u"fFrameThickness", u"4", u"2.5"},
        {u"cBackgroundColor", u"*", u"1,2,3,253", u"1,2,3,254"},
        {u"cFrameColor", u"*", u"4,5,6,253", u"4,5,6,254"},
        {u"cNotesBackgroundColor", u"255,255,255,254", u"1,2,3,4"},
        {u"notesAlignment", u"0", u"2"},
        {u"notesAlignmentV", u"1", u"0"},
        {u"bShowFrame", u"1", u"0"},
        {u"bShowShadow", u"1", u"0"},
        {u"bForceShape", u"0", u"1"},
        {u"bForceColor", u"0", u"1"},
        {u"bForceSize", u"0", u"1"},
        {u"bDoTextInTheNextColorSchemaApplication", u"1", u"0"},
        {u"ptUserSize", u"0,0", u"120,80"},
        {u"rHardMargins", u"5,5,5,5", u"1,2,3,4"},
        {u"rPercentMargins", nullptr, u"0,0,0,0.5"},
        {u"bGroupingSet", u"0", u"1"},
        {u"cGroupFrame", u"0,0,0,0", u"5,6,7,8"},
        {u"cGroupFill", u"0,0,0,0", u"9,10,11,12"},
        {u"bOverrideGroupColor", u"0", u"1"},
        {u"bSubNodesExpanded", u"1", u"0"},
        {u"bNodeSelected", nullptr, u"1", kNotWritten},
        {u"iNodeID", u"1", u"7", u"1"},
        {u"iParentID", u"0", u"3", u"0"},
        {u"iIndex", u"0", u"2", u"0"},
        {u"sNotes", nullptr, u"older", kNotWritten}},
       {u"colorSchema", u"sNotes", u"RSpriteTextFormat"}},
      {29, u"VevoMapNodeChild",
       {{u"bActivationEnabled", u"1", u"1"}, {u"bNodeChildSelected", nullptr, u"1", kNotWritten}},
       {}},
      {30, u"Resizer", {}, {}},
      {31, u"ColorPicker", {{u"sCurrentResource", u"GUI/ColorPicker", nullptr}}, {}},
      // Flags written only when true; the file's name alone and its path
      // with the data folder as the placeholder. Outside a map no file
      // loads, so length and position read 0.
      {32, u"AudioPlayer",
       {{u"bShowMilliseconds", u"1", u"0", kNotWritten},
        {u"bLoadOnlyWhenPlaying", nullptr, u"1"},
        {u"cBackgroundColor", u"220,230,250,255", u"10,20,30,255"},
        {u"cFileTextColor", u"20,20,20,255", u"40,50,60,255"},
        {u"cTimeTextColor", u"20,20,20,255", u"70,80,90,255"},
        {u"sAudioFile", u"", u"Folder/clip.wav", u"clip.wav"},
        {u"sSourcePath", u"", u"___APPFOLDER_PLACEHOLDER___/Rec/clip.wav", u"clip.wav"},
        {u"fAudioVolume", u"0.5", u"0.25"},
        {u"uDuration", u"0", u"1234", u"0"},
        {u"uPosition", u"0", u"99", u"0"}},
       {}},
      {33, u"ActionBar", {}, {}},
      {34, u"VolumeControl", {}, {}},
      {35, u"ProcessDialog", {}, {}},
      {36, u"TextWithIcon",
       {{u"bManualTextHeight", nullptr, u"1"},
        {u"IconImage", u"", u"Icons/Simple/64x64/LeftDoubleArrow?Diffuse=0x0A141EFF"},
        {u"iconPosition", nullptr, u"1"},
        // Unlike the icon, a state picture is written only when there is one.
        {u"StateImage", nullptr, u"Icons/Simple/64x64/LeftDoubleArrow?Diffuse=0x28323CFF"},
        {u"statePosition", nullptr, u"2"}},
       {}, u"<Text>Words</Text><pIconShape type=\"3\"/>",
       {u"Text", u"RSpriteTextFormat", u"pIconShape"}, {{u"pIconShape", u"type", u"3"}}},
      {37, u"FileBrowser", {}, {}},
      {38, u"InputDialog", {}, {}},
      // A line read alone has no ends: identities 0.
      {39, u"VevoMapConnection",
       {{u"bConnectionVisible", u"1", u"0"},
        {u"type", u"0", u"2"},
        {u"style", u"0", u"1"},
        {u"epParent", u"0", u"3"},
        {u"epChild", u"0", u"4"},
        {u"eShapeOrigin", u"0", u"5"},
        {u"eShapeTarget", u"0", u"6"},
        {u"cColor", u"0,0,0,255", u"7,8,9,10"},
        {u"fLineWidth", u"4", u"2.5"},
        {u"eLayoutType", u"0", u"7"},
        {u"bIsCrossLink", u"0", u"1"},
        {u"bUserSet", u"0", u"1"},
        {u"ptUserAdjustedOrigin", nullptr, u"1,2"},
        {u"ptUserAdjustedTarget", nullptr, u"3,4.5"},
        {u"vecUserAdjustedMidPts[0]", nullptr, u"5,6"},
        {u"vecUserAdjustedMidPts[1]", nullptr, u"7,8"},
        {u"bConnectionSelected", nullptr, u"1", kNotWritten},
        {u"iTargetNodeID", u"0", u"9", u"0"},
        {u"iOriginNodeID", u"0", u"8", u"0"}},
       {}},
      {40, u"HyperLink", {{u"sLink", u"", u"https://example.org/a"}}, {u"TextWithIcon"},
       kLabelElement.c_str(), {u"TextWithIcon"}},
      // No keys of its own: the edited list is stored by its node.
      {41, u"ListEditor", {}, {}},
      {42, u"EditTextMultiline", EditorKeys({{u"bAllowHorizontalScroll", nullptr, u"1"},
                                             {u"cBackgroundColor", u"255,255,255,255",
                                              u"10,20,30,255"}}),
       {}, kTextAndFormat.c_str(), {u"Text", u"RSpriteTextFormat"}},
      {43, u"EditTextCursor", {{u"bUseDPI", u"1", u"1"}}, {}},
      {44, u"ItemSelectDialog", {}, {}},
      {45, u"LoadingScreen", {}, {}},
      // Made for a target at run time; nothing of its own is stored.
      {46, u"FontFormatting",
       Join(PanelKeys({{u"bAllowVerticalScroll", nullptr, u"1"},
                       {u"cBackgroundColor", u"202,214,222,255", u"10,20,30,255"},
                       {u"sBackgroundResource", u"GUI/Misc/WhitePixel", u"GUI/Misc/WhitePixel"}}),
            {{u"sCurrentResource", u"GUI/Misc/WhitePixel", nullptr}}),
       {u"pBackShape"}},
      // One "Color" per swatch; reading keeps only children of that name.
      {51, u"PaletteButton", ButtonKeys(), {u"ColorPalette"},
       u"<ColorPalette><Color Color=\"1,2,3,4\"/><Colour Color=\"5,6,7,8\"/></ColorPalette>",
       {u"ColorPalette"},
       {{u"ColorPalette/Color", u"Color", u"1,2,3,4"}}},
      {52, u"ContentButton", ButtonKeys(u"0"), {},
       u"<Content><Button ctControlType=\"3\"/></Content>", {u"Content"},
       {{u"Content/Button", u"ctControlType", u"3"}}},
      // The tree view keeps the panel's keys, on the skin's menu colour.
      {53, u"TreeView",
       Join(PanelKeys({{u"cBackgroundColor", u"220,230,250,255", u"10,20,30,255"},
                       {u"sBackgroundResource", u"GUI/Misc/WhitePixel",
                        u"GUI/Panels/Default/Panel1"}}),
            {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
      {54, u"InfoDisplay",
       PanelKeys({{u"bAllowVerticalScroll", nullptr, u"1"},
                  {u"bAllowHorizontalScroll", nullptr, u"1"},
                  {u"cBackgroundColor", u"255,255,255,255", u"10,20,30,255"},
                  {u"sBackgroundResource", u"GUI/Misc/WhitePixel", u"GUI/Misc/WhitePixel"},
                  {u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
      // A new preset has no colours; a shadow given stays though the back
      // it would follow is off.
      {55, u"ColorPresetButton",
       Join(ButtonKeys(),
            {{u"bPresetShowBack", u"1", u"0"},
             {u"bPresetShowFrame", u"1", u"0"},
             {u"bPresetShowText", u"1", u"0"},
             {u"bPresetShowShadow", u"1", u"1"},
             {u"cPresetBackColor", u"0,0,0,0", u"10,20,30,40"},
             {u"cPresetFrameColor", u"0,0,0,0", u"50,60,70,80"},
             {u"cPresetTextColor", u"0,0,0,0", u"90,100,110,120"}}),
       {}},
      {56, u"ButtonSliderCombo", ButtonKeys(), {u"pSliderH", u"pSliderV"},
       u"<pSliderH ctControlType=\"11\" fVal=\"70\"/><pSliderV ctControlType=\"12\" fVal=\"30\"/>",
       {u"pSliderH", u"pSliderV"},
       {{u"pSliderH", u"fVal", u"70"}, {u"pSliderV", u"fVal", u"30"}}},
      {57, u"ButtonToolBarCombo", ButtonKeys(), {u"pToolBarH", u"pToolBarV"},
       u"<pToolBarH ctControlType=\"21\" bZoomEnabled=\"1\"/>"
       u"<pToolBarV ctControlType=\"21\" bKeepContentCentered=\"1\"/>",
       {u"pToolBarH", u"pToolBarV"},
       {{u"pToolBarH", u"bZoomEnabled", u"1"}, {u"pToolBarV", u"bKeepContentCentered", u"1"}}},
      {59, u"ProcessSlideIn", {}, {}},
      {60, u"RichTextEditor", {{u"bUseDPI", u"1", u"1"}}, {}},
      {61, u"Control", {}, {}},
      {63, u"Alarm", {{u"lTime", u"0", u"12345"}}, {u"TextWithIcon"}, kLabelElement.c_str(),
       {u"TextWithIcon"}},
      // A new event starts at the current time.
      {64, u"CalendarEvent",
       {{u"sID", u"", u"event-1"}, {u"tTimeStart", u"*", u"1000"}, {u"tTimeEnd", u"*", u"2000"}},
       {u"TextWithIcon"}, kLabelElement.c_str(), {u"TextWithIcon"}},
      {67, u"AudioRecorder", {}, {}},
      {68, u"ImageViewer", ViewerKeys(), {}},
      {69, u"ImageCropper", Join(ViewerKeys(), {{u"bUseDPI", u"1", u"1"}}), {}},
      {71, u"TextMultilineContent", {}, {}},
      {73, u"Busy", {}, {}},
      {74, u"AppBar",
       {{u"sImage", u"", kIcon},
        {u"sTitle", u"Tarlen", u"Title"},
        {u"cTitleColor", u"255,255,255,255", u"10,20,30,255"},
        {u"cTopPanelColor", u"77,112,165,255", u"40,50,60,255"}},
       {u"lMenuItems"},
       u"<lMenuItems><Foo/><MenuItem sText=\"Next\" iCommand=\"201\" bEnabled=\"1\"/></lMenuItems>",
       {u"lMenuItems"},
       {{u"lMenuItems/MenuItem", u"sText", u"Next"},
        {u"lMenuItems/MenuItem", u"iCommand", u"201"}}},
      // The factory always makes a tab bar that follows the screen DPI.
      {75, u"TabBar",
       Join(kToolBarKeys, {{u"toggleStyle", u"2", u"1"}, {u"bUseDPI", u"1", u"1"}}),
       {u"pBackShape"},
       kShapeElement.c_str(), {u"pBackShape"}, kShapeKeys},
      {76, u"DetailListWithBar",
       {{u"bShowToolBar", u"1", u"1"}, {u"fToolBarHeight", u"40", u"30"}},
       {u"AppBar", u"DetailList"},
       u"<AppBar ctControlType=\"74\" sTitle=\"Groceries\"/>"
       u"<DetailList ctControlType=\"25\" bShowCheckBoxes=\"1\" layoutType=\"1\"/>",
       {u"AppBar", u"DetailList"},
       {{u"AppBar", u"sTitle", u"Groceries"},
        {u"DetailList", u"bShowCheckBoxes", u"1"},
        {u"DetailList", u"layoutType", u"1"}}},
      {80, u"Switch",
       {{u"bON", u"0", u"1"},
        {u"cOffBackColor", u"250,0,0,255", u"10,20,30,255"},
        {u"cOnBackColor", u"60,160,235,255", u"40,50,60,255"},
        {u"cButtonColor", u"255,255,255,255", u"70,80,90,255"},
        {u"cBorderColor", u"0,0,0,0", u"1,2,3,255"},
        {u"fBorderWidth", u"3", u"5"}},
       {}},
      {81, u"SwitchWithText", {}, {u"Switch", u"StaticText"},
       u"<Switch ctControlType=\"80\" bON=\"1\"/>"
       u"<StaticText ctControlType=\"1\" sHiddenInfo=\"x\"/>",
       {u"Switch", u"StaticText"},
       {{u"Switch", u"bON", u"1"}, {u"StaticText", u"sHiddenInfo", u"x"}}},
      {82, u"BusyScreen", {}, {}},
      {84, u"Alert", {}, {}},
      {85, u"LogBoxSlideIn", {}, {}},
      // Hidden until opened, on the skin's background.
      {86, u"PaletteSelectionDialog",
       Join(PanelKeys({{u"cBackgroundColor", u"202,214,222,255", u"10,20,30,255"}}),
            {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
      {87, u"PeanutButton", {}, {}},
      // Hidden until opened, on the skin's background.
      {88, u"LayoutDirectionDialog",
       Join(PanelKeys({{u"cBackgroundColor", u"202,214,222,255", u"10,20,30,255"}}),
            {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
      {89, u"PageFlipper", {}, {}},
      // A table is read out of edit mode, without selection, unscrolled,
      // on its header's colour.
      {92, u"SpreadSheet",
       Join(PanelKeys({{u"bAllowVerticalScroll", nullptr, u"1", kNotWritten},
                       {u"bAllowHorizontalScroll", nullptr, u"1", kNotWritten},
                       {u"cBackgroundColor", u"53,69,91,255", u"10,20,30,255", u"53,69,91,255"},
                       {u"sBackgroundResource", u"GUI/Misc/WhitePixel", u"GUI/Misc/WhitePixel"},
                       {u"sCurrentResource", u"GUI/Misc/WhitePixel", nullptr}}),
            {{u"bEditMode", u"0", u"1", u"0"}, {u"SelectionType", u"0", u"2", u"0"}}),
       {u"Panel", u"Panel", u"Panel", u"Panel", u"Panel"}},
      {93, u"PageSelectDialog", {}, {}},
      // A zooming grey sheet, always DPI-scaled; the grid a zooming panel.
      {94, u"PagePreview",
       Join(PanelKeys({{u"bUseDPI", u"1", nullptr},
                       {u"bZoomEnabled", u"1", u"1"},
                       {u"cBackgroundColor", u"170,170,170,255", u"10,20,30,255"}}),
            {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
      {95, u"PageGridPreview",
       Join(PanelKeys({{u"bZoomEnabled", u"1", u"1"}}),
            {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
      // The template tile stores the common keys only; the gallery scrolls
      // up and down.
      {96, u"TemplatePreview", {}, {}},
      {97, u"TemplateManager",
       Join(PanelKeys({{u"bAllowHorizontalScroll", nullptr, u"1"}}),
            {{u"sCurrentResource", u"GUI/Panels/Default/Panel1", nullptr}}),
       {}},
  };
  // A reference to the one table that lives until the program ends, so the tests can hold
  // references to its rows while they loop.
  return forms;
}

using Attributes = std::map<std::string, std::string>;

// Comparing std::string values lets a failed expectation show names and values as readable text. A
// character pointer passed here turns into a string first, which is not allowed for null, so
// callers test the optional texts of a key beforehand.
std::string Utf8(const std::u16string& text) { return RStringUtils::ToUTF8(text); }

// Copies the attributes into a map sorted by name. The order in which a control writes its
// attributes thus plays no part in the comparisons, in contrast to the order of its child
// elements.
Attributes AttributesOf(const RXMLTag& tag) {
  Attributes out;
  for (const auto& [name, attribute] : tag.GetAttributes()) out[Utf8(name)] = Utf8(attribute.value);
  return out;
}

// Keeps order and repeats, which a map or set would lose. The spreadsheet row relies on this, as
// it expects five children that are all named Panel.
std::vector<std::string> ChildNames(const RXMLTag& tag) {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < tag.GetChildCount(); ++i) {
    names.push_back(Utf8(tag.GetChildAt(i)->GetName()));
  }
  return names;
}

// The counterpart for the child lists of a row, giving the same type that ChildNames returns, so
// the two can be compared directly.
std::vector<std::string> Utf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& text : texts) out.push_back(Utf8(text));
  return out;
}

// The row's keys over the control keys: a row key replaces the control key
// of its name.
std::vector<Key> AllKeys(const Form& form) {
  // Works on a copy, since kControlKeys is shared by all rows and has to stay as it is for the
  // next one.
  std::vector<Key> keys = kControlKeys;
  for (const Key& own : form.keys) {
    bool replaced = false;
    // The search covers the control keys and the row keys already appended, so the result holds no
    // name twice even if a row does, and the last entry counts. That matters for the reading test,
    // where a repeated attribute would make the XML malformed.
    for (Key& key : keys) {
      if (std::u16string(key.name) == own.name) {
        // The row's entry takes over completely. For the plain view, sCurrentResource changes from
        // neither saved nor loaded to not saved but loaded with the white pixel.
        key = own;
        replaced = true;
      }
    }
    // A name unknown to the plain control, such as sText of a button, extends the list.
    if (!replaced) keys.push_back(own);
  }
  return keys;
}

// Walks down one child element per path part and returns null as soon as a part is not found. The
// result points into the given tree and is valid only as long as that tree lives.
const RXMLTag* FindPath(const RXMLTag& tag, const std::u16string& path) {
  const RXMLTag* at = &tag;
  size_t start = 0;
  // The first condition stops the walk after a part that was not found, so the null is returned
  // and not followed. The second keeps start within the range that substr accepts.
  while (at && start <= path.size()) {
    const size_t slash = path.find(u'/', start);
    // Without a further slash the length is npos, which makes substr take the rest of the path.
    // For "ListItems/StaticText" the first round finds the slash at 9 and takes nine characters,
    // then start becomes 10 and the second round takes "StaticText" and ends the loop.
    const size_t length = slash == std::u16string::npos ? std::u16string::npos : slash - start;
    const std::u16string name = path.substr(start, length);
    at = at->FindChild(name);
    if (slash == std::u16string::npos) break;
    start = slash + 1;
  }
  return at;
}

// Gives the tests the full set of registered controls and a fixed skin, and offers Save as the
// common end of a control's life in them.
class ControlXmlKeysTest : public WidgetTest {
 protected:
  // The base class sets up first. The registrations follow before any test asks the factory for a
  // control, since the rows cover controls from all parts of the program.
  void SetUp() override {
    WidgetTest::SetUp();
    InstallAllHooks();
    // The expected colours and resources in the rows are those of this skin. The colour manager is
    // a single shared object, so the skin is chosen anew for each test and does not depend on what
    // ran before.
    RGUIColorManager::GetInstance().SetSkin(u"Day");
  }

  // The control's element; the control goes.
  static std::unique_ptr<RXMLTag> Save(RGUIControl* control) {
    // The caller owns the returned element and can read it after the control is gone. It may be
    // null, which both callers check before they use it.
    std::unique_ptr<RXMLTag> tag(SaveControlXml(control));
    // Must come after the saving, which still needs the control. The caller's pointer is not to be
    // used once Save has returned.
    control->DeleteLater();
    return tag;
  }
};

// Ties the table to the factory in both directions: a type that is made but has no row fails, and
// so does a row whose type is not made. Without this the other two tests would silently pass over
// a newly registered control.
TEST_F(ControlXmlKeysTest, EveryTypeTheFactoryMakesHasItsForm) {
  std::vector<int> made, listed;
  for (int type = 0; type <= 97; ++type) {
    // A null result means that the number creates nothing, so it is left out of the list, and the
    // rows must have no entry for it either.
    if (RGUIControl* control = CreateControlByType(type, false)) {
      made.push_back(type);
      control->DeleteLater();
    }
  }
  for (const Form& form : Forms()) listed.push_back(form.type);
  // Compares the lists element by element, so a row in the wrong place fails just like a missing
  // one.
  EXPECT_EQ(made, listed);
}

// Checks the writer alone: a control fresh from the factory is saved and its attributes and
// children must match the row exactly, with nothing missing and nothing extra.
TEST_F(ControlXmlKeysTest, ANewControlWritesTheKeysOfItsForm) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(Utf8(form.element));
    // DPI scaling is not asked for, so bUseDPI is expected as 0 from the control keys. Rows for
    // classes that scale regardless, such as the tab bar or the page preview, override it with 1.
    RGUIControl* control = CreateControlByType(form.type, false);
    ASSERT_NE(control, nullptr);
    const std::unique_ptr<RXMLTag> tag = Save(control);
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(Utf8(tag->GetName()), Utf8(form.element));

    Attributes expected;
    // The type number is written by each control but appears in no key list, so it is added here.
    // Otherwise it would count as an unexpected attribute.
    expected["ctControlType"] = std::to_string(form.type);
    for (const Key& key : AllKeys(form)) {
      // A key without saved text is left out of the expected set, and the comparison of the whole
      // maps then fails if the control writes it after all.
      if (key.saved) expected[Utf8(key.name)] = Utf8(key.saved);
    }
    Attributes actual = AttributesOf(*tag);
    // Values that follow the clock are checked by name only.
    for (auto& [name, value] : expected) {
      // Replaces the actual value by the star only if the attribute is there, so a missing one
      // still fails the comparison. Besides the event's two times, this covers the random
      // background and frame colours of a new map node.
      if (value == "*" && actual.count(name)) actual[name] = "*";
    }
    EXPECT_EQ(actual, expected);
    // An empty list in the row demands that a new control writes no child elements, unlike
    // reloadedChildren, where empty means unchecked.
    EXPECT_EQ(ChildNames(*tag), Utf8(form.children));
  }
}

// Checks the reader through the writer. An element is put together from the loaded texts, a
// control is made from it, and what that control saves is compared with the texts given, or with
// the reloaded ones where they exist.
TEST_F(ControlXmlKeysTest, AControlReadsEveryKeyOfItsForm) {
  for (const Form& form : Forms()) {
    SCOPED_TRACE(Utf8(form.element));
    // The element is assembled as text and parsed, so the values pass through the real XML parser
    // on their way to the control.
    std::u16string text = std::u16string(u"<") + form.element;
    for (const Key& key : AllKeys(form)) {
      // The type number is skipped because it is added once after the loop, and an attribute may
      // not occur twice in one element.
      if (key.loaded && std::u16string(key.name) != u"ctControlType") {
        // The value is inserted as it stands. A loaded text with a quote, an ampersand or an
        // opening angle bracket would have to be written in its escaped form, and would then no
        // longer equal the text expected back.
        text += std::u16string(u" ") + key.name + u"=\"" + key.loaded + u"\"";
      }
    }
    text += u" ctControlType=\"" + RStringUtils::ToUTF16(std::to_string(form.type)) + u"\">" +
            form.loadChildren + u"</" + form.element + u">";
    // Owns the parsed tree that element points into, so it has to outlive the creation of the
    // control from that element.
    RXMLDocument document;
    ASSERT_TRUE(document.Parse(text)) << Utf8(text);
    RXMLTag* element = &document.GetRoot();
    ASSERT_NE(element, nullptr);

    // Read without a parent, the situation for which the reloaded texts were chosen. A map node
    // given the identity 7 and the parent 3, for instance, comes back with 1 and 0.
    RGUIControl* control = CreateControlFromXml(element, nullptr, false);
    ASSERT_NE(control, nullptr);
    const std::unique_ptr<RXMLTag> tag = Save(control);
    ASSERT_NE(tag, nullptr);

    Attributes expected, actual;
    const Attributes written = AttributesOf(*tag);
    for (const Key& key : AllKeys(form)) {
      // Keys that were not given are left out of both maps. Attributes that the control writes
      // beyond the given ones are therefore not reported here, as the test of new controls looks
      // after unexpected names.
      if (!key.loaded) continue;
      const std::string name = Utf8(key.name);
      // For an editor's rControlMargins this expects 8,8,8,8 although 1,2,3,4 was given. Most keys
      // have no reloaded text and expect the loaded one.
      expected[name] = Utf8(key.reloaded ? key.reloaded : key.loaded);
      const auto found = written.find(name);
      // A missing attribute is entered with the marker instead of being left out. It then equals a
      // row that expects kNotWritten, and in all other cases the failure output shows plainly
      // which key was lost.
      actual[name] = found == written.end() ? Utf8(kNotWritten) : found->second;
    }
    // Collecting the values first and comparing once shows all differing keys of a form in a
    // single failure.
    EXPECT_EQ(actual, expected);
    if (!form.reloadedChildren.empty()) {
      EXPECT_EQ(ChildNames(*tag), Utf8(form.reloadedChildren));
    }
    for (const ChildKey& key : form.childKeys) {
      const RXMLTag* child = FindPath(*tag, key.path);
      // Either step may yield null, for a path that leads nowhere or for an attribute that is not
      // there, and the expectation below turns both into the marker text.
      const std::u16string* value = child ? child->GetAttribute(key.name) : nullptr;
      EXPECT_EQ(value ? Utf8(*value) : Utf8(kNotWritten), Utf8(key.value))
          << Utf8(key.path) << " " << Utf8(key.name);
    }
  }
}

}  // namespace
