// Path editing of a line: the shared handles made when a line turns it on
// and released when it turns it off, their look, their places on the ends
// and bends at the canvas zoom, the offer to reset a path the user moved,
// the drag state cleared on every switch, and the view-mode flag the
// toolkit's activation reads.
#include <string>
#include <vector>

#include "../document/MapTestSupport.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUIActionBar.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RUserMessages.h"
#include "render/RSpritePathAdvance.h"
#include "gui/core/RGUICheckBox.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RTextEditState.h"
#include "vevomap/editor/RVevoMapConnectionPaths.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapPathHandles.h"

namespace {

using Paths = RVevoMapConnectionPaths;
using Handles = RVevoMapPathHandles;

// Passed to the registry lookup so that a top-layer control of another type is never cast to an
// action bar.
constexpr int kActionBarType = 33;

// The handles and their drag state are reached through static calls, so there is one set for all
// lines. A test that leaves the mode on could therefore affect the next one.
class PathEditingTest : public MapTest {
 protected:
  void TearDown() override {
    CloseAllActionBars();
    editor->Clear();
    MapTest::TearDown();
  }
  // A root at (0, 0, 200 x 100) and its sub-node at (500, 300); the line
  // between them, selected.
  RGUIVevoMapConnection* SelectedLine(int type) {
    // Every field the path depends on is set before Update runs. The minimum zoom is lowered to
    // 0.01 so that the smallest zoom used here, 0.25, lies above it.
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* sub = AddSub(top);
    for (auto [node, x, y] : {std::tuple{top, 0.0f, 0.0f}, std::tuple{sub, 500.0f, 300.0f}}) {
      node->SetPosition(x, y);
      node->SetSize(200, 100);
      node->nsNodeShape = 5;
      node->cBackgroundColor = {200, 200, 200, 255};
    }
    RGUIVevoMapConnection* line = top->connections.at(0);
    line->type = type;
    line->epParent = line->epChild = 4;
    line->eLayoutType = 1;
    line->SetHighlighted(true);
    line->Update();
    canvas->SetZoomEnabled(true);
    canvas->SetMinimumZoom(0.01f);
    return line;
  }
  // The bars not yet asked to hide, newest last.
  static std::vector<RGUIActionBar*> OpenBars() {
    // The queue is processed first so that bars just asked for are already in the top-layer order.
    // A bar that is still on its way out stays in that order, so it is filtered by its hide
    // request.
    std::vector<RGUIActionBar*> bars;
    ProcessTopLayerQueue();
    for (RGUIControl* c : GetTopLayerOrder()) {
      if (!IsControlAlive(c, kActionBarType)) continue;
      auto* bar = static_cast<RGUIActionBar*>(c);
      if (bar->bShown && !bar->bHideRequested) bars.push_back(bar);
    }
    return bars;
  }
};

TEST_F(PathEditingTest, HandlesAreMadeWithTheModeAndReleasedWithIt) {
  RGUIVevoMapConnection* line = SelectedLine(0);
  // Handles are made on demand: selecting a line is not enough, the mode has to be switched on.
  EXPECT_FALSE(Handles::Exist());
  Paths::SetPathEditMode(line, true, false);
  ASSERT_TRUE(Handles::Exist());
  EXPECT_TRUE(line->bPathEditMode);
  EXPECT_TRUE(line->bActivated);
  EXPECT_EQ(Handles::GetOwner(), line);
  for (int i = 0; i < Handles::kHandleCount; ++i) {
    const RSprite* h = Handles::GetHandle(i);
    ASSERT_NE(h, nullptr);
    // The bends are opaque at 255 and the two ends translucent at 180; both the diffuse colour and
    // the sprite's own alpha must agree on it.
    const bool bend = i == Handles::kFirstBend || i == Handles::kSecondBend;
    EXPECT_EQ(h->cDiffuse, bend ? RColorRGBA(150, 255, 255, 255) : RColorRGBA(150, 255, 255, 180))
        << i;
    EXPECT_EQ(h->GetAlpha(), bend ? 255 : 180) << i;
  }
  Paths::SetPathEditMode(line, false, true);
  EXPECT_FALSE(line->bPathEditMode);
  EXPECT_FALSE(Handles::Exist());
  // After the release a lookup gives null, so code that runs outside the mode has to check for it.
  EXPECT_EQ(Handles::GetHandle(Handles::kOrigin), nullptr);
  // Another line's switch-off leaves the owner's set alone.
  Paths::SetPathEditMode(line, true, false);
  RGUIVevoMapConnection other(true);
  // The flag is set by hand because switching off a line that is not in the mode returns without
  // effect, and the ownership check would then go untested.
  other.bPathEditMode = true;
  Paths::SetPathEditMode(&other, false, false);
  EXPECT_TRUE(Handles::Exist());
  Paths::SetPathEditMode(line, false, false);
  EXPECT_FALSE(Handles::Exist());
}

TEST_F(PathEditingTest, ASecondSwitchOnActivatesTheLineAgainAndOffTwiceDoesNothing) {
  RGUIVevoMapConnection* line = SelectedLine(1);
  Paths::SetPathEditMode(line, true, false);
  // Deactivated while the mode stays on, so that the repeated switch-on has something to restore.
  line->SetActivated(false, nullptr, false, true);
  Handles::SetDragging(Handles::kTarget, true);
  Paths::SetPathEditMode(line, true, false);
  EXPECT_TRUE(line->bActivated);
  // Not a switch: the running drag stays.
  EXPECT_TRUE(Handles::IsDragging(Handles::kTarget));
  Paths::SetPathEditMode(line, false, false);
  EXPECT_FALSE(Handles::IsAnyDragging());
  // Deactivated after a real switch-off; the second one must not activate the line or bring the
  // handles back.
  line->SetActivated(false, nullptr, false, true);
  Paths::SetPathEditMode(line, false, false);
  EXPECT_FALSE(line->bActivated);
  EXPECT_FALSE(Handles::Exist());
}

TEST_F(PathEditingTest, EverySwitchClearsTheHandleDrag) {
  RGUIVevoMapConnection* line = SelectedLine(0);
  for (bool on : {true, false}) {
    // Drag flags are kept apart from the sprites: in the first round they are set while no handle
    // exists yet. The switch-on must clear such leftovers too, or a new set would start out as if
    // held.
    for (int i = 0; i < Handles::kHandleCount; ++i) Handles::SetDragging(i, true);
    // Non-zero values, so that a reset to the default point can be told from never having been
    // set.
    Handles::SetPressValues({3, 4}, {5, 6});
    Paths::SetPathEditMode(line, on, false);
    EXPECT_FALSE(Handles::IsAnyDragging()) << on;
    EXPECT_EQ(Handles::GetPressPoint(), RPointF{}) << on;
    EXPECT_EQ(Handles::GetStartValue(), RPointF{}) << on;
  }
}

TEST_F(PathEditingTest, TheLinesTickPlacesTheHandlesOnItsEndsAndBendsAtTheCanvasZoom) {
  struct Case {
    int type;
    float zoom;
    // Path point under each handle (first bend, second bend, origin,
    // target); -1: hidden.
    int on[4];
  };
  // Type 2 at zoom 0.5, for example, has path points 0, 1 and 2: the origin handle sits on 0, the
  // first bend on 1, the target on 2, and the second bend is hidden. Type 1 has only its two ends,
  // so both bends are hidden.
  const Case cases[] = {
      {0, 1.0f, {1, 2, 0, 3}}, {1, 1.0f, {-1, -1, 0, 1}}, {2, 0.5f, {1, -1, 0, 2}},
      {3, 2.0f, {1, 2, 0, 3}}, {0, 0.25f, {1, 2, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    RGUIVevoMapConnection* line = SelectedLine(c.type);
    canvas->SetZoom(c.zoom);
    // Read back instead of using the requested number, so the expected size follows the zoom the
    // canvas really holds.
    const float zoom = canvas->GetZoomValue();
    Paths::SetPathEditMode(line, true, false);
    // Switching on only requests the placing; the line's next Tick carries it out and clears the
    // request.
    EXPECT_TRUE(line->bPlaceHandles);
    line->Tick();
    EXPECT_FALSE(line->bPlaceHandles);
    // Handles scale with the canvas: at zoom 0.5 the side is half of the DPI-scaled 45, at zoom 2
    // twice that.
    const float h = DpiScaleX(45) * zoom;
    for (int i = 0; i < Handles::kHandleCount; ++i) {
      const RSprite* handle = Handles::GetHandle(i);
      EXPECT_EQ(handle->IsVisible(), c.on[i] >= 0) << i;
      // A hidden handle has no path point, and -1 must not be used as an index.
      if (c.on[i] < 0) continue;
      const RPointF q = line->pathPoints[c.on[i]];
      const RRectF r = handle->GetRect();
      EXPECT_NEAR((r.left + r.right) / 2, q.x, 0.01f) << i;
      EXPECT_NEAR((r.top + r.bottom) / 2, q.y, 0.01f) << i;
      EXPECT_NEAR(r.right - r.left, h, 0.01f) << i;
    }
    // A curve's guides run from each end to its bend control.
    const RSpritePathAdvance* guide = Handles::GetGuide(0);
    // Only type 0 has guide points; for the other types the guide stays empty.
    EXPECT_EQ(guide->GetPoints().empty(), c.type != 0);
    Paths::SetPathEditMode(line, false, false);
    editor->Clear();
  }
}

// The first Tick has already used up the request made by the switch-on, so the second placing can
// only come from the line noticing the new zoom. The first width is taken at zoom 1, which lets it
// be multiplied by the new zoom directly.
TEST_F(PathEditingTest, AZoomPlacesTheHandlesAgainAtTheNextTick) {
  RGUIVevoMapConnection* line = SelectedLine(1);
  canvas->SetZoom(1.0f);
  Paths::SetPathEditMode(line, true, false);
  line->Tick();
  const float before = Handles::GetHandle(Handles::kOrigin)->GetWidth();
  canvas->SetZoom(0.5f);
  const float zoom = canvas->GetZoomValue();
  // If the zoom had stayed at 1, the comparison below would pass without any new placing.
  ASSERT_NE(zoom, 1.0f);
  line->Tick();
  EXPECT_NEAR(Handles::GetHandle(Handles::kOrigin)->GetWidth(), before * zoom, 0.01f);
}

TEST_F(PathEditingTest, AMovedPathIsOfferedForResetWhenAsked) {
  struct Case {
    const char* name;
    bool offer;
    RPointF origin, target;
    std::vector<RPointF> mids;
    bool offered;
  };
  // A stored bend counts as moved by being there, even at (0, 0), whereas the origin and target
  // count by a non-zero offset. The last case has all three moved and still gets no bar, because
  // the caller did not ask for one.
  const Case cases[] = {
      {"moved origin", true, {5, 0}, {}, {}, true},
      {"moved target", true, {}, {0, -3}, {}, true},
      {"moved bend", true, {}, {}, {{0, 0}}, true},
      {"as laid out", true, {}, {}, {}, false},
      {"not asked", false, {5, 0}, {0, 3}, {{1, 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapConnection* line = SelectedLine(0);
    // Set before the switch, since that is when the line decides whether to make the offer.
    line->ptUserAdjustedOrigin = c.origin;
    line->ptUserAdjustedTarget = c.target;
    line->vecUserAdjustedMidPts.Assign(c.mids);
    const size_t before = OpenBars().size();
    Paths::SetPathEditMode(line, true, c.offer);
    const std::vector<RGUIActionBar*> bars = OpenBars();
    // The count is absolute, so each case relies on the previous one having closed its bar.
    ASSERT_EQ(bars.size(), c.offered ? 1u : 0u) << before;
    if (c.offered) {
      RGUIActionBar* bar = bars.back();
      EXPECT_EQ(std::u16string(bar->pMessage->GetText()), u"Click to reset the line.");
      ASSERT_NE(bar->pButtons[0], nullptr);
      EXPECT_EQ(std::u16string(bar->pButtons[0]->GetText()), u"Reset");
      // The command goes to the line itself, not to the editor, so the offer is tied to one line
      // and must close when that line leaves the mode.
      EXPECT_EQ(bar->pButtons[0]->iCommandId, 6077);
      EXPECT_EQ(bar->pButtons[0]->commandReceiver, line);
    }
    // Switching off closes the offer.
    Paths::SetPathEditMode(line, false, false);
    EXPECT_TRUE(OpenBars().empty());
    editor->Clear();
  }
}

TEST_F(PathEditingTest, ViewModeKeepsCanvasControlsFromBeingActivated) {
  RGUIVevoMapConnection* line = SelectedLine(1);
  // Edit mode comes first so that entering view mode is a real change.
  editor->EnterEditMode();
  editor->EnterViewMode();
  // The toolkit and the map code each have a query for view mode; both must give the same answer.
  EXPECT_TRUE(IsViewOnlyMode());
  EXPECT_TRUE(RVevoMapNodeAppearance::IsViewModeOn());
  // In view mode activation is refused with a false result and the line's flag stays untouched, so
  // callers can rely on the return value.
  EXPECT_FALSE(line->SetActivated(true, nullptr, false, true));
  EXPECT_FALSE(line->bActivated);
  editor->EnterEditMode();
  EXPECT_FALSE(IsViewOnlyMode());
  EXPECT_TRUE(line->SetActivated(true, nullptr, false, true));
  EXPECT_TRUE(line->bActivated);
}

// The bar leaves across its short side by its own thickness: 600 x 60 goes up to y = -60, 60 x 600
// goes left to x = -60. Target positions are compared because the slide itself takes several
// frames, and none are run here.
TEST_F(PathEditingTest, TheNavigationBarSlidesOutInViewModeAndBackInEditMode) {
  struct Case {
    float w, h;
    RPointF away;
  };
  // An editor with its screen.
  auto* shown = new RGUIVevoMapEditor(nullptr, true, true);
  root->AddChild(shown);
  ASSERT_NE(shown->pNavigationBar, nullptr);
  RGUIControl* bar = shown->pNavigationBar;
  for (const Case& c : {Case{600, 60, {0, -60}}, Case{60, 600, {-60, 0}}}) {
    bar->SetPosition(0, 0);
    bar->SetSize(c.w, c.h);
    // Each case starts from edit mode with the bar at the origin, so the size just set decides the
    // direction. The main-menu button is visible exactly while the bar is away.
    shown->EnterEditMode();
    shown->EnterViewMode();
    EXPECT_EQ(bar->GetTargetX(), c.away.x);
    EXPECT_EQ(bar->GetTargetY(), c.away.y);
    EXPECT_TRUE(shown->pMainMenuButton->bVisible);
    shown->EnterEditMode();
    EXPECT_EQ(bar->GetTargetX(), 0);
    EXPECT_EQ(bar->GetTargetY(), 0);
    EXPECT_FALSE(shown->pMainMenuButton->bVisible);
  }
}

TEST_F(PathEditingTest, TheStartOfAnEditIsTakenFromTheItemsEditBox) {
  struct Case {
    const char* name;
    bool singleLine;
    bool background;
    int alignment;
  };
  const Case cases[] = {
      {"multi-line with background", false, true, 1},
      {"multi-line without", false, false, 2},
      {"single-line", true, true, 0},
  };
  RGUIVevoMapNode* node = AddTop();
  RTextEditState& state = RTextEditState::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIEditTextMultiline* box = c.singleLine ? new RGUIEditTextSingleline(true)
                                              : new RGUIEditTextMultiline(true);
    box->SetText(u"Alpha beta");
    box->SetBackgroundColor({10, 20, 30, 255});
    box->bShowEditBackground = c.background;
    box->SetAlignment(c.alignment);
    auto* item = new RGUIVevoMapNodeChild(box, editor, true);
    node->AddChild(item);
    // Drops what the previous case captured, so a capture that did nothing could not pass on old
    // values.
    state.ForgetEditStart(state.GetEditStart().pBox);
    RVevoMapNodeAppearance::CaptureEditState(item);
    const RTextEditState::EditStart start = state.GetEditStart();
    EXPECT_EQ(start.pBox, box);
    EXPECT_EQ(start.sText, u"Alpha beta");
    // The background colour is captured even when the box does not show it, as in the second case,
    // so flag and colour have to be read as two separate facts.
    EXPECT_EQ(start.bShowingBackground, c.background);
    EXPECT_EQ(start.cBackgroundColor, RColorRGBA(10, 20, 30, 255));
    EXPECT_EQ(start.iAlignment, c.alignment);
    // An item of another kind leaves the taken state as it is.
    auto* other = new RGUIVevoMapNodeChild(new RGUICheckBox(true), editor, true);
    node->AddChild(other);
    // The record may therefore still name an earlier item's box after a capture; pBox tells whose
    // state it holds.
    RVevoMapNodeAppearance::CaptureEditState(other);
    EXPECT_EQ(state.GetEditStart().pBox, box);
    EXPECT_EQ(state.GetEditStart().sText, u"Alpha beta");
  }
}

}  // namespace
