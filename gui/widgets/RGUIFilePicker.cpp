/*
 * Shows a modal box over the whole screen in which the user browses folders and picks a file to
 * open or a name to save, and reports one path, or an empty string for none, through the callback.
 * OpenFolder and SelectFilter lead to Relist, which rebuilds entries and resets selection and
 * scroll; m_rowsDirty then makes the next Update call LayoutRows. Input arrives through
 * HandleInput for rows, wheel and escape, and through OnCommand for buttons. Each way out goes
 * through Answer, which hides the picker and queues its deletion before calling back; the
 * destructor answers if nothing else did.
 */
#include "gui/widgets/RGUIFilePicker.h"

#include <fnmatch.h>

#include <algorithm>

#include "foundation/RFile.h"
#include "foundation/RFilePickerHooks.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "text/RGUIEditTextSingleline.h"

namespace {

// HandleInput compares these with the event's uMessage.
constexpr uint32_t kEscape = 9999;
constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kLeftUp = 514;
constexpr uint32_t kWheel = 522;

std::u16string Tr(const char16_t* text) { return RLang::GetInstance().Translate(text); }

// No patterns means that every name passes. With FNM_PERIOD a wildcard does not match a leading
// dot, so *.txt takes notes.txt but not .txt; letter case counts.
bool MatchesAny(const std::u16string& name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return true;
  const std::string narrow = RStringUtils::ToUTF8(name);
  for (const std::string& p : patterns) {
    if (fnmatch(p.c_str(), narrow.c_str(), FNM_PERIOD) == 0) return true;
  }
  return false;
}

RGUIButton* MakeButton(int id, RInput* receiver, const std::u16string& text, bool dpi) {
  auto* b = new RGUIButton(id, receiver, nullptr, dpi);
  b->SetCurrentResource(u"GUI/Buttons/Flat");
  b->SetText(text.c_str());
  return b;
}

}  // namespace

RGUIFilePicker::RGUIFilePicker(const Platform::FilePickRequest& pickRequest,
                               Platform::FilePickDone done, bool bUseDPI)
    : RGUIControl(0, bUseDPI), request(pickRequest), m_done(std::move(done)) {
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  // All the box's surfaces are the same white pixel, stretched in Update and tinted in ApplySkin.
  for (RSprite* s : {&sprBox, &sprListBack, &sprSelection, &sprNameBack, &sprFrame}) {
    s->Assign(sprBackdrop);
  }
  std::u16string title = RStringUtils::ToUTF16(request.title);
  if (title.empty()) title = request.save ? Tr(u"Save") : Tr(u"Open");
  txtTitle.SetText(title);
  pUp = MakeButton(kUpCommand, this, Tr(u"Up"), bUseDPI);
  AddChild(pUp);
  // pName exists only when saving and pFilter only when there are filters, so code that uses
  // either must test for null.
  if (request.save) {
    pName = new RGUIEditTextSingleline(this, bUseDPI);
    // Enter in the name field sends the same command as the OK button.
    pName->iEnterId = kOkCommand;
    pName->SetTextHeight(S(20));
    pName->SetText(RStringUtils::ToUTF16(request.name).c_str());
    AddChild(pName);
  }
  if (!request.filters.empty()) {
    pFilter = MakeButton(kFilterCommand, this, u"", bUseDPI);
    AddChild(pFilter);
  }
  pOk = MakeButton(kOkCommand, this, request.save ? Tr(u"Save") : Tr(u"OK"), bUseDPI);
  pCancel = MakeButton(kCancelCommand, this, Tr(u"Cancel"), bUseDPI);
  AddChild(pOk);
  AddChild(pCancel);
  std::u16string folder = RFile::PathFromSystem(request.folder);
  if (folder.empty() || !RFile::IsFolder(folder)) folder = RFile::GetSpecialFolder(RFile::kFolderDocuments);
  // sFolder is still empty here, so this only sets the caption; OpenFolder then lists the folder
  // once, with the filter already chosen.
  SelectFilter(0);
  OpenFolder(folder);
  AddToTopLayer(this);
  ApplySkin();
}

RGUIFilePicker::~RGUIFilePicker() {
  // Every started pick ends with exactly one answer.
  if (!bAnswered && m_done) {
    bAnswered = true;
    m_done(std::string());
  }
}

void RGUIFilePicker::Install() {
  Platform::FilePickerService::SetOwnPicker(std::make_shared<RFilePickerOwnBackend>());
  RFilePickerHooks::Table hooks;
  hooks.receiverSerial = &RInput::GetRegisteredSerial;
  RFilePickerHooks::Install(hooks);
}

bool RFilePickerOwnBackend::Start(const Platform::FilePickRequest& request,
                                  Platform::FilePickDone done) {
  // No pointer is kept: the constructor puts the picker in the top layer, and Answer queues its
  // deletion.
  new RGUIFilePicker(request, std::move(done), true);
  return true;
}

float RGUIFilePicker::S(float v) const { return bUseDPI ? DpiScaleX(v) : v; }

// The rectangle's order is top, left, bottom, right. BoxRect and ListRect are relative to the
// picker, so whatever compares them with pointer positions must add this origin first, as RowAt
// does.
RRectF RGUIFilePicker::OwnRect() const {
  return {iRelativeY, iRelativeX, iRelativeY + iHeight, iRelativeX + iWidth};
}

// Centred, at most 700 by 560 and never below 200 by 200, all scaled. At scale 1 a 1920 by 1080
// screen gives left 610 and top 260; a width of 500 gives a box 460 wide.
RRectF RGUIFilePicker::BoxRect() const {
  const float pad = S(20);
  const float w = std::max(S(200), std::min(float(iWidth) - 2 * pad, S(700)));
  const float h = std::max(S(200), std::min(float(iHeight) - 2 * pad, S(560)));
  const float left = (float(iWidth) - w) / 2;
  const float top = (float(iHeight) - h) / 2;
  return {top, left, top + h, left + w};
}

// What remains of the box between the heading and the controls below it. The heights taken off
// here must stay in step with those Update uses to place the name field, filter and buttons. For a
// box from 260 to 820 at scale 1 the list runs from 360 to 740, or to 636 with both name field and
// filter. In a very low box the bottom is held at the top, giving an empty list.
RRectF RGUIFilePicker::ListRect() const {
  const RRectF box = BoxRect();
  const float p = S(16);
  float bottom = box.bottom - p - S(48) - p;
  if (pFilter) bottom -= S(44) + S(8);
  if (pName) bottom -= S(44) + S(8);
  return {box.top + p + S(84), box.left + p, std::max(box.top + p + S(84), bottom),
          box.right - p};
}

float RGUIFilePicker::RowHeight() const { return S(36); }

int RGUIFilePicker::VisibleRows() const {
  const RRectF list = ListRect();
  // Only whole rows count: a list 276 high with rows of 36 holds 7. The minimum of 1 keeps a row
  // even for an empty list area.
  return std::max(1, int((list.bottom - list.top) / RowHeight()));
}

RRectF RGUIFilePicker::RowRect(int entry) const {
  const RRectF list = ListRect();
  const RRectF own = OwnRect();
  const float top = own.top + list.top + (entry - iFirstRow) * RowHeight();
  return {top, own.left + list.left, top + RowHeight(), own.left + list.right};
}

// Takes a position in the same space as OwnRect and returns an index into entries, or -1 outside
// the list and below the last entry.
int RGUIFilePicker::RowAt(float x, float y) const {
  const RRectF own = OwnRect();
  const RRectF list = ListRect();
  if (x < own.left + list.left || x >= own.left + list.right || y < own.top + list.top ||
      y >= own.top + list.bottom) {
    return -1;
  }
  const int row = int((y - own.top - list.top) / RowHeight());
  // The strip left under the last whole row belongs to no entry: in a list 276 high, an offset of
  // 260 gives row 7 of 7 and is refused.
  if (row >= VisibleRows()) return -1;
  const int entry = iFirstRow + row;
  return entry < int(entries.size()) ? entry : -1;
}

// Joins the label and its patterns, for example Images (*.png *.jpg).
std::u16string RGUIFilePicker::FilterCaption() const {
  if (request.filters.empty()) return {};
  const Platform::FileTypeFilter& f = request.filters[size_t(iFilter)];
  std::string patterns;
  for (const std::string& p : f.patterns) patterns += (patterns.empty() ? "" : " ") + p;
  return RStringUtils::ToUTF16(f.label + " (" + patterns + ")");
}

void RGUIFilePicker::SelectFilter(int index) {
  const int count = int(request.filters.size());
  // Wraps in both directions, so the filter button can keep adding 1: with three filters 3 becomes
  // 0, and -1 becomes 2. Without filters the index stays 0 and must not be used to look one up.
  iFilter = count == 0 ? 0 : ((index % count) + count) % count;
  if (pFilter) pFilter->SetText(FilterCaption().c_str());
  if (!sFolder.empty()) Relist();
}

// Trailing slashes are dropped, but a lone slash is kept as the root, which is also how OpenParent
// knows that it can go no higher.
void RGUIFilePicker::OpenFolder(const std::u16string& folder) {
  sFolder = folder;
  while (sFolder.size() > 1 && sFolder.back() == u'/') sFolder.pop_back();
  txtFolder.SetText(sFolder);
  Relist();
}

void RGUIFilePicker::OpenParent() {
  if (sFolder.size() <= 1) return;
  std::u16string parent = RFile::GetFolderPath(sFolder);
  if (parent.empty()) parent = u"/";
  OpenFolder(parent);
}

// The old selection and scroll position index the previous list, so both are reset together with
// it. The text in the name field is left alone.
void RGUIFilePicker::Relist() {
  entries.clear();
  std::vector<std::u16string> names;
  std::vector<bool> isFolder;
  RFile::ListFolder(sFolder, names, false, true, true, nullptr, &isFolder, true);
  std::vector<std::string> patterns;
  if (!request.filters.empty()) patterns = request.filters[size_t(iFilter)].patterns;
  // The two lists run in parallel, and the loop stops at the shorter one.
  for (size_t i = 0; i < names.size() && i < isFolder.size(); ++i) {
    if (names[i].empty() || names[i][0] == u'.') continue;
    // Folders skip the filter, or the user could not browse through them to a matching file.
    if (!isFolder[i] && !MatchesAny(names[i], patterns)) continue;
    entries.push_back({names[i], isFolder[i]});
  }
  // Folders come first, then names by plain character value, so B sorts before a.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.folder != b.folder) return a.folder;
    return a.name < b.name;
  });
  iSelected = -1;
  iFirstRow = 0;
  m_rowsDirty = true;
}

void RGUIFilePicker::ScrollBy(int rows) {
  // The last allowed first row leaves the final page full: 25 entries with 10 rows stop at 15.
  // With fewer entries than rows it is 0. The selection is not moved and may scroll out of sight.
  const int last = std::max(0, int(entries.size()) - VisibleRows());
  const int first = std::clamp(iFirstRow + rows, 0, last);
  if (first == iFirstRow) return;
  iFirstRow = first;
  m_rowsDirty = true;
}

// One click opens a folder. A file takes two: the first selects it and, when saving, copies its
// name to the field; a click on the selected file accepts.
void RGUIFilePicker::ClickRow(int entry) {
  if (entry < 0 || entry >= int(entries.size())) return;
  // A copy, because OpenFolder clears entries and a reference into it would dangle.
  const Entry chosen = entries[size_t(entry)];
  if (chosen.folder) {
    OpenFolder(RFile::CombinePath(sFolder, chosen.name));
    return;
  }
  if (entry == iSelected) {
    Accept();
    return;
  }
  iSelected = entry;
  if (pName) pName->SetText(chosen.name.c_str());
  m_rowsDirty = true;
}

// Returns false and leaves the picker open when there is nothing to answer with. When saving, the
// name field decides and not the selected row; only a leading slash makes the name a full path, so
// sub/a.txt is joined to the current folder.
bool RGUIFilePicker::Accept() {
  if (bAnswered) return false;
  if (pName) {
    const std::u16string name = RGUIEditTextSingleline::ToSingleLine(pName->GetText() ? pName->GetText() : u"");
    if (name.empty()) return false;
    // A typed name with a separator is a path of its own.
    Answer(!name.empty() && name[0] == u'/' ? name : RFile::CombinePath(sFolder, name));
    return true;
  }
  if (iSelected < 0 || iSelected >= int(entries.size())) return false;
  Answer(RFile::CombinePath(sFolder, entries[size_t(iSelected)].name));
  return true;
}

// An empty path means cancelled. bAnswered is set first, so anything the later steps trigger
// cannot answer a second time.
void RGUIFilePicker::Answer(const std::u16string& path) {
  if (bAnswered) return;
  bAnswered = true;
  SetVisible(false);
  Platform::FilePickDone done = std::move(m_done);
  // A moved-from function may still hold a target, so the member is cleared explicitly.
  m_done = nullptr;
  // Closed before the answer: the answer may open the next picker.
  QueueRemoveFromTopLayer(true);
  // Deletion is deferred because this usually runs inside the picker's own input or command
  // handler, which still has to return.
  DeleteLater();
  if (done) done(path.empty() ? std::string() : RFile::PathToSystem(path));
}

// Ignores the rectangle passed in and works from OwnRect, as Draw does. List input is handled
// first, and what is left goes to the child controls.
bool RGUIFilePicker::HandleInput(const RRectF&, float scale, const RInputEvent* event, bool) {
  if (event == nullptr || !bVisible || bAnswered) return false;
  const uint32_t message = event->uMessage;
  if (message == kEscape) {
    Answer(u"");
    return true;
  }
  const RRectF own = OwnRect();
  if (message == kWheel && event->bHasPosition) {
    const RRectF list = ListRect();
    if (event->fX >= own.left + list.left && event->fX < own.left + list.right &&
        event->fY >= own.top + list.top && event->fY < own.top + list.bottom) {
      // The wheel's delta stands in the high word; up shows earlier rows.
      const int16_t delta = static_cast<int16_t>(event->uParam >> 16);
      // Only the sign counts, so each event moves one row: a high word of 120 scrolls up by one,
      // and -120 scrolls down by one.
      if (delta != 0) ScrollBy(delta > 0 ? -1 : 1);
      return true;
    }
  }
  if (message == kLeftDown && event->bHasPosition) {
    // A press outside the rows stores -1 and falls through to the buttons, which also forgets any
    // earlier press.
    m_pressedRow = RowAt(event->fX, event->fY);
    if (m_pressedRow >= 0) return true;
  }
  if (message == kLeftUp && event->bHasPosition && m_pressedRow >= 0) {
    const int row = RowAt(event->fX, event->fY);
    const int pressed = m_pressedRow;
    m_pressedRow = -1;
    // A click needs press and release on the same entry. Since RowAt includes the scroll offset,
    // scrolling in between makes the entry differ and cancels the click.
    if (row == pressed) ClickRow(row);
    return true;
  }
  if (RGUIControl::HandleInput(own, scale, event, true)) return true;
  // Modal: pointer input behind the picker goes nowhere; keys reach the
  // name field only.
  return event->bHasPosition;
}

bool RGUIFilePicker::OnCommand(int id, RGUIControl*, void*, void*) {
  if (bAnswered) return false;
  switch (id) {
    case kOkCommand:
      // The result is ignored: with nothing to accept the picker stays open, but the command still
      // counts as handled.
      Accept();
      return true;
    case kCancelCommand:
      Answer(u"");
      return true;
    case kUpCommand:
      OpenParent();
      return true;
    case kFilterCommand:
      SelectFilter(iFilter + 1);
      return true;
    default:
      return false;
  }
}

void RGUIFilePicker::LayoutRows() {
  const int rows = VisibleRows();
  // The pool only grows, and texts and icons are added in pairs so that one index serves both.
  // After a shrink the surplus rows are hidden below, not deleted.
  while (int(rowTexts.size()) < rows) {
    rowTexts.push_back(std::make_unique<RSpriteTextSingleline>());
    // Rows can be created after SetFade was called, so they take the remembered setting.
    rowTexts.back()->SetFade(bFadeRows);
    auto icon = std::make_unique<RSprite>();
    icon->SetFade(bFadeRows);
    icon->SetAnimationGroup(u"Icons/Simple/64x64");
    rowIcons.push_back(std::move(icon));
  }
  const RRectF list = ListRect();
  const float h = RowHeight();
  const RColorRGBA text = SkinText();
  for (int r = 0; r < int(rowTexts.size()); ++r) {
    const int entry = iFirstRow + r;
    RSpriteTextSingleline& t = *rowTexts[size_t(r)];
    RSprite& icon = *rowIcons[size_t(r)];
    const bool shown = r < rows && entry < int(entries.size());
    t.SetVisible(shown);
    icon.SetVisible(shown);
    if (!shown) continue;
    const Entry& e = entries[size_t(entry)];
    const float top = list.top + r * h;
    icon.SetAnimation(e.folder ? u"Folder" : u"File");
    // The selected row lies on the accent-coloured bar, so its icon and text switch to the colour
    // meant for that background.
    icon.cDiffuse = entry == iSelected ? SkinOnAccent() : e.folder ? SkinAccent() : text;
    // At scale 1 a row of 36 gets an icon of 26, with 5 free above and below.
    icon.SetSize(h - S(10), h - S(10));
    icon.SetPosition(list.left + S(6), top + S(5));
    t.SetTextHeight(S(18));
    t.SetTextColor(entry == iSelected ? SkinOnAccent() : text);
    t.SetText(e.name);
    // The text starts past the icon at h + 4 and ends 8 short of the list's right edge at scale 1.
    t.SetSize(list.right - list.left - h - S(12), S(18) * 1.3f);
    t.SetPosition(list.left + h + S(4), top + (h - t.GetTextHeight()) / 2);
  }
  // With nothing selected iSelected is -1, which is below any first row, so the bar is hidden, as
  // it is when the selected entry is scrolled away.
  if (iSelected >= iFirstRow && iSelected < iFirstRow + rows) {
    sprSelection.SetVisible(true);
    sprSelection.SetSize(list.right - list.left, h);
    sprSelection.SetPosition(list.left, list.top + (iSelected - iFirstRow) * h);
  } else {
    sprSelection.SetVisible(false);
  }
  m_rowsDirty = false;
}

// Follows the screen size on each call, but repeats the full layout only when that size changed or
// a rebuild is due, and the rows only when they are dirty. The size must be set first, since
// BoxRect and ListRect are computed from it.
void RGUIFilePicker::Update() {
  const RRectF sr = GetSavedScreenRect(false);
  const float W = sr.right - sr.left;
  const float H = sr.bottom - sr.top;
  SetSize(W, H);
  SetPosition(sr.left, sr.top);
  if (W != m_laidOutW || H != m_laidOutH || bNeedsRebuild) {
    sprBackdrop.SetSize(W, H);
    sprBackdrop.SetPosition(0, 0);
    const RRectF box = BoxRect();
    const RRectF list = ListRect();
    const float p = S(16);
    sprBox.SetSize(box.right - box.left, box.bottom - box.top);
    sprBox.SetPosition(box.left, box.top);
    const float edge = std::max(1.0f, S(2));
    // The frame is a larger rectangle drawn before the box, so only its edge shows: 704 by 564
    // around a box of 700 by 560 at scale 1.
    sprFrame.SetSize(box.right - box.left + 2 * edge, box.bottom - box.top + 2 * edge);
    sprFrame.SetPosition(box.left - edge, box.top - edge);
    sprListBack.SetSize(list.right - list.left, list.bottom - list.top);
    sprListBack.SetPosition(list.left, list.top);
    txtTitle.SetTextHeight(S(26));
    txtTitle.SetSize(box.right - box.left - 2 * p, S(34));
    txtTitle.SetPosition(box.left + p, box.top + p);
    const float upW = S(90);
    txtFolder.SetTextHeight(S(18));
    txtFolder.SetSize(box.right - box.left - 3 * p - upW, S(24));
    txtFolder.SetPosition(box.left + p, box.top + p + S(48));
    pUp->SetSize(upW, S(36));
    pUp->SetPosition(box.right - p - upW, box.top + p + S(40));
    // Runs down through the space ListRect kept free. With the list ending at 636, the name field
    // takes 644 to 688 and the filter 696 to 740, and the buttons begin at 756.
    float y = list.bottom + S(8);
    sprNameBack.SetVisible(pName != nullptr);
    if (pName) {
      pName->SetSize(list.right - list.left, S(44));
      pName->SetPosition(list.left, y);
      sprNameBack.SetSize(list.right - list.left, S(44));
      sprNameBack.SetPosition(list.left, y);
      y += S(44) + S(8);
    }
    if (pFilter) {
      pFilter->SetSize(std::min(list.right - list.left, S(320)), S(44));
      pFilter->SetPosition(list.left, y);
    }
    for (RGUIButton* b : {pUp, pFilter, pOk, pCancel}) {
      if (b) b->SetTextHeight(S(20));
    }
    const float bw = S(140);
    pCancel->SetSize(bw, S(48));
    pCancel->SetPosition(box.right - p - bw, box.bottom - p - S(48));
    pOk->SetSize(bw, S(48));
    pOk->SetPosition(box.right - 2 * p - 2 * bw, box.bottom - p - S(48));
    m_laidOutW = W;
    m_laidOutH = H;
    // The rows sit inside the list rectangle, so they have to move with it.
    m_rowsDirty = true;
  }
  if (m_rowsDirty) LayoutRows();
  RGUIControl::Update();
}

bool RGUIFilePicker::Tick() {
  const bool result = RGUIControl::Tick();
  TickChildren();
  return result;
}

void RGUIFilePicker::Draw(RRectF& rect, float scale) {
  if (!IsShown()) return;
  // Laying out here means that a new listing or screen size shows in this same frame, without
  // waiting for a tick.
  Update();
  const RRectF saved = rect;
  const RRectF own = OwnRect();
  // Painted from back to front: the frame must precede the box, and the selection bar must precede
  // the row texts. These sprites hold positions relative to the picker, so own supplies the
  // origin.
  sprBackdrop.Draw(own, 1.0f);
  sprFrame.Draw(own, 1.0f);
  sprBox.Draw(own, 1.0f);
  sprListBack.Draw(own, 1.0f);
  if (sprNameBack.IsVisible()) sprNameBack.Draw(own, 1.0f);
  if (sprSelection.IsVisible()) sprSelection.Draw(own, 1.0f);
  txtTitle.Draw(own, 1.0f);
  txtFolder.Draw(own, 1.0f);
  for (size_t r = 0; r < rowTexts.size(); ++r) {
    if (!rowTexts[r]->IsVisible()) continue;
    rowIcons[r]->Draw(own, 1.0f);
    rowTexts[r]->Draw(own, 1.0f);
  }
  rect = own;
  for (RGUIControl* child : {static_cast<RGUIControl*>(pUp), static_cast<RGUIControl*>(pName),
                             static_cast<RGUIControl*>(pFilter), static_cast<RGUIControl*>(pOk),
                             static_cast<RGUIControl*>(pCancel)}) {
    // The children take the caller's scale, unlike the sprites above.
    if (child && IsControlAlive(child) && child->IsShown()) child->Draw(rect, scale);
  }
  rect = saved;
}

void RGUIFilePicker::ApplySkin() {
  ApplySkinToChildren();
  // The screen behind is dimmed, as behind every modal box.
  sprBackdrop.cDiffuse = RColorRGBA(0, 0, 0, 255);
  sprBackdrop.SetAlpha(110);
  // A thin edge keeps the box apart from a dimmed screen of its colour.
  sprFrame.cDiffuse = SkinTextDim();
  sprFrame.SetAlpha(255);
  sprBox.cDiffuse = SkinMenu();
  sprBox.SetAlpha(255);
  sprListBack.cDiffuse = SkinContent();
  sprListBack.SetAlpha(255);
  sprNameBack.cDiffuse = SkinContent();
  sprNameBack.SetAlpha(255);
  sprSelection.cDiffuse = SkinAccent();
  sprSelection.SetAlpha(255);
  txtTitle.SetTextColor(SkinText());
  txtFolder.SetTextColor(SkinTextDim());
  if (pName && IsControlAlive(pName)) {
    pName->SetBackgroundColor(SkinContent());
    pName->SetTextColor(SkinText());
  }
  for (RGUIButton* b : {pUp, pFilter, pOk, pCancel}) {
    if (b && IsControlAlive(b)) {
      b->SetColor(SkinAccentDark());
      b->SetTextColor(SkinOnAccent());
    }
  }
  // Row colours are assigned in LayoutRows, so the rows must be laid out again to pick up the new
  // skin.
  m_rowsDirty = true;
}

void RGUIFilePicker::SetFade(bool fade) {
  for (RSprite* s : {&sprBackdrop, &sprBox, &sprListBack, &sprSelection, &sprNameBack,
                     &sprFrame}) {
    s->SetFade(fade);
  }
  for (RSpriteTextSingleline* t : {&txtTitle, &txtFolder}) t->SetFade(fade);
  for (auto& t : rowTexts) t->SetFade(fade);
  for (auto& i : rowIcons) i->SetFade(fade);
  // Kept for rows that LayoutRows creates later.
  bFadeRows = fade;
  RGUIControl::SetFade(fade);
}

// Once answered, the picker counts as hidden until its queued deletion, even if something makes it
// visible again.
bool RGUIFilePicker::IsShown() const { return bVisible && !bAnswered; }
