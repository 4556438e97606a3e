#include "text/RGUITextMultilineContent.h"

#include <utf8proc.h>

#include <algorithm>

#include "foundation/RLang.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGuiHooks.h"
#include "gui/core/RGUIScrollBar.h"
#include "render/RMissingGlyphTexts.h"
#include "render/RRunMap.h"
#include "render/RSharedRunMaps.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RTextEditState.h"

namespace {

constexpr int32_t kContentType = 71;
// Where the text-editing messages appear.
constexpr int kTopEdge = 1;

void (*g_closeAllContextMenus)() = nullptr;

std::u16string Translate(const std::u16string& text) {
  return RLang::GetInstance().Translate(text);
}

// A font the text lacked came into place and the layout is marked for
// relayout: the box measures and draws it again, and so does what holds
// the box (a node measures its content again).
void FontsArrived(void* owner) {
  auto* content = static_cast<RGUITextMultilineContent*>(owner);
  if (!IsControlLive(content)) return;
  RGUIControl* editor = content->GetEditor();
  if (editor == nullptr || !IsControlLive(editor)) {
    content->InvalidateAll(false);
    return;
  }
  // The editor's own takes its content along and drops its snapshot.
  editor->InvalidateAll(false);
  RGUIControl* holder = editor->GetParent();
  if (holder != nullptr && IsControlLive(holder)) holder->InvalidateAll(false);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at i and its length in code units (a lone surrogate is a
// code point of its own).
utf8proc_int32_t CodePointAt(const std::u16string& s, size_t i, size_t& units) {
  const char16_t c = s[i];
  if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
    units = 2;
    return 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
  }
  units = 1;
  return c;
}

// The extended grapheme clusters around pos: clusterStart is the start of
// the cluster that ends at or after pos - 1, clusterEnd the end of the
// cluster that starts at or before pos. Both walk from the last hard break
// before pos, so the cost stays within a paragraph.
size_t ParagraphStart(const std::u16string& s, size_t pos) {
  size_t i = pos;
  while (i > 0 && s[i - 1] != u'\n' && s[i - 1] != u'\r') --i;
  // An LF right after a CR belongs with it: start before the CR's paragraph.
  if (i > 0 && i < s.size() && s[i - 1] == u'\r' && s[i] == u'\n') {
    --i;
    while (i > 0 && s[i - 1] != u'\n' && s[i - 1] != u'\r') --i;
  }
  return i;
}

// Cluster boundaries from `from` on, until one is at or past `limit`;
// calls f(start, end) for each cluster.
template <typename F>
void WalkClusters(const std::u16string& s, size_t from, size_t limit, F&& f) {
  utf8proc_int32_t state = 0;
  size_t i = from;
  size_t start = from;
  utf8proc_int32_t previous = -1;
  while (i < s.size()) {
    size_t units = 1;
    const utf8proc_int32_t cp = CodePointAt(s, i, units);
    if (previous >= 0 && utf8proc_grapheme_break_stateful(previous, cp, &state)) {
      if (!f(start, i)) return;
      start = i;
      if (start >= limit) return;
    }
    previous = cp;
    i += units;
  }
  if (start < s.size()) f(start, s.size());
}

// The start of the character cluster that ends at pos (pos > 0).
size_t ClusterStartBefore(const std::u16string& s, size_t pos) {
  size_t result = pos - 1;
  WalkClusters(s, ParagraphStart(s, pos - 1), pos, [&](size_t start, size_t end) {
    if (end >= pos) {
      result = start;
      return false;
    }
    return true;
  });
  return result;
}

// The end of the character cluster that starts at pos (pos < size).
size_t ClusterEndAfter(const std::u16string& s, size_t pos) {
  size_t result = pos + 1;
  WalkClusters(s, ParagraphStart(s, pos), pos + 1, [&](size_t start, size_t end) {
    if (start <= pos && end > pos) {
      result = end;
      return false;
    }
    return true;
  });
  return result;
}

}  // namespace

void CloseAllContextMenus() {
  if (g_closeAllContextMenus) g_closeAllContextMenus();
}

void SetCloseAllContextMenusHook(void (*hook)()) { g_closeAllContextMenus = hook; }

// ---- Construction ----

RGUITextMultilineContent::RGUITextMultilineContent(bool bUseDPI)
    : RGUIControl(kContentType, bUseDPI) {}

RGUITextMultilineContent::~RGUITextMultilineContent() {
  // A content that goes without its editor (the editor normally releases
  // it first) still leaves no pointer to itself in the editing state.
  RTextEditState::GetInstance().ForgetContent(this);
}

RGUIControl* RGUITextMultilineContent::Create(bool bUseDPI) {
  return new RGUITextMultilineContent(bUseDPI);
}

void RGUITextMultilineContent::CopyProperties(RGUIControl& target, const RGUIControl& source) {
  if (&target == &source) return;
  static_cast<RGUITextMultilineContent&>(target).Assign(
      static_cast<const RGUITextMultilineContent&>(source));
}

RGUIEditTextMultiline* RGUITextMultilineContent::GetEditor() const {
  // The single-line box (type 13) is an editor too.
  if (!parent || !(parent->IsEditTextMultiline() || parent->IsEditText())) return nullptr;
  return static_cast<RGUIEditTextMultiline*>(parent);
}

bool RGUITextMultilineContent::IsEditorActive() const {
  const RGUIEditTextMultiline* editor = GetEditor();
  return editor && editor->bActivated;
}

// ---- Queries ----

int RGUITextMultilineContent::GetTextLength() const {
  return static_cast<int>(layout.sText.size());
}
bool RGUITextMultilineContent::HasText() const { return !layout.sText.empty(); }

bool RGUITextMultilineContent::HasRtlText() const {
  for (const auto& [key, paragraph] : layout.format.mpParagraph) {
    if (paragraph.rtl) return true;
  }
  return false;
}

const char16_t* RGUITextMultilineContent::GetText() const { return layout.sText.c_str(); }

int RGUITextMultilineContent::FindText(const std::u16string& text, int from, bool caseSensitive,
                                       bool forward) {
  return layout.Find(text, static_cast<uint32_t>(std::max(from, 0)), caseSensitive, forward);
}

const char16_t* RGUITextMultilineContent::GetFontNameAt(int pos) const {
  const std::u16string& name =
      GetRunValueAt(layout.format.mpTextFont, static_cast<uint32_t>(std::max(pos, 0)),
                    RSpriteTextFormat::DefaultFontName());
  return name.empty() ? RSpriteTextFormat::DefaultFontName().c_str() : name.c_str();
}

const char16_t* RGUITextMultilineContent::GetFontName() const { return GetFontNameAt(0); }

RSpriteTextFormat RGUITextMultilineContent::GetTextFormat() const { return layout.format; }

RTextLayoutBase* RGUITextMultilineContent::GetTextLayout() const {
  return const_cast<RTextRenderMLineMFormat*>(&layout);
}

void RGUITextMultilineContent::HighlightRange(int start, int length, const RColorRGBA& colour) {
  if (length == 0) return;
  // Ranges from outside (search hits, copies, change records) may belong to
  // another text: only the part inside this text is selected.
  const int64_t size = static_cast<int64_t>(layout.sText.size());
  int64_t a = std::clamp<int64_t>(start, 0, size);
  int64_t b = std::clamp<int64_t>(static_cast<int64_t>(start) + length, 0, size);
  if (a > b) std::swap(a, b);
  if (a == b) return;
  LayoutIfDirty();
  SelectRange(static_cast<int>(a), static_cast<int>(b), colour);
}

bool RGUITextMultilineContent::IsShown() const { return bVisible || uAlpha != 0; }

// ---- Shared runs ----

void RGUITextMultilineContent::ShareStartingRuns() {
  RSpriteTextFormat& format = layout.format;
  // The first editor's runs, frozen; never freed, as the frozen blocks
  // must outlive every box that shares them.
  static RSpriteTextFormat* const starting = [&format] {
    auto* frozen = new RSpriteTextFormat(format);
    frozen->mpTextHeight.Freeze();
    frozen->mpParagraph.Freeze();
    return frozen;
  }();
  if (format.mpTextHeight == starting->mpTextHeight) format.mpTextHeight = starting->mpTextHeight;
  if (format.mpParagraph == starting->mpParagraph) format.mpParagraph = starting->mpParagraph;
}

// ---- Character rule ----

bool RGUITextMultilineContent::IsCharAllowed(char16_t c) const {
  if (!pCharRules) return true;
  const RCharRules& rules = *pCharRules;
  return (rules.allowed.empty() || rules.allowed.count(c) != 0) &&
         (rules.forbidden.empty() || rules.forbidden.count(c) == 0);
}

bool RGUITextMultilineContent::HasInvalidChars() const {
  if (!pCharRules) return false;
  for (char16_t c : layout.sText) {
    if (!IsCharAllowed(c)) return true;
  }
  return false;
}

void RGUITextMultilineContent::HoldCharRules() {
  if (!pCharRules) pCharRules = std::make_unique<RCharRules>();
}

void RGUITextMultilineContent::SetCharRule(std::set<char16_t> RCharRules::*side,
                                           const std::u16string& chars) {
  if (!pCharRules) {
    if (chars.empty()) return;
    pCharRules = std::make_unique<RCharRules>();
  }
  (*pCharRules).*side = std::set<char16_t>(chars.begin(), chars.end());
  // Without a rule the record goes, unless the box is kept warm.
  const RGUIEditTextMultiline* editor = GetEditor();
  if (pCharRules->allowed.empty() && pCharRules->forbidden.empty() &&
      !(editor && editor->IsKeptWarm())) {
    pCharRules.reset();
  }
}

void RGUITextMultilineContent::SetAllowedChars(const std::u16string& chars) {
  SetCharRule(&RCharRules::allowed, chars);
}

void RGUITextMultilineContent::SetForbiddenChars(const std::u16string& chars) {
  SetCharRule(&RCharRules::forbidden, chars);
}

std::u16string RGUITextMultilineContent::GetAllowedChars() const {
  if (!pCharRules) return {};
  return std::u16string(pCharRules->allowed.begin(), pCharRules->allowed.end());
}

std::u16string RGUITextMultilineContent::GetForbiddenChars() const {
  if (!pCharRules) return {};
  return std::u16string(pCharRules->forbidden.begin(), pCharRules->forbidden.end());
}

// ---- Editing ----

void RGUITextMultilineContent::ShowMessage(const std::u16string& text) {
  const RGuiHooks::Table hooks = RGuiHooks::Get();
  if (hooks.showActionBarMessage) hooks.showActionBarMessage(text, kTopEdge);
}

bool RGUITextMultilineContent::InsertText(const std::u16string& text) {
  DeleteSelection();
  if (text.empty()) return false;
  // The length before the insertion decides: the last accepted insertion
  // may carry the text past the limit.
  if (layout.sText.size() >= kTextLimit) {
    ShowMessage(Translate(u"The text limit has been reached."));
    return false;
  }
  for (char16_t c : text) {
    if (!IsCharAllowed(c)) {
      ShowMessage(Translate(u"Invalid character") + u" '" + std::u16string(1, c) + u"'.");
      return false;
    }
  }
  const int length = GetTextLength();
  const int caret = std::clamp(RTextEditState::GetInstance().GetCaretPosition(), 0, length);
  InsertAtCaret(text, caret);
  SetCaretPosition(caret + static_cast<int>(text.size()));
  return true;
}

void RGUITextMultilineContent::InsertAtCaret(const std::u16string& text, int position) {
  if (text.empty()) return;
  const uint32_t pos =
      static_cast<uint32_t>(std::clamp(position, 0, GetTextLength()));
  layout.InsertText(text, pos);
  ++uTextRevision;
  if (RTextEditState::GetInstance().IsPending()) {
    ApplyPendingFormat(static_cast<int>(pos), static_cast<int>(text.size()));
  }
  Invalidate();
}

bool RGUITextMultilineContent::DeleteRangeClamped(uint32_t start, uint32_t count) {
  const uint32_t size = static_cast<uint32_t>(layout.sText.size());
  if (start >= size || count == 0) return false;
  layout.DeleteText(start, std::min(count, size - start));
  ++uTextRevision;
  return true;
}

void RGUITextMultilineContent::DeleteSelection() {
  RTextEditState& state = RTextEditState::GetInstance();
  if (!state.HasSelection()) return;
  const std::set<RTextSelRange> ranges = state.GetSelectionRanges();
  for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
    if (it->first < 0 || it->second < it->first) continue;
    DeleteRangeClamped(static_cast<uint32_t>(it->first),
                       static_cast<uint32_t>(it->second - it->first + 1));
  }
  state.ClearSelection();
  LayoutIfDirty();
  const int first = std::max(ranges.begin()->first, 0);
  SetCaretPosition(std::min(first, GetTextLength()));
}

void RGUITextMultilineContent::DeleteBackward() {
  if (RTextEditState::GetInstance().HasSelection()) {
    DeleteSelection();
    return;
  }
  const int p = std::min(GetTextLength(), RTextEditState::GetInstance().GetCaretPosition());
  if (p <= 0) return;
  const int start = static_cast<int>(ClusterStartBefore(layout.sText, static_cast<size_t>(p)));
  DeleteRangeClamped(static_cast<uint32_t>(start), static_cast<uint32_t>(p - start));
  LayoutIfDirty();
  SetCaretPosition(start);
}

void RGUITextMultilineContent::DeleteForward() {
  if (RTextEditState::GetInstance().HasSelection()) {
    DeleteSelection();
    return;
  }
  const int caret = RTextEditState::GetInstance().GetCaretPosition();
  if (caret < 0 || caret >= GetTextLength()) return;
  const int end = static_cast<int>(ClusterEndAfter(layout.sText, static_cast<size_t>(caret)));
  DeleteRangeClamped(static_cast<uint32_t>(caret), static_cast<uint32_t>(end - caret));
  LayoutIfDirty();
  SetCaretPosition(caret);
}

void RGUITextMultilineContent::CopySelection() {
  if (!HasTextSelection()) return;
  const int64_t size = static_cast<int64_t>(layout.sText.size());
  const int64_t s = std::clamp<int64_t>(GetTextSelectionStart(), 0, size);
  const int64_t e = std::clamp<int64_t>(s + GetTextSelectionLength(), s, size);
  // A selection that reaches past the end copies what lies inside the text;
  // nothing inside leaves the clipboard as it was.
  if (e <= s) return;
  const uint32_t start = static_cast<uint32_t>(s);
  const uint32_t count = static_cast<uint32_t>(e - s);
  const RSpriteTextFormat runs = layout.format.ExtractRange(start, count);
  RClipboard::SetTextWithFormat(layout.sText.substr(start, count), runs);
}

void RGUITextMultilineContent::CutSelection() {
  if (!HasTextSelection()) return;
  CopySelection();
  DeleteSelection();
  NotifySelectionChange(true);
  Update();
  if (RGUIEditTextMultiline* editor = GetEditor()) editor->ScrollCaretIntoView();
  ReportTextChanged();
}

void RGUITextMultilineContent::RequestPaste() {
  RClipboard::GetTextAsync(kPasteTextId, GetEditor());
}

void RGUITextMultilineContent::PasteText(const std::u16string& given) {
  if (given.empty()) return;
  if (RClipboard::HasStoredFormat() || RClipboard::HasText()) {
    std::u16string text = given;
    RSpriteTextFormat runs;
    bool keepFormat = false;
    if (RClipboard::HasStoredFormat()) {
      std::u16string keptText;
      RClipboard::GetStoredFormat(keptText, runs);
      keepFormat = keptText == text;
      if (!keepFormat) runs.Clear();
    }
    if (text.size() > kPasteLimit) {
      // Never half a surrogate pair at the cut.
      size_t cut = kPasteLimit;
      if (IsHighSurrogate(text[cut - 1]) && IsLowSurrogate(text[cut])) --cut;
      text.resize(cut);
    }
    bool removed = false;
    static const RCharRules kNoRules;
    const RCharRules& rules = pCharRules ? *pCharRules : kNoRules;
    if (!rules.allowed.empty()) {
      const size_t before = text.size();
      std::erase_if(text, [&](char16_t c) { return rules.allowed.count(c) == 0; });
      if (text.size() != before) {
        removed = true;
        ShowMessage(Translate(u"Some characters were removed"));
      }
    }
    if (!rules.forbidden.empty()) {
      const size_t before = text.size();
      std::erase_if(text, [&](char16_t c) { return rules.forbidden.count(c) != 0; });
      if (text.size() != before) {
        removed = true;
        ShowMessage(Translate(u"Some characters were removed"));
      }
    }
    // The kept runs are keyed by the copied text's positions; once
    // characters are gone they would land on the wrong ones.
    if (removed) keepFormat = false;
    if (text.empty()) return;

    const int p = GetTextSelectionStart();
    if (InsertText(text) && keepFormat) {
      layout.ApplyFormatRange(runs, static_cast<uint32_t>(std::max(p, 0)),
                              static_cast<uint32_t>(text.size()));
    }
    Update();
    if (RGUIEditTextMultiline* editor = GetEditor()) editor->ScrollCaretIntoView();
    ReportTextChanged();
  }
  CloseAllContextMenus();
  Relayout(true);
}

void RGUITextMultilineContent::ReportTextChanged() {
  RGUIEditTextMultiline* editor = GetEditor();
  if (editor) editor->PostTextChanged();
  Update();
  Relayout(false);
  if (editor) editor->ScrollCaretIntoView();
}

// ---- Layout ----

bool RGUITextMultilineContent::LayoutIfDirty() {
  const bool dirty = layout.iDirty != 0;
  if (dirty) {
    // Whole-text colours, fonts and heights that many titles hold alike are
    // kept once (a theme's title look); a box kept warm holds its own.
    const RGUIEditTextMultiline* editor = GetEditor();
    if (!editor || !editor->IsKeptWarm()) RSharedRunMaps::Share(layout.format);
    layout.Update(false);
  }
  // Laid out here or elsewhere (a reading job, an export): a text with
  // marks names this box, which shows it, for when a font arrives.
  if (layout.HasMissingGlyph()) RMissingGlyphTexts::SetOwner(&layout, this, &FontsArrived);
  if (!dirty) return false;
  bNeedsRebuild = true;
  Invalidate();
  return true;
}

void RGUITextMultilineContent::MarkLayoutDirty() {
  // The break option's setter is the layout's one public "everything may
  // have changed" mark.
  layout.SetBreakAnywhere(layout.bBreakAnywhere);
}

void RGUITextMultilineContent::Relayout(bool report) {
  if (!IsEditorActive()) return;
  LayoutIfDirty();
  UpdateCaretPlacement();
  RTextEditState& state = RTextEditState::GetInstance();
  if (state.HasSelection()) {
    const std::set<RTextSelRange> ranges = state.GetSelectionRanges();
    SelectRange(ranges.begin()->first, ranges.rbegin()->second + 1, GetDefaultSelectionColor());
  }
  Invalidate();
  state.PositionEditControls(this);
  if (report) NotifySelectionChange(true);
}

void RGUITextMultilineContent::UpdateCaretPlacement() {
  RTextEditState& state = RTextEditState::GetInstance();
  if (state.GetEditedContent() != this) return;
  LayoutIfDirty();
  const RTextCaretBlock caret = state.GetCaret();
  const int position = std::clamp(caret.position, 0, GetTextLength());
  // The stored place stands while its line still holds the position there.
  if (caret.place.IsSet() && position == caret.position &&
      layout.mpLines.find(static_cast<uint32_t>(caret.place.line)) != layout.mpLines.end() &&
      static_cast<int>(RTextCaretNav::PositionOf(layout, caret.place)) == position) {
    return;
  }
  PlaceCaret(RTextCaretNav::PlaceOf(layout, static_cast<uint32_t>(position)).ToSlot(), position);
}

void RGUITextMultilineContent::UpdateVisibleLines() {
  layout.gpuCache.SetVisible({});
  if (layout.mpLines.empty()) return;
  float p = 0.0f;
  float g = iHeight;
  if (RGUIEditTextMultiline* editor = GetEditor()) {
    if (RGUIScrollBarV* bar = editor->GetVBar()) {
      p = bar->GetPosition();
      g = bar->GetPageSize();
    }
    if (g <= 0.0f) g = editor->iHeight;
  }
  const auto& lines = layout.mpLines.Entries();
  size_t i = 0;
  uint32_t skipped = 0;
  for (; i < lines.size(); ++i) {
    const RTextLayoutLine& line = lines[i].second;
    if (line.y + line.height >= p) break;
    skipped += static_cast<uint32_t>(line.placements.size());
  }
  if (i == lines.size()) return;
  uint32_t lastVisible = lines[i].first;
  for (size_t j = i; j < lines.size() && lines[j].second.y < p + g; ++j) {
    lastVisible = lines[j].first;
  }
  // The render pass draws this range; the count is its first quad.
  layout.gpuCache.SetVisible({true, lines[i].first, lastVisible, skipped});
}

void RGUITextMultilineContent::ResetRenderCache() {
  layout.gpuCache.Reset();
  // A layout that is not dirty would otherwise never build them again (a
  // record made later is built at its first draw).
  layout.gpuCache.MarkRebuild();
}

void RGUITextMultilineContent::Assign(const RGUITextMultilineContent& other) {
  if (&other == this) return;
  layout.CopyFrom(other.layout);
  bFadeOn = other.bFadeOn;
  uAlpha = other.uAlpha;
  uTargetAlpha = other.uTargetAlpha;
  bMenuOnLongPress = other.bMenuOnLongPress;
  pCharRules = other.pCharRules ? std::make_unique<RCharRules>(*other.pCharRules) : nullptr;
  ResetRenderCache();
  InvalidateAll(false);
}

void RGUITextMultilineContent::ResetCaretAndSkin() {
  fLastContentWidth = fLastContentHeight = 0;
  bMenuOnLongPress = true;
  ApplySkin();
}

// ---- Control overrides ----

void RGUITextMultilineContent::Update() {
  if (!IsShown()) return;
  RGUIEditTextMultiline* editor = GetEditor();
  LayoutIfDirty();
  if (!editor) {
    UpdateVisibleLines();
    RGUIControl::Update();
    return;
  }
  FitToText(*editor);

  if (editor->bActivated) {
    UpdateCaretPlacement();
    RTextEditState& state = RTextEditState::GetInstance();
    if (!editor->bReadOnly && state.GetEditedContent() == this &&
        state.GetCaretPosition() > GetTextLength()) {
      SetCaretPosition(GetTextLength());
    }
    state.PositionEditControls(this);
  }
  UpdateVisibleLines();
  RGUIControl::Update();
}

void RGUITextMultilineContent::FitToText(RGUIEditTextMultiline& editor, bool measureNow) {
  const float b = editor.CanScrollVertically() && editor.GetVBar() && editor.GetVBar()->bVisible
                      ? editor.GetVerticalBarThickness()
                      : 0.0f;
  const float mh = editor.fContentMarginX;
  const float mv = editor.fContentMarginY;
  float w = layout.GetWidth() + 2.0f * mh;
  if (editor.IsSingleLineEdit()) w = std::max(w, editor.iWidth);
  const float h = layout.GetHeight() + 2.0f * mv;

  if (layout.bGrowControlWithText) {
    const float minW = layout.fMinContentWidth + 2.0f * mh;
    const float maxW = layout.fWrapWidth + 2.0f * mh;
    const float minH = layout.fMinHeight + 2.0f * mv;
    const float maxH = layout.fMaxHeight + 2.0f * mv;
    const bool outside = editor.iWidth < minW || editor.iWidth > maxW ||
                         editor.iHeight < minH || editor.iHeight > maxH;
    const bool outgrown = w > editor.iWidth || h > editor.iHeight;
    if (outside || outgrown || w != fLastContentWidth || h != fLastContentHeight) {
      editor.SetRawTargetWidth(kNoTarget);
      editor.SetRawTargetHeight(kNoTarget);
      editor.RGUIControl::SetSize(std::min(maxW, std::max(w, minW)),
                                  std::min(maxH, std::max(h, minH)));
      if (RGUIControl* grand = editor.GetParent()) grand->Invalidate();
      UpdateCaretPlacement();
      editor.SendSizeChanged();
    }
  }
  fLastContentWidth = w;
  fLastContentHeight = h;

  if (editor.IsSingleLineEdit()) {
    if (iWidth != w || iHeight != h) {
      RGUIControl::SetSize(w, h);
      editor.Invalidate();
      editor.UpdateContentBounds(true);
    }
  } else {
    // The lines' own height: the editor's panel adds its margins around its
    // content when it measures it, and a content that held them too would
    // be taller than a box grown to fit it, so that the box would keep a
    // scroll bar and rest scrolled off its top margin.
    const float width = editor.iWidth - b;
    const float height = h - 2.0f * mv;
    if (iWidth != width || iHeight != height) {
      const bool heightChanged = iHeight != height;
      RGUIControl::SetSize(width, height);
      if (heightChanged) {
        editor.Invalidate();
        // Measured where it will stand: at its old place a new box's
        // content would reach past the box and make it a scroll bar.
        editor.PlaceContent();
        if (measureNow) {
          editor.UpdateContentBounds(true);
        } else {
          editor.MeasureAtNextBounds();
        }
      }
    }
  }
}

bool RGUITextMultilineContent::Tick() {
  LayoutIfDirty();
  return RGUIControl::Tick();
}

void RGUITextMultilineContent::SetVisible(bool bShow) {
  RGUIControl::SetVisible(bShow);
  uTargetAlpha = bShow ? RGUIControl::GetAlpha() : 0;
  if (!bFadeOn) uAlpha = uTargetAlpha;
}

void RGUITextMultilineContent::SetFade(bool fade) {
  bFadeOn = fade;
  if (!fade) uAlpha = uTargetAlpha = bVisible ? 255 : 0;
}
