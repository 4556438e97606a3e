#pragma once
// RGUIInfoDisplay (control type 54, element "InfoDisplay"): a full-screen
// viewer of help and information pages written in a small XML page format
// (names case-insensitive): a header line with the application icon, the
// page's title and a close button, and below it a vertically scrolling page
// of read-only rich-text blocks: an optional introduction, an optional
// table of contents whose entries jump to their headings, and the topics.
// Each block is drawn from a snapshot; while the snapshots are made a page
// job under the modal progress dialog shows "Loading page...".
//
// Main thread only, except the page job, which touches no control: it
// reads the snapshot counters and ends by posting to the display (a post
// that is dropped when the display is gone). Failures: LoadPage answers
// false for a page that cannot be read or parsed; a page without
// "contents" is an empty page.
//
// Sources: RGUIInfoDisplay.cpp (construction, loading, commands, input,
// layout, skin); RGUIInfoDisplayPage.cpp (page building and the job).
#include <cstdint>
#include <map>
#include <string>

#include "foundation/RXMLDocument.h"
#include "gui/core/RGUIPanel.h"

class RGUIButton;
class RGUITextWithIcon;
class RXMLTag;

class RGUIInfoDisplay : public RGUIPanel {
 public:
  static constexpr int kCloseCommand = 500;
  static constexpr int kCloseButtonCommand = 501;
  static constexpr int kEntryPressedCommand = 502;
  static constexpr int kEntryClickedCommand = 503;
  // The page job's end: every snapshot of the page is made.
  static constexpr int kPageReadyCommand = 504;
  static constexpr int kConsumedCommand = 100;

  explicit RGUIInfoDisplay(bool bUseDPI);
  ~RGUIInfoDisplay() override;

  // The control factory's routine for type 54.
  static RGUIControl* Create(bool bUseDPI);

  // ---- New operations ----
  // Loads a page from an embedded asset or a file and shows the display;
  // the close command goes to the close target when the user closes it.
  virtual bool LoadPage(const std::u16string& path, bool fromAsset, int closeCommand,
                        RInput* closeTarget);
  // Empties the page and posts the close command (the display stays).
  virtual void ClosePage();
  virtual bool IsPageLoaded() const { return bPageLoaded; }

  // ---- Overrides ----
  bool HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                   bool fromParent) override;
  bool OnCommand(int id, RGUIControl* sender, void* data1, void* data2) override;
  void Update() override;
  void ApplySkin() override;
  bool IsInfoDisplay() const override { return true; }

  // ---- State ----
  bool bLoading = false;
  bool bPageLoaded = false;
  RXMLDocument document;
  int iCloseCommand = 0;
  RInput* pCloseTarget = nullptr;
  RGUIButton* pClose = nullptr;       // child
  RGUITextWithIcon* pTitle = nullptr;  // child
  RGUIPanel* pPage = nullptr;          // child
  // Table-of-contents entry -> its heading.
  std::map<RGUIControl*, RGUIControl*> links;
  float fLastWidth = 0;
  float fLastHeight = 0;

 protected:
  void BuildParts();
  void BuildPage();
  float ScaleX(float v) const;
  float ScaleY(float v) const;
  // A read-only text block on the page.
  RGUIControl* AddBlock(const std::u16string& text, const RColorRGBA& colour, float height,
                        float width, bool bold, bool underline, bool entry, float x, float y);
  // An indent label; its width is the indent.
  float AddIndentLabel(const std::u16string& text, const std::u16string& icon,
                       const RColorRGBA& colour, float height, float x, float y);
  void Jump(RGUIControl* entry);
};
