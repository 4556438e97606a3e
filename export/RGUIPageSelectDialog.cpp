/*
 * Runs a modal size picker from construction to its own deletion. The constructor builds one table
 * per group and keeps the records beside it, then stays hidden until Show stores the caller's ids
 * and puts the dialog in the top layer. The next Update lays everything out and applies the
 * preselected name through the same OnCommand path as a selected row. Done or Back posts to the
 * receiver and hides the dialog, and Draw deletes it once the backdrop has stopped drawing. With
 * no parent above it, the dialog centres itself on the screen and passes input, ticks and drawing
 * to its children itself.
 */
#include "export/RGUIPageSelectDialog.h"

#include <algorithm>
#include <cstdio>

#include "foundation/RFile.h"
#include "foundation/RLang.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLDocument.h"
#include "gui/content/RGUISpreadSheet.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIColorManager.h"
#include "gui/core/RGUIPanel.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RInput.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RUserMessages.h"
#include "text/RGUIEditTextMultiline.h"
#include "render/RTextLayoutMeasure.h"

namespace {

constexpr uint32_t kLeftDown = 513;
constexpr uint32_t kRightDown = 516;
constexpr uint32_t kEscape = 9999;

std::u16string Tr(const std::u16string& text) { return RLang::GetInstance().Translate(text, u""); }

}  // namespace

RGUIPageSelectDialog::RGUIPageSelectDialog(bool bUseDPIValue) : RGUIControl(kType, bUseDPIValue) {
  BuildParts();
}

RGUIPageSelectDialog::~RGUIPageSelectDialog() = default;

RGUIControl* RGUIPageSelectDialog::Create(bool bUseDPI) { return new RGUIPageSelectDialog(bUseDPI); }

float RGUIPageSelectDialog::Len(float v) const { return bUseDPI ? DpiScaleY(v) : v; }

// Cuts the text by the position of its point: "8.2677" has one character before it and becomes
// "8.26", while "215.9" has three and becomes "215". Text without a point stays as it is.
std::u16string RGUIPageSelectDialog::FormatCellNumber(float value) {
  std::string text = RStringUtils::DoubleToStringA(static_cast<double>(value));
  const size_t point = text.find('.');
  if (point != std::string::npos) {
    if (point <= 2) {
      // The min keeps a short text such as "8.5" from being lengthened with null characters.
      text.resize(std::min(text.size(), point + 3));
    } else {
      text.resize(point);
    }
  }
  return RStringUtils::ToUTF16(text);
}

void RGUIPageSelectDialog::BuildParts() {
  sprBackdrop.SetAnimationGroup(u"GUI/Misc");
  sprBackdrop.SetAnimation(u"WhitePixel");
  bShowing = false;
  iDoneId = iBackId = 0;
  pReceiver = nullptr;
  title.SetText(Tr(u"Page Size"));
  title.SetTextHeight(32);

  auto makeButton = [this](int id, const char16_t* text) {
    auto* button = new RGUIButton(id, this, nullptr, true);
    button->SetCurrentResource(u"");
    button->SetTextHeight(20);
    button->SetText(Tr(text).c_str());
    button->SetBold(true);
    AddChild(button, GetChildCount());
    return button;
  };
  pBack = makeButton(kBackId, u"Back");
  pDone = makeButton(kDoneId, u"Done");

  pPanel = new RGUIPanel(true);
  pPanel->SetAllowHorizontalScroll(false);
  pPanel->SetAllowVerticalScroll(true);
  pPanel->SetBackgroundColor(RColorRGBA{255, 255, 255, 255});
  pPanel->EnsureScrollBars();
  if (pPanel->GetVBar()) pPanel->GetVBar()->SetWheelEnabled(true);
  AddChild(pPanel, GetChildCount());

  std::u16string text;
  RXMLDocument document;
  // If reading or parsing fails, no table is made; the dialog still opens, but there is no row to
  // choose.
  if (RFile::ReadAssetText(u"XML/PageSizes.xml", text) && document.Parse(text)) {
    const RXMLTag& root = document.GetRoot();
    for (uint32_t g = 0; g < root.GetChildCount(); ++g) {
      const RXMLTag* group = root.GetChildAt(g);
      if (group == nullptr) continue;
      auto* table = new RGUISpreadSheet(true);
      pPanel->AddChild(table, pPanel->GetChildCount());
      table->SetAllowScroll(false);
      if (table->GetCellPanel()) table->GetCellPanel()->SetAllowScroll(false);
      const std::u16string* name = group->GetAttribute(u"name");
      table->SetTitleText(name ? *name : std::u16string());
      if (table->GetDescription()) table->GetDescription()->SetText(u"");
      table->AddColumn(u"Millimeters");
      table->AddColumn(u"Inches");
      // The reference stays good while other tables are added, since a std::map does not move its
      // elements.
      std::vector<RPageSize>& list = records[table];
      list.clear();
      for (uint32_t i = 0; i < group->GetChildCount(); ++i) {
        const RXMLTag* tag = group->GetChildAt(i);
        if (tag == nullptr) continue;
        // Each record goes in together with one row, so the row number is also the index into the
        // list; OnCommand relies on this. Skipping or sorting rows on one side only would pick the
        // wrong size.
        list.emplace_back(*tag);
        const RPageSize& size = list.back();
        const int row = table->GetRowCount();
        table->AddRow(size.name);
        if (RGUIControl* mm = table->GetCell(row, 0)) {
          mm->SetText((FormatCellNumber(size.widthMM) + u" x " + FormatCellNumber(size.heightMM))
                          .c_str());
        }
        if (RGUIControl* in = table->GetCell(row, 1)) {
          in->SetText((FormatCellNumber(size.widthIN) + u" x " + FormatCellNumber(size.heightIN))
                          .c_str());
        }
      }
      table->SetInteractive(false);
      table->SetSelectionType(RGUISpreadSheet::kSelectRow);
      // A selected row comes back to OnCommand under this id, with the table as sender.
      table->iRowSelectedId = kRowChosenId;
      table->pSelectionReceiver = this;
      table->Update();
      tables.push_back(table);
    }
  }
  ApplySkin();
  InvalidateAll(false);
  // Draw deletes a dialog that is neither showing nor fading, so Show has to come before the first
  // Draw.
  SetVisible(false);
}

const std::vector<RPageSize>* RGUIPageSelectDialog::GetRecords(const RGUISpreadSheet* table) const {
  auto found = records.find(table);
  return found == records.end() ? nullptr : &found->second;
}

void RGUIPageSelectDialog::Show(int doneId, int backId, RInput* receiver,
                                const std::u16string& currentName) {
  if (bShowing) return;
  bShowing = true;
  DeactivateOtherControls(nullptr, true, true);
  SetVisible(true);
  iDoneId = doneId;
  iBackId = backId;
  pReceiver = receiver;
  // Only kept here; the row is looked for in the next layout, which InvalidateAll below brings
  // about.
  sPreselect = currentName;
  AddToTopLayer(this);
  InvalidateAll(false);
}

// Clearing bShowing ends input handling at once, while IsShown stays true as long as the backdrop
// is still drawn, which lets the fade run out.
void RGUIPageSelectDialog::Hide() {
  if (!bShowing) return;
  SetVisible(false);
  bShowing = false;
}

bool RGUIPageSelectDialog::OnCommand(int id, RGUIControl* sender, void* data1, void* /*data2*/) {
  switch (id) {
    case kRowChosenId: {
      // The sender must be a living spreadsheet before it is cast; otherwise the command counts as
      // handled and changes nothing.
      if (sender == nullptr || !IsControlAlive(sender, RGUISpreadSheet::kType)) return true;
      const auto* table = static_cast<const RGUISpreadSheet*>(sender);
      const std::vector<RPageSize>* list = GetRecords(table);
      // data1 points to the row number. Without it the row is -1, fails the range check below and
      // leaves the earlier choice standing.
      const int row = data1 ? *static_cast<const int*>(data1) : -1;
      if (list && row >= 0 && row < static_cast<int>(list->size())) chosen = (*list)[row];
      // Each table keeps its own selection, so the others are cleared to leave one selected row in
      // the whole dialog.
      for (RGUISpreadSheet* other : tables) {
        if (other != table && IsControlAlive(other)) other->ClearSelection();
      }
      return true;
    }
    case kDoneId:
      // The dialog stays open after the alert, so the user can still choose a size.
      if (chosen.name.empty()) {
        ShowAlertMessage(Tr(u"Please select a page size."));
        return true;
      }
      RInput::PostMessageData(pReceiver, iDoneId, this, &chosen);
      Hide();
      return true;
    case kBackId:
      RInput::PostMessageFrom(pReceiver, iBackId, this);
      Hide();
      return true;
    default:
      return false;
  }
}

bool RGUIPageSelectDialog::HandleInput(const RRectF& rect, float scale, const RInputEvent* event,
                                       bool /*fromParent*/) {
  if (!bShowing || event == nullptr) return false;
  // Tested before the hit test, so Escape works wherever the pointer is.
  if (event->uMessage == kEscape) return OnCommand(kBackId, nullptr, nullptr, nullptr);
  // The order is top, left, bottom, right. Offsets and sizes are divided by the scale to match the
  // incoming rectangle.
  RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
  own.bottom = own.top + iHeight / scale;
  own.right = own.left + iWidth / scale;
  if (InputHitsRect(own, event)) {
    if (event->uMessage == kLeftDown || event->uMessage == kRightDown) {
      // A press first halts any scrolling still under way, then goes on to the children.
      if (pPanel && pPanel->GetVBar()) pPanel->GetVBar()->StopAnimation(false);
      if (pPanel && pPanel->GetHBar()) pPanel->GetHBar()->StopAnimation(false);
    }
    // The dialog has no parent to pass input down: its children hear it.
    RGUIControl::HandleInput(own, scale, event, true);
  }
  // Modal: nothing behind the dialog hears the input.
  return true;
}

void RGUIPageSelectDialog::Update() {
  const float screenW = GetScreenWidth();
  const float screenH = GetScreenHeight();
  // Nothing above the dialog tells it of a new screen size, so it compares with the size of its
  // last layout. The stored -1 values make the first Update lay out in any case.
  const bool screenChanged = screenW != fLaidOutScreenW || screenH != fLaidOutScreenH;
  pScrollTarget = nullptr;
  if (bNeedsLayout || screenChanged) {
    const float W = std::min(Len(400), screenW);
    const float H = std::min(Len(600), screenH);
    SetSize(W, H);
    SetPosition((screenW - W) / 2, (screenH - H) / 2);
    sprBackdrop.SetSize(screenW, screenH);
    sprBackdrop.SetPosition(0, 0);
    shape.SetBounds(0, 0, W, H);
    const float header = Len(55);
    const float textW = title.GetTextWidth();
    const float textH = title.GetTextHeight();
    title.SetSize(textW, textH);
    title.SetPosition((W - textW) / 2, (header - textH) / 2);
    // Title and buttons each take one header height: unscaled, 600 high leaves 600 - 2 * 55 = 490
    // for the panel.
    pPanel->SetSize(W, H - 2 * header);
    pPanel->SetPosition(0, header);
    pBack->SetSize(W / 2, header);
    pBack->SetPosition(0, H - header);
    pDone->SetSize(W / 2, header);
    pDone->SetPosition(W / 2, H - header);
    float y = 0;
    bool found = false;
    for (RGUISpreadSheet* table : tables) {
      table->FitToContent();
      table->SetWidth(W);
      const float s = table->GetVBar() ? table->GetVBar()->GetThickness() : 0;
      const float g = table->GetLineWidth();
      // Three equal columns (row title, millimeters, inches) share what the scroll bar and four
      // grid lines leave: with W 400, a bar of 12 and lines of 1, each gets (400 - 16) / 3 = 128.
      const float c = (W - (s + 4 * g)) / 3;
      table->SetRowHeaderWidth(c);
      table->SetColumnMinWidth(0, c, nullptr);
      table->Update();
      table->SetColumnMinWidth(1, c, nullptr);
      table->Update();
      table->SetPosition(0, y);
      y += table->iHeight;
      table->SetBodyTextHeight(DpiScaleY(18));
      // The first match in table order wins, and found keeps later tables from being searched.
      if (!found && !sPreselect.empty()) {
        for (int row = 0; row < table->GetRowCount(); ++row) {
          RGUIControl* cell = table->GetRowHeaderCell(row);
          const char16_t* text = cell ? cell->GetText() : nullptr;
          if (text != nullptr && sPreselect == text) {
            table->SetSelectionType(RGUISpreadSheet::kSelectRow);
            table->SelectRow(row);
            // Cleared once used, so that a later layout, say after a screen change, does not undo
            // what the user has chosen since.
            sPreselect.clear();
            int index = row;
            // Called directly so that the preselected row sets the chosen size and clears the
            // other tables just as a user's choice does. The index is a local, read before the
            // call returns.
            OnCommand(kRowChosenId, table, &index, nullptr);
            pScrollTarget = cell;
            found = true;
            break;
          }
        }
      }
      // Starts at 18 and shrinks to the smallest height any row title needs to fit its column less
      // 20 of padding. If one title needs 14, all titles of that table get 14, so they look alike.
      float rowTitleHeight = DpiScaleY(18);
      for (int row = 0; row < table->GetRowCount(); ++row) {
        RGUIControl* cell = table->GetRowHeaderCell(row);
        const char16_t* text = cell ? cell->GetText() : nullptr;
        if (text == nullptr || *text == 0) continue;
        rowTitleHeight =
            std::min(rowTitleHeight, FitTextHeightToWidthDefault(text, c - DpiScaleX(20)));
      }
      table->SetRowHeaderTextHeight(rowTitleHeight);
    }
    // The panel takes the header colour of the first table, so the area around the tables matches
    // them.
    if (!tables.empty() && tables.front()->GetHeaderPanel()) {
      pPanel->SetBackgroundColor(tables.front()->GetHeaderPanel()->GetBackgroundColor());
    }
    fLaidOutScreenW = screenW;
    fLaidOutScreenH = screenH;
  }
  RGUIControl::Update();
  // Scrolling waits until the base Update has run on the new layout; the target is set only in a
  // pass that matched the preselected name.
  if (pScrollTarget) {
    pPanel->ScrollToControl(pScrollTarget, DpiScaleY(50), 0, DpiScaleY(50), 0, true, false, false,
                            false, false, 0, false, false);
    pScrollTarget = nullptr;
  }
}

bool RGUIPageSelectDialog::Tick() {
  const bool result = RGUIControl::Tick();
  TickChildren();
  return result;
}

void RGUIPageSelectDialog::Draw(RRectF& rect, float scale) {
  if (IsShown()) {
    RRectF screen = ::GetScreenRect();
    sprBackdrop.Draw(screen, 1.0f);
    RRectF own{rect.top + iRelativeY / scale, rect.left + iRelativeX / scale, 0, 0};
    own.bottom = own.top + iHeight / scale;
    own.right = own.left + iWidth / scale;
    shape.Draw(own, scale);
    // Draw takes its rectangle by reference and may change it, so each child gets a fresh copy.
    RRectF r = own;
    pPanel->Draw(r, scale);
    r = own;
    pBack->Draw(r, scale);
    r = own;
    pDone->Draw(r, scale);
    title.Draw(own, scale);
  } else if (!bShowing && !IsControlPendingDeletion(this)) {
    // Reached once the fade is over. The pending check keeps later frames from queuing the
    // deletion again.
    DeleteLater();
  }
}

void RGUIPageSelectDialog::ApplySkin() {
  // A dialog loaded from XML keeps the colours it came with.
  if (bLoadedFromXml) return;
  ApplySkinToChildren();
  sprBackdrop.cDiffuse = RColorRGBA{20, 20, 20, 255};
  // An alpha of 200 out of 255 darkens the screen behind the dialog but lets it show through.
  sprBackdrop.SetAlpha(200);
  const RColorRGBA menu = SkinMenu();
  shape.SetTypeAndCorners(RGUIShape::kRoundRect, 0, 0, 10, 0);
  shape.bDoShadow = true;
  shape.fFrameThickness = 4;
  shape.cBackColor = menu;
  shape.cFrameColor = menu;
  shape.cShadowColor = RColorRGBA{0, 0, 0, 200};
  shape.cSelectionColor = RColorRGBA{255, 255, 255, 255};
  title.SetTextColor(SkinText());
  if (pBack) pBack->SetTextColor(SkinText());
  if (pDone) pDone->SetTextColor(SkinAccentLight());
}

// Backdrop and shape are members, not children, so they have to be switched along with the
// control.
void RGUIPageSelectDialog::SetVisible(bool bShow) {
  sprBackdrop.SetVisible(bShow);
  shape.SetVisible(bShow);
  RGUIControl::SetVisible(bShow);
}

// The backdrop's state keeps this true through the fade after Hide, so Draw goes on painting and
// does not delete too early.
bool RGUIPageSelectDialog::IsShown() const { return bShowing || sprBackdrop.IsDrawn(); }

void RGUIPageSelectDialog::SetFade(bool fade) {
  sprBackdrop.SetFade(fade);
  RGUIControl::SetFade(fade);
}
