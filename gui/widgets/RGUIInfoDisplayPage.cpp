// RGUIInfoDisplay: building the page from the kept document, and the page
// job that waits for the blocks' snapshots.
#include <algorithm>
#include <map>
#include <string>

#include "foundation/RBackgroundTask.h"
#include "foundation/RDevice.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUITextWithIcon.h"
#include "gui/core/RInput.h"
#include "gui/widgets/RGUIInfoDisplay.h"
#include "render/RGLCaps.h"
#include "text/RGUIEditTextMultiline.h"

namespace {

// The job looks at the counters at most about 20 times a second.
constexpr int64_t kJobPauseMs = 50;

RColorRGBA Skin(int index) { return RGUIColorManager::GetInstance().GetColor(index); }

// A missing attribute counts as false, so an element enters the table of contents only when it
// asks to.
bool IsTrue(const RXMLTag& tag, const std::u16string& name) {
  const std::u16string* value = tag.GetAttribute(name);
  return value && RStringUtils::ToBool(*value);
}

std::u16string Attribute(const RXMLTag& tag, const std::u16string& name) {
  const std::u16string* value = tag.GetAttribute(name);
  return value ? *value : std::u16string();
}

// Runs on the job's thread: reads the snapshot counters only, never the
// display, and ends by posting to it.
void InfoDisplayPageJob(RProcessInterface::Key job, RInput* display) {
  // Progress is measured against the count at the start: with 8 then and 2 still pending, 100 -
  // 200 / 8 gives 75. If the count grows to 10, the result is -25, which the clamp below turns
  // into 0.
  const int start = GetPendingSnapshotCount();
  while (HasRunningSnapshots()) {
    // Snapshots are made by the frames; none come once the program quits.
    if (RGLCaps::IsQuitting()) break;
    RProcessInterface::SetMessage(job, RLang::GetInstance().Translate(u"Loading page..."));
    const int pending = GetPendingSnapshotCount();
    // Nothing pending at the start is a page already complete.
    const int progress = start > 0 ? 100 - pending * 100 / start : 100;
    RProcessInterface::SetProgress(job, std::clamp(progress, 0, 100));
    RDevice::Sleep(kJobPauseMs);
  }
  RProcessInterface::SetProgress(job, 100);
  // Also reached when the loop breaks off at quitting, so the display's bLoading is ended on that
  // path too.
  RInput::PostMessageId(display, RGUIInfoDisplay::kPageReadyCommand);
  RProcessInterface::SetState(job, RProcessInterface::kFinished);
}

}  // namespace

RGUIControl* RGUIInfoDisplay::AddBlock(const std::u16string& text, const RColorRGBA& colour,
                                       float height, float width, bool bold, bool underline,
                                       bool entry, float x, float y) {
  auto* block = new RGUIEditTextMultiline(bUseDPI);
  block->SetText(text.c_str());
  block->SetTextColor(colour);
  block->SetTextHeight(height);
  if (bold) block->SetBold(true);
  if (underline) block->SetUnderline(true);
  block->SetReadOnly(true);
  block->SetSizeLimits(true, 0, width, width, 10, 1000, 10000, false);
  // The display receives the block's commands with the block as sender, and that pointer is the
  // key Jump looks up in links.
  if (entry) {
    block->iPressedId = kEntryPressedCommand;
    block->iClickedId = kEntryClickedCommand;
    block->pReceiver = this;
  }
  pPage->AddChild(block);
  // Lays the text out at the given width, so that iHeight is known when the callers place the next
  // block below this one.
  block->Update();
  block->SetPosition(x, y);
  block->SetFade(false);
  // These requests are what the page job waits for.
  block->RequestSnapshot(1.0f, 500);
  return block;
}

// The label is as wide as its content. The caller starts its text block that much further right
// and makes it that much narrower, so both end at the same right edge.
float RGUIInfoDisplay::AddIndentLabel(const std::u16string& text, const std::u16string& icon,
                                      const RColorRGBA& colour, float height, float x, float y) {
  auto* label = new RGUITextWithIcon(bUseDPI);
  label->SetText(text.c_str());
  label->SetTextColor(colour);
  label->SetTextHeight(height);
  if (!icon.empty()) label->SetIcon(icon);
  pPage->AddChild(label);
  const float width = label->GetContentWidth();
  label->SetSize(width, height);
  label->SetPosition(x, y);
  return width;
}

// Runs again on every layout change and starts from an empty panel. The table of contents is built
// first because it stands above the topics; its entries are remembered by text, and the second
// pass links them once the title blocks exist.
void RGUIInfoDisplay::BuildPage() {
  pPage->RemoveAllChildren();
  links.clear();
  std::map<std::u16string, RGUIControl*> entries;
  RXMLTag& root = document.GetRoot();
  RXMLTag* contents = root.FindChild(u"contents");
  // Leaves before bLoading is set: a page without contents starts no job.
  if (!contents) return;

  const float m = ScaleY(8);
  const float gap = ScaleY(30);
  // Blocks start at m, so the column leaves 3 * m free on the right: with m 8 and a width of 1000
  // it is 968 wide and ends at 976.
  const float cw = iWidth - 4 * m;
  const bool toc = contents->GetAttributeBool(u"providetableofcontents", true);
  float y = m;
  if (RXMLTag* info = root.FindChild(u"info")) {
    RGUIControl* intro = AddBlock(RStringUtils::Trimmed(info->GetValue()), Skin(8), ScaleY(20),
                                  cw, false, false, false, m, m);
    y = m + intro->iHeight + gap;
  }
  if (toc) {
    for (uint32_t i = 0; i < contents->GetChildCount(); ++i) {
      const RXMLTag* group = contents->GetChildAt(i);
      // Takes the children of every group, whatever the group's name, while the second pass reads
      // topics only. An entry from another group therefore stays without a link unless a topic has
      // a title of the same text.
      for (uint32_t j = 0; j < group->GetChildCount(); ++j) {
        const RXMLTag* element = group->GetChildAt(j);
        if (!IsTrue(*element, u"includeintable")) continue;
        float indent = 0;
        const std::u16string indentText = Attribute(*element, u"tableindenttext");
        if (!indentText.empty()) {
          indent = AddIndentLabel(indentText, u"", Skin(6), ScaleY(25), m, y);
        }
        const float h = ScaleY(indent > 0 ? 22 : 25);
        RGUIControl* entry = AddBlock(RStringUtils::Trimmed(element->GetValue()), Skin(6), h,
                                      cw - indent, true, true, true, m + indent, y);
        y += entry->iHeight;
        // A later element with the same text takes the mapping over.
        entries[element->GetValue()] = entry;
      }
    }
    y += gap;
  }
  for (uint32_t i = 0; i < contents->GetChildCount(); ++i) {
    const RXMLTag* topic = contents->GetChildAt(i);
    if (topic->GetName() != u"topic") continue;
    for (uint32_t j = 0; j < topic->GetChildCount(); ++j) {
      const RXMLTag* element = topic->GetChildAt(j);
      const std::u16string& name = element->GetName();
      if (name == u"br") {
        y += gap;
        continue;
      }
      // A textheight above 0 wins over the element's name; otherwise a title gets 25, a header 22
      // and the rest 20 units.
      const double given = RStringUtils::ToDoubleW(Attribute(*element, u"textheight"));
      const float h = ScaleY(given > 0 ? static_cast<float>(given)
                                       : name == u"title" ? 25.0f
                                       : name == u"header" ? 22.0f
                                                           : 20.0f);
      float indent = 0;
      const std::u16string indentText = Attribute(*element, u"indenttext");
      if (!indentText.empty()) {
        indent = AddIndentLabel(indentText, Attribute(*element, u"indenticon"), Skin(8), h, m, y);
      }
      const bool bold = name == u"title" || name == u"header";
      RGUIControl* block = AddBlock(RStringUtils::Trimmed(element->GetValue()), Skin(8), h,
                                    cw - indent, bold, false, false, m + indent, y);
      // Looks up the untrimmed value, the same form that was stored as the key; trimming on one
      // side only would lose the match. When two titles share a text, the entry leads to the later
      // one.
      if (name == u"title") {
        auto entry = entries.find(element->GetValue());
        if (entry != entries.end()) links[entry->second] = block;
      }
      // A row is at least as high as its indent label: a block of 18 beside a label of 25 moves y
      // by 25. Without a label the block's height alone counts.
      y += std::max(block->iHeight, indentText.empty() ? 0.0f : h);
    }
  }
  pPage->ScrollToTopLeft();
  // Set before the job starts. The job's end message clears it, and setting it afterwards could
  // overwrite a job that had already finished and leave the display loading.
  bLoading = true;
  RProcessRequest request;
  RInput* display = this;
  request.procedure = [display](RProcessInterface::Key job, void*) {
    InfoDisplayPageJob(job, display);
  };
  request.argument = this;
  request.displayKind = 1;
  // Without a job runner nothing would ever end the loading.
  if (!StartBackgroundTask(request)) bLoading = false;
}
