#pragma once
// RExportMenuHook: the export menu as the map editor reaches it. The menu
// lives in a folder above this one, which installs its calls at start-up
// with one explicit call; until it does, a least stand-in records what the
// editor asked (Reset, each item added in order with its options, Open
// with its arguments, Close), which is what the tests read. Main thread.
#include <string>
#include <vector>

class RGUIControl;
class RInput;

class RExportMenuHook {
 public:
  RExportMenuHook() = delete;

  enum Kind { kMap, kJpeg, kPng, kPdfSimple, kPdfAdvanced, kSvg, kHtml, kOpml, kXml, kTxt, kBmp, kTga };

  // One item: its kind and the options it offers, as the menu's add
  // operation takes them (drop shadows, clear background, notes, selected
  // items only; the advanced PDF item's four flags in order); the advanced
  // PDF item also names its source panel.
  struct Item {
    Kind kind = kMap;
    bool offerDropShadows = false;
    bool offerClearBackground = false;
    bool offerNotes = false;
    bool offerSelectedOnly = false;
    RGUIControl* source = nullptr;
  };

  struct Calls {
    void (*reset)() = nullptr;
    void (*addItem)(const Item& item) = nullptr;
    void (*open)(RInput* receiver, RGUIControl* source, const std::u16string& fileName,
                 int option, bool openedForExport) = nullptr;
    // Closes the editor's menu when it is open.
    void (*close)(RGUIControl* editor) = nullptr;
  };

  // What the stand-in saw since the last ClearRecorded.
  struct Recorded {
    int resets = 0;
    std::vector<Item> items;
    int opens = 0;
    RInput* receiver = nullptr;
    RGUIControl* source = nullptr;
    std::u16string fileName;
    int option = -1;
    bool openedForExport = false;
    int closes = 0;
  };

  // Sets the non-null calls; Uninstall returns to the stand-in.
  static void Install(const Calls& calls);
  static void Uninstall();

  static void Reset();
  static void AddItem(const Item& item);
  static void Open(RInput* receiver, RGUIControl* source, const std::u16string& fileName,
                   int option, bool openedForExport);
  static void Close(RGUIControl* editor);

  static const Recorded& GetRecorded();
  static void ClearRecorded();
};
