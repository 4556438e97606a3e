/*
 * Turns a map into nested outline elements, either streamed to a file or built as a tag tree in
 * memory. Write checks the target and the editor, then emits the head and calls WriteOutline on
 * each top-level node for the body; MakeOutline runs the same walk for one node. WriteOutline
 * passes a node's contents to WriteContent, which picks the form by control type. Elements nest
 * purely by the order of Begin and End, so returning between the two would misplace what follows.
 */
#include "export/ROpmlWriter.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "export/RExportFile.h"
#include "export/RExportNodeWalk.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "foundation/RXMLTagOut.h"
#include "gui/content/RDetailItem.h"
#include "gui/content/RGUIDetailList.h"
#include "gui/content/RGUIDetailListItem.h"
#include "gui/content/RGUIDetailListWithBar.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "gui/widgets/RGUIAppBar.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/document/RGUIVevoMapEditor.h"

namespace {

constexpr int kCheckBoxType = 4;
constexpr int kRadioButtonType = 6;

// The cast is unchecked: the caller must already know that the control is a multiline text, as
// WriteContent does after IsBodyText.
std::u16string Markup(const RGUIControl* edit) {
  return static_cast<const RGUIEditTextMultiline*>(edit)->GetInlineMarkupText();
}

void ListItems(RXMLOut& out, const RGUIDetailList* list) {
  const int count = list->GetItemCount();
  for (int i = 0; i < count; ++i) {
    const RGUIDetailListItem* item = list->GetItem(i);
    if (item == nullptr) continue;
    std::u16string text;
    if (const RGUIEditTextMultiline* title = item->GetTitleControl())
      text = title->GetInlineMarkupText();
    const std::vector<RDetailItem>& info = item->GetInfoTexts();
    // Only the first info text is used: title "Milk" with info "2 l" gives "Milk - 2 l".
    if (!info.empty() && !info[0].sText.empty()) text += u" - " + info[0].sText;
    out.Begin(u"outline");
    out.SetAttribute(u"text", text);
    if (!item->GetLink().empty()) {
      out.SetAttribute(u"type", u"link");
      out.SetAttribute(u"url", item->GetLink());
    }
    out.End();
  }
}

}  // namespace

void ROpmlWriter::WriteContent(RXMLOut& out, RGUIControl* content) {
  if (!IsControlAlive(content)) return;
  if (RExportNodeWalk::IsBodyText(content)) {
    out.Begin(u"outline");
    out.SetAttribute(u"text", Markup(content));
    out.End();
  }
  if (content->ctControlType == RGUIHyperLink::kType) {
    auto* link = static_cast<RGUIHyperLink*>(content);
    std::u16string text;
    link->GetPlainText(text);
    // A link without visible text gets no element, even if it has a target.
    if (!text.empty()) {
      out.Begin(u"outline");
      out.SetAttribute(u"text", text);
      out.SetAttribute(u"type", u"link");
      out.SetAttribute(u"url", link->GetLink());
      out.End();
    }
  }
  if (content->ctControlType == RGUIDetailListWithBar::kType) {
    auto* list = static_cast<RGUIDetailListWithBar*>(content);
    out.Begin(u"outline");
    RGUIAppBar* bar = list->GetAppBar();
    // Set before the items open child elements. Without a bar title the items are still grouped,
    // under an outline that has no text attribute.
    if (bar != nullptr && bar->GetTitle() != nullptr)
      out.SetAttribute(u"text", bar->GetTitle()->GetTextHtml());
    if (list->GetList() != nullptr) ListItems(out, list->GetList());
    out.End();
  }
  // Both types are read through the RGUICheckBox cast, and only the label is written, not the
  // checked state.
  if (content->ctControlType == kCheckBoxType || content->ctControlType == kRadioButtonType) {
    out.Begin(u"outline");
    out.SetAttribute(u"text", static_cast<RGUICheckBox*>(content)->GetTextHtml());
    out.End();
  }
}

void ROpmlWriter::WriteOutline(RXMLOut& out, RGUIVevoMapNode* node) {
  // The outline opened on entering a node stays open when the first callback returns; the second
  // closes it, so child nodes visited in between nest inside.
  RExportNodeWalk::Branch(
      node, 0,
      [&](RGUIVevoMapNode* n, int) {
        out.Begin(u"outline");
        const RGUIControl* title = RVevoMapNodeGeometry::GetNodeTitleControl(n);
        if (title != nullptr && title->GetText() != nullptr && *title->GetText() != 0)
          out.SetAttribute(u"text", Markup(title));
        RExportNodeWalk::Contents(n, [&](RGUIControl* content) { WriteContent(out, content); });
        if (RExportFile::IncludeNotes() && !n->sNotes.empty()) {
          // The notes' own format gives their markup.
          auto notes = std::make_unique<RGUIEditTextMultiline>(true);
          notes->SetText(n->sNotes.c_str());
          notes->SetTextFormat(*n->textFormat);
          out.Begin(u"outline");
          out.SetAttribute(u"isComment", u"true");
          out.SetAttribute(u"text", notes->GetInlineMarkupText());
          out.End();
        }
      },
      [&](RGUIVevoMapNode*, int) { out.End(); });
}

RXMLTag* ROpmlWriter::MakeOutline(RGUIVevoMapNode* node) {
  if (node == nullptr) return nullptr;
  RXMLTagOut out;
  WriteOutline(out, node);
  return out.Release();
}

std::u16string ROpmlWriter::FormatDate(int64_t time) {
  // Indexed by tm_wday and tm_mon, which count from 0 at Sunday and January: weekday 2, month 2
  // and year 126 print as "Tue", "Mar" and 2026.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const time_t t = static_cast<time_t>(time);
  struct tm utc {};
  // The cast back catches a time_t narrower than 64 bits: with 32 bits, 4294967296 would become 0
  // and come out as a date in 1970.
  if (static_cast<int64_t>(t) != time || gmtime_r(&t, &utc) == nullptr) return {};
  char text[64];
  // Names from our own tables: strftime's would follow the process locale.
  const int length =
      snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[utc.tm_wday],
               utc.tm_mday, kMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min,
               utc.tm_sec);
  // snprintf returns the length the whole text needs, so 64 or more means it was cut off; a
  // four-digit year gives 29 characters.
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return {};
  return RStringUtils::ToUTF16(std::string(text, static_cast<size_t>(length)));
}

bool ROpmlWriter::Write(const std::u16string& path, RGUIControl* source) {
  if (!RExportFile::Prepare(path, u"opml")) return false;
  RGUIVevoMapEditor* editor = RExportFile::LiveEditor(source);
  if (editor == nullptr) return false;
  // The callback holds editor by reference, so it must run before Write returns.
  return RExportFile::StreamXml(path, [&](RXMLOut& out) {
    out.Begin(u"opml");
    out.SetAttribute(u"version", u"2.0");
    out.Begin(u"head");
    out.AddValueChild(u"title", editor->GetFileName());
    out.AddValueChild(u"dateCreated", FormatDate(editor->GetCreationTime()));
    out.AddValueChild(u"dateModified", FormatDate(editor->GetModificationTime()));
    out.AddValueChild(u"ownerName", u"");
    out.AddValueChild(u"ownerEmail", u"");
    out.End();
    out.Begin(u"body");
    for (RGUIVevoMapNode* top : editor->GetTopLevelNodesInOrder()) WriteOutline(out, top);
    out.End();
    out.End();
  });
}
