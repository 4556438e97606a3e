// Screenshots of the grid view per skin (Day and Night): three columns
// with header buttons, the middle one (in the accent colour) held by the
// pointer and dragged half over its left neighbour, so that it is drawn
// over it, translucent, leaving its own place empty, all inside the grid's
// frame. Also the drawing order, seen through columns and headers that
// record their draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIGridColumn.h"
#include "gui/content/RGUIGridView.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RPointerState.h"
#include "support/SheetHarness.h"

namespace {

using namespace ImageProbe;

// A column and a header that record their draws in a shared log.
class ProbeColumn : public RGUIGridColumn {
 public:
  ProbeColumn(std::vector<std::string>* log, std::string name)
      : RGUIGridColumn(true), log(log), name(std::move(name)) {}
  void Draw(RRectF&, float) override { log->push_back(name); }
  std::vector<std::string>* log;
  std::string name;
};

class ProbeHeader : public TestControl {
 public:
  ProbeHeader(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
  void Draw(RRectF&, float) override { log->push_back(name); }
  std::vector<std::string>* log;
  std::string name;
};

class GridSheetTest : public SheetHarness {
 protected:
  GridSheetTest() { drawAdvancesFrames = false; }  // Settle() runs the animations

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations({u"GUI/ScrollBars/Default", u"GUI/Panels/Default"}));
    SetActiveTouchCount(1);
    app.onEvent = [this](const RInputEvent& event) {
      if (root) root->HandleInput(Sheet(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    SheetHarness::TearDown();
  }

  // Pointer input through the input ring, as the window delivers it.
  void Push(uint32_t message, float x, float y) {
    SetLastPointerPosition(x, y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = x;
    event.fY = event.fRawY = y;
    event.bHasPosition = true;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
};

TEST_F(GridSheetTest, ThreeColumnsWithOneHeldMidDragPerSkin) {
  constexpr float kX = 50, kY = 60, kW = 900, kH = 560, kColumn = 280;
  const char16_t* titles[] = {u"Name", u"Size", u"Date"};
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    NewRoot();
    auto* grid = new RGUIGridView(true);
    grid->SetPosition(kX, kY);
    grid->SetSize(kW, kH);
    grid->SetBackgroundColor(SkinBackground());
    root->AddChild(grid);
    std::vector<RGUIGridColumn*> columns;
    for (int i = 0; i < 3; ++i) {
      auto* column = new RGUIGridColumn(true);
      column->SetColumnWidth(kColumn);
      for (int r = 1; r <= 12; ++r) {
        column->AddTextItem(std::u16string(titles[i]) + u" " + RStringUtils::ToUTF16(std::to_string(r)), 0);
      }
      column->SetStyle(RGUIShape::kRect, i == 1 ? SkinAccent() : SkinContent(), SkinGrey(),
                       RColorRGBA(0, 0, 0, 0), RColorRGBA(0, 0, 0, 0), false, 1, 0, 0, 0, 0);
      auto* header = new RGUIButton(true);
      header->SetText(titles[i]);
      header->SetFade(false);
      column->SetHeader(header);
      grid->AddChild(column);
      columns.push_back(column);
    }
    grid->SetFade(false);
    Settle(60);

    // The middle column is held 200 ms, then dragged 120 px to the left,
    // not past the middle of its neighbour.
    const RRectF a = columns[0]->GetScreenRect(true, false);
    const RRectF b = columns[1]->GetScreenRect(true, false);
    const float pressX = (b.left + b.right) / 2;
    const float pressY = (b.top + b.bottom) / 2;
    Push(513, pressX, pressY);
    Settle(13);
    Push(512, pressX - 120, pressY);
    Settle(10);
    ASSERT_EQ(grid->GetDraggedColumn(), columns[1]);
    ASSERT_EQ(grid->GetChild(1), columns[1]);

    const Picture p = DrawSheet();
    Save(p, "GridView_" + name);

    // Where it overlaps its neighbour: the accent at alpha 200 over the
    // neighbour's content colour, neither colour pure.
    const RRectF overlap{b.top + 4, b.left - 120 + 4, b.bottom - 4, a.right - 4};
    const float area = (overlap.bottom - overlap.top) * (overlap.right - overlap.left);
    const RColorRGBA accent = SkinAccent();
    const RColorRGBA content = SkinContent();
    const auto mix = [](uint8_t top, uint8_t under) {
      return static_cast<uint8_t>((top * 200 + under * 55) / 255);
    };
    const RColorRGBA blended(mix(accent.r, content.r), mix(accent.g, content.g),
                             mix(accent.b, content.b), 255);
    EXPECT_GT(CountNear(p, overlap, blended, 8), 0.6 * area);
    EXPECT_LT(CountNear(p, overlap, accent, 3), 0.05 * area);
    // The place it left shows the grid's background.
    const RRectF left{b.top + 4, b.right - 120 + 4, b.bottom - 4, b.right - 4};
    const float leftArea = (left.bottom - left.top) * (left.right - left.left);
    EXPECT_GT(CountNear(p, left, SkinBackground(), 6), 0.8 * leftArea);
    // The other columns keep their content colour.
    const RRectF c = columns[2]->GetScreenRect(true, false);
    EXPECT_GT(CountNear(p, {c.top + 4, c.left + 4, c.bottom - 4, c.right - 4}, content, 6),
              0.5 * (c.bottom - c.top - 8) * (c.right - c.left - 8));

    // The frame shows on every side: here its right edge, where no column
    // lies.
    const RRectF rightEdge{kY + 40, kX + kW - 2, kY + kH - 40, kX + kW};
    EXPECT_GT(CountNear(p, rightEdge, RColorRGBA(0, 0, 0, 255), 20), 0.8 * (kH - 80));

    Push(514, pressX - 120, pressY);
    Settle(60);
    EXPECT_EQ(grid->GetDraggedColumn(), nullptr);
    EXPECT_FLOAT_EQ(columns[1]->GetScreenRect(true, false).left, b.left);
  }
}

TEST_F(GridSheetTest, TheHeldColumnAndItsHeaderDrawLast) {
  NewRoot();
  std::vector<std::string> log;
  auto* grid = new RGUIGridView(true);
  grid->SetSize(600, 300);
  root->AddChild(grid);
  ProbeColumn* columns[3];
  for (int i = 0; i < 3; ++i) {
    const std::string n(1, char('A' + i));
    columns[i] = new ProbeColumn(&log, n);
    columns[i]->SetColumnWidth(200);
    columns[i]->SetHeader(new ProbeHeader(&log, "h" + n));
    grid->AddChild(columns[i]);
  }
  Settle(60);
  // B held long enough to be dragged a little.
  const RRectF b = columns[1]->GetScreenRect(true, false);
  Push(513, b.left + 100, b.top + 50);
  Settle(13);
  Push(512, b.left + 110, b.top + 50);
  ASSERT_EQ(grid->GetDraggedColumn(), columns[1]);
  struct Case {
    bool headers;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {true, {"A", "hA", "C", "hC", "B", "hB"}},
      {false, {"A", "C", "B"}},
  };
  for (const Case& c : cases) {
    grid->SetShowHeaders(c.headers);
    grid->Update();
    log.clear();
    RRectF rect = Sheet();
    grid->Draw(rect, 1.0f);
    EXPECT_EQ(log, c.order);
    EXPECT_EQ(rect, Sheet());
  }
  // Let go: drawn in its place again.
  Push(514, b.left + 110, b.top + 50);
  log.clear();
  RRectF rect = Sheet();
  grid->Draw(rect, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"A", "B", "C"}));
  // Hidden and faded out: nothing drawn.
  grid->SetFade(false);
  grid->SetVisible(false);
  log.clear();
  grid->Draw(rect, 1.0f);
  EXPECT_TRUE(log.empty());
}

}  // namespace
