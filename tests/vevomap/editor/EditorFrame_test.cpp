// The editor's relayout and per-frame step: the timed auto-save and the
// saves and rebuilds an import asks for on the frame clock, the deferred
// relayout, the overlay controls' places on screen changes, and the canvas
// that ticks only the nodes and lines with something to do.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/RAppClock.h"
#include "foundation/RDevice.h"
#include "gui/core/RGUIButton.h"
#include "gui/content/RGUITreeView.h"
#include "gui/core/RGUISlideInDock.h"
#include "gui/core/RScreenScale.h"
#include "gui/widgets/RGUINavigationToolBar.h"
#include "gui/widgets/RGUIToolBar.h"
#include "tests/vevomap/document/MapTestSupport.h"
#include "text/RGUIEditTextMultiline.h"
#include "vevomap/editor/RVevoMapEditorFrame.h"
#include "vevomap/editor/RVevoMapLayout.h"
#include "vevomap/editor/RVevoMapNodeAppearance.h"
#include "vevomap/editor/RVevoMapNodeGeometry.h"

namespace {

constexpr int64_t kFrameMs = 16;

class EditorFrameTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    // The program's frames run on its main thread: only there does a
    // growing title tell its item its size.
    RDevice::SetMainThreadId(RDevice::GetCurrentThreadId());
    KeepStartedJobs();
    screen = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(screen);
    screen->SetSize(1200, 800);
  }
  void TearDown() override {
    KeptJobs().clear();
    RBackgroundTasks::SetStarter(nullptr);
    MapTest::TearDown();
    RDevice::SetMainThreadId(0);
  }

  // One frame of the program: the clock moves on, posts are delivered,
  // the editor takes its step.
  void Frame(RGUIVevoMapEditor* e, int64_t ms = kFrameMs) {
    AdvanceClock(ms);
    RInput::DispatchPending(&app);
    e->Tick();
  }
  // The editor's map gets a saved-looking document (a path, a node).
  void GiveDocument(RGUIVevoMapEditor* e) {
    e->AddTopLevelNode(new RGUIVevoMapNode(true), false);
    e->SetDocumentPath(u"/nonexistent/frame-test.nodl");
  }
  // The started copies and saves run to their end (the map was never
  // written: they end at once).
  void EndCopies(RGUIVevoMapEditor* e) {
    RunKeptJobs();
    e->bAutoSaving.exchange(0);
    e->SetSaving(false);
  }

  RGUIVevoMapEditor* screen = nullptr;
};

TEST_F(EditorFrameTest, ContinuousEditsAreCopiedOncePerMinuteOfFrameTimeAndOnlyWhenAllowed) {
  struct Row {
    const char* name;
    bool edits, bulkEdit, themeMenu;
    int copies;
  };
  // 200 s of frames every 500 ms from the first step: copies after 60.5,
  // 121 and 181.5 s.
  const Row rows[] = {
      {"edited", true, false, false, 3},
      {"multi-select editing", true, true, false, 0},
      {"theme menu open", true, false, true, 0},
      {"nothing changed", false, false, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* e = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(e);
    GiveDocument(e);
    e->ClearAutoSavePending();
    e->bBulkEditMode = row.bulkEdit;
    e->bThemeMenuShown = row.themeMenu;
    int copies = 0;
    std::vector<int64_t> copyTimes;
    const int64_t start = RAppClock::GetFrameTime() + 500;
    // The editor starts counting with the first frame.
    e->tLastAutoSave = start;
    for (int frame = 0; frame < 400; ++frame) {
      if (row.edits && frame > 0) e->SetModified(true);
      Frame(e, 500);
      if (e->IsAutoSaving()) {
        ++copies;
        copyTimes.push_back(RAppClock::GetFrameTime() - start);
        EndCopies(e);
      }
    }
    EXPECT_EQ(copies, row.copies);
    for (size_t i = 1; i < copyTimes.size(); ++i)
      EXPECT_GT(copyTimes[i] - copyTimes[i - 1], 60000);
    if (row.copies > 0) {
      EXPECT_GT(copyTimes[0], 60000);
    }
    e->DeleteLater();
  }
}

TEST_F(EditorFrameTest, AnImportIsRebuiltAfterOneSecondAndSavedAfterTwoButNotWhileLayoutWaits) {
  struct Row {
    const char* name;
    // A node animates this long (ms) from the import on; the relayout and
    // the save wait for it.
    int64_t animation;
    int64_t rebuiltAfter, savedAfter;
  };
  const Row rows[] = {
      {"settled map", 0, 1008, 2000},
      {"node still moving", 3000, 1008, 3000},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* e = new RGUIVevoMapEditor(nullptr, false, true);
    root->AddChild(e);
    GiveDocument(e);
    RGUIVevoMapNode* node = *e->GetTopLevelNodes().begin();
    for (int i = 0; i < 5; ++i) Frame(e);
    e->SetModified(true);
    e->tLastAutoSave = RAppClock::GetFrameTime();
    const int64_t imported = RAppClock::GetFrameTime();
    e->tRebuildDue = imported + 1000;
    e->tDelayedSaveDue = imported + 2000;
    if (row.animation > 0) {
      // Moving one unit a frame for the given time.
      const float distance = static_cast<float>(row.animation / kFrameMs);
      node->AnimateToPosition(node->iRelativeX + distance, node->iRelativeY, 1.0f);
    }
    int64_t rebuilt = -1;
    int64_t saved = -1;
    for (int frame = 0; frame < 400 && saved < 0; ++frame) {
      Frame(e);
      const int64_t since = RAppClock::GetFrameTime() - imported;
      if (rebuilt < 0 && e->tRebuildDue == 0) {
        rebuilt = since;
        EXPECT_TRUE(e->bRelayoutRequested || row.animation == 0);
      }
      if (e->IsSaving()) {
        saved = since;
        EXPECT_FALSE(e->bRelayoutRequested);
        EXPECT_EQ(e->tDelayedSaveDue, 0);
      }
    }
    EXPECT_EQ(rebuilt, row.rebuiltAfter);
    // The save follows the first frame past its time with nothing waiting.
    EXPECT_GE(saved, row.savedAfter);
    EXPECT_LE(saved, row.savedAfter + 3 * kFrameMs);
    EndCopies(e);
    e->DeleteLater();
  }
}

TEST_F(EditorFrameTest, ARelayoutAskedForDuringAnAnimationRunsOnTheFirstFrameAfterIt) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  for (int i = 0; i < 5; ++i) Frame(editor);
  sub->AnimateToPosition(sub->iRelativeX + 40, sub->iRelativeY + 20, 2.0f);
  editor->bRelayoutRequested = true;
  int frames = 0;
  bool ran = false;
  while (!ran && frames < 200) {
    bool moving = false;
    for (int i = 0; i < canvas->GetChildCount(); ++i) {
      const RGUIControl* c = canvas->GetChild(i);
      moving = moving ||
               (c->bVisible &&
                (c->bNeedsLayout || IsTargetSet(c->RawTargetX()) || IsTargetSet(c->RawTargetY()) ||
                 IsTargetSet(c->RawTargetWidth()) || IsTargetSet(c->RawTargetHeight())));
    }
    Frame(editor);
    ++frames;
    ran = !editor->bRelayoutRequested;
    // Never while the node is on its way, always on the first frame after.
    EXPECT_EQ(ran, !moving) << "frame " << frames;
  }
  EXPECT_TRUE(ran);
  EXPECT_GT(frames, 10);
}

TEST_F(EditorFrameTest, TurningASmallLandscapeScreenToPortraitMovesTheNavigationBarToTheTop) {
  struct Row {
    const char* name;
    bool editMode;
  };
  const Row rows[] = {{"edit mode slides in", true}, {"view mode stays out", false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* e = new RGUIVevoMapEditor(nullptr, true, true);
    root->AddChild(e);
    e->bEditMode = row.editMode;
    RGUINavigationToolBar* bar = e->pNavigationBar;
    ASSERT_NE(bar, nullptr);
    const float t = DpiScaleY(40);
    // A small landscape screen: the bar stands at the left.
    SetScreenRect({0, 0, 480, 640});
    e->SetSize(640, 480);
    e->Update();
    for (int i = 0; i < 300; ++i) Frame(e);
    EXPECT_FLOAT_EQ(bar->iWidth, t);
    EXPECT_FLOAT_EQ(bar->iHeight, 480);

    // Turned to portrait: it goes to the top, above the screen first.
    SetScreenRect({0, 0, 640, 480});
    e->SetSize(480, 640);
    e->Update();
    EXPECT_FLOAT_EQ(bar->iWidth, 480);
    EXPECT_FLOAT_EQ(bar->iHeight, t);
    EXPECT_FLOAT_EQ(bar->iRelativeY, -t);
    for (int i = 0; i < 300; ++i) Frame(e);
    EXPECT_FLOAT_EQ(bar->iRelativeX, 0);
    EXPECT_FLOAT_EQ(bar->iRelativeY, row.editMode ? 0 : -t);

    // And back: from the left edge, outside the screen first.
    SetScreenRect({0, 0, 480, 640});
    e->SetSize(640, 480);
    e->Update();
    EXPECT_FLOAT_EQ(bar->iRelativeX, -t);
    for (int i = 0; i < 300; ++i) Frame(e);
    EXPECT_FLOAT_EQ(bar->iRelativeX, row.editMode ? 0 : -t);
    EXPECT_FLOAT_EQ(bar->iHeight, 480);
    e->DeleteLater();
  }
  SetScreenRect({0, 0, 600, 800});
}

// An open outline docks beside the map on a landscape screen and below it
// on a portrait one: turning the screen moves it to the other edge.
TEST_F(EditorFrameTest, TurningTheScreenDocksTheOpenOutlineAtTheOtherEdge) {
  auto* e = new RGUIVevoMapEditor(nullptr, true, true);
  root->AddChild(e);
  GiveDocument(e);
  e->bEditMode = true;
  SetScreenRect({0, 0, 800, 1200});
  GetSavedScreenRect(true);
  e->SetSize(1200, 800);
  e->Update();
  e->ShowOutline();
  RGUITreeView* outline = e->GetOutline();
  ASSERT_NE(outline, nullptr);
  ASSERT_TRUE(outline->IsOpen());
  for (int i = 0; i < 30; ++i) Frame(e);
  EXPECT_EQ(GetSlideInSide(outline), kSlideInRight);

  struct Turn {
    const char* name;
    float w, h;
    int side;
  };
  for (const Turn& turn : {Turn{"portrait", 800, 1200, kSlideInBottom},
                           Turn{"landscape again", 1200, 800, kSlideInRight}}) {
    SCOPED_TRACE(turn.name);
    SetScreenRect({0, 0, turn.h, turn.w});
    GetSavedScreenRect(true);
    e->SetSize(turn.w, turn.h);
    e->Update();
    for (int i = 0; i < 30; ++i) Frame(e);
    EXPECT_TRUE(outline->IsOpen());
    EXPECT_EQ(GetSlideInSide(outline), turn.side);
    if (turn.side == kSlideInBottom) {
      EXPECT_FLOAT_EQ(outline->iWidth, turn.w);
    } else {
      EXPECT_FLOAT_EQ(outline->iHeight, turn.h);
    }
  }
  outline->Close();
  e->DeleteLater();
  SetScreenRect({0, 0, 600, 800});
  GetSavedScreenRect(true);
}

TEST_F(EditorFrameTest, ContentButtonsAreAtMostSixtyUnitsAndSitOnTheirItems) {
  struct Row {
    float itemHeight;
    float side;
  };
  const Row rows[] = {{200, 60}, {60, 60}, {30, 30}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.itemHeight);
    RGUIVevoMapNode* node = AddTop();
    std::vector<RGUIVevoMapNodeChild*> items;
    for (int i = 0; i < 2; ++i) {
      auto* item = new RGUIVevoMapNodeChild(new RGUIEditTextMultiline(true), editor, true);
      node->AddChild(item);
      items.push_back(item);
    }
    RVevoMapNodeAppearance::AddContentButtons(node);
    ASSERT_NE(node->rare->contentButtons, nullptr);
    for (RGUIVevoMapNodeChild* item : items) {
      item->SetSize(150, row.itemHeight);
      item->SetPosition(10, item == items[0] ? 5 : 300);
    }
    RVevoMapEditorFrame::PlaceContentButtons(node);
    int placed = 0;
    for (const auto& [control, item] : *node->rare->contentButtons) {
      auto* button = static_cast<RGUIButton*>(control);
      EXPECT_FLOAT_EQ(button->iWidth, row.side);
      EXPECT_FLOAT_EQ(button->iHeight, row.side);
      const float cx = button->iRelativeX + row.side / 2;
      const float cy = button->iRelativeY + row.side / 2;
      if (button->iCommandId == 7026) {
        EXPECT_FLOAT_EQ(cx, item->iRelativeX + 75);
        EXPECT_FLOAT_EQ(cy, item->iRelativeY + row.itemHeight / 2);
      } else {
        EXPECT_FLOAT_EQ(cx, item->iRelativeX + 150);
        EXPECT_FLOAT_EQ(cy, item->iRelativeY);
      }
      ++placed;
    }
    EXPECT_EQ(placed, 4);
  }
}

TEST_F(EditorFrameTest, TheMultiSelectBarShowsCentredAtTheTopOnlyInMultiSelectEditing) {
  RGUIToolBar* bar = screen->pMultiSelectToolBar;
  ASSERT_NE(bar, nullptr);
  for (int i = 0; i < 3; ++i) {
    auto* item = new RGUIButton(9000 + i, screen, nullptr, true);
    item->SetText(u"Item");
    bar->AddChild(item);
  }
  screen->Update();
  for (const bool multi : {true, false, true}) {
    SCOPED_TRACE(multi);
    screen->bBulkEditMode = multi;
    RVevoMapEditorFrame::PlaceMultiSelectToolBar(screen);
    for (int i = 0; i < 300; ++i) Frame(screen);
    EXPECT_EQ(bar->bVisible, multi);
    EXPECT_FLOAT_EQ(bar->GetTargetRect().bottom - bar->GetTargetRect().top, DpiScaleY(50));
    const RRectF target = bar->GetTargetRect();
    if (multi) {
      // Heading for its items' width, centred on the canvas.
      EXPECT_FLOAT_EQ(target.right - target.left,
                      bar->MeasureItemsWidth(screen->GetCanvas()->iWidth, DpiScaleY(60)));
      EXPECT_GT(target.right - target.left, 0);
      EXPECT_NEAR((target.left + target.right) / 2, screen->GetCanvas()->iWidth / 2, 0.5f);
    } else {
      // Hidden, it heads for no width.
      EXPECT_FLOAT_EQ(target.right - target.left, 0);
    }
    EXPECT_FLOAT_EQ(bar->iRelativeY, DpiScaleY(7));
  }
}

TEST_F(EditorFrameTest, TheSpareButtonWaitsJustOutsideTheSavedScreen) {
  struct Row {
    RRectF screenRect;
    float x, y;
  };
  // Saved 800 x 600: right of it in landscape, below it in portrait.
  const Row rows[] = {{{0, 0, 600, 800}, 800, 275}, {{0, 0, 800, 600}, 375, 600}};
  SetSavedScreenRect({0, 0, 600, 800});
  for (const Row& row : rows) {
    SetScreenRect(row.screenRect);
    screen->Update();
    RGUIButton* spare = screen->spareButton.get();
    ASSERT_NE(spare, nullptr);
    EXPECT_FLOAT_EQ(spare->iWidth, 50);
    EXPECT_FLOAT_EQ(spare->iHeight, 50);
    EXPECT_FLOAT_EQ(spare->iRelativeX, row.x);
    EXPECT_FLOAT_EQ(spare->iRelativeY, row.y);
  }
  SetScreenRect({0, 0, 600, 800});
}

TEST_F(EditorFrameTest, TheOverlayButtonsTakeTheirSizesAndTheMenuButtonOnlyOutsideEditMode) {
  for (const bool edit : {false, true}) {
    screen->bEditMode = edit;
    screen->Update();
    RGUIButton* menu = screen->pMainMenuButton;
    EXPECT_EQ(menu->bVisible, !edit);
    EXPECT_FLOAT_EQ(menu->iRelativeX, 1200 - DpiScaleY(60) - DpiScaleY(10));
    EXPECT_FLOAT_EQ(menu->iWidth, DpiScaleX(60));
    const float lineSizes[5] = {60, 40, 46, 46, 46};
    for (int i = 0; i < 5; ++i)
      EXPECT_FLOAT_EQ(screen->pConnectionButtons[i]->iHeight, DpiScaleY(lineSizes[i])) << i;
    EXPECT_FLOAT_EQ(screen->pNodeEditButton->iWidth, DpiScaleX(46));
    EXPECT_FLOAT_EQ(screen->GetCanvas()->iWidth, 1200);
    EXPECT_FLOAT_EQ(screen->GetCanvas()->iHeight, 800);
  }
}

// ---- The canvas ticks on request ----

// The state of every node and line that a frame can change.
std::string Snapshot(RGUIPanel* canvas) {
  std::string s;
  char line[256];
  for (int i = 0; i < canvas->GetChildCount(); ++i) {
    const RGUIControl* c = canvas->GetChild(i);
    std::snprintf(line, sizeof line, "%d:%d %.3f %.3f %.3f %.3f %.3f %.3f %d%d%d", i,
                  c->ctControlType, c->iRelativeX, c->iRelativeY, c->iWidth, c->iHeight,
                  c->RawTargetX(), c->RawTargetY(), c->bVisible, c->bNeedsLayout && c->bVisible,
                  c->bPressed);
    s += line;
    if (c->ctControlType == RGUIVevoMapNode::kType) {
      auto* n = static_cast<const RGUIVevoMapNode*>(c);
      std::snprintf(line, sizeof line, " %d%d%d", n->bContentLayoutPending, n->bGroupDirty,
                    n->bLastBeingDragged);
      s += line;
    }
    s += "\n";
  }
  return s;
}

// Two maps built alike: one canvas ticks only what asked, the other every
// child every frame. Random edits, moves, drags, collapses and relayouts
// go to both; every frame they must look the same.
TEST_F(EditorFrameTest, ACanvasTickingOnRequestEndsLikeOneTickingEveryChild) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    RGUIVevoMapEditor* maps[2];
    std::vector<RGUIVevoMapNode*> nodes[2];
    for (int m = 0; m < 2; ++m) {
      maps[m] = new RGUIVevoMapEditor(nullptr, false, true);
      root->AddChild(maps[m]);
      maps[m]->GetCanvas()->SetTicksOnRequest(m == 0);
      std::mt19937 random(seed);
      nodes[m].push_back(maps[m]->AddTopLevelNode(new RGUIVevoMapNode(true), false));
      while (nodes[m].size() < 60) {
        RGUIVevoMapNode* parent = nodes[m][random() % nodes[m].size()];
        nodes[m].push_back(maps[m]->AddNode(parent, new RGUIVevoMapNode(true), true, false, -1));
        if (random() % 4 == 0) nodes[m].back()->SetTitleText(u"Node title", nullptr);
      }
    }
    std::mt19937 ops(seed * 7919u);
    for (int frame = 0; frame < 400; ++frame) {
      const uint32_t op = ops() % 12;
      const size_t pick = ops() % nodes[0].size();
      const float dx = static_cast<float>(ops() % 200) - 100.0f;
      const float dy = static_cast<float>(ops() % 200) - 100.0f;
      for (int m = 0; m < 2; ++m) {
        RGUIVevoMapNode* node = nodes[m][pick];
        switch (frame < 300 ? op : 11) {
          case 0:
            node->AnimateToPosition(node->iRelativeX + dx, node->iRelativeY + dy);
            break;
          case 1:
            RVevoMapNodeGeometry::SetUserPosition(node, node->iRelativeX + dx,
                                                  node->iRelativeY + dy, false, true);
            break;
          case 2:
            RVevoMapLayout::MarkSubtreeDragged(node, true);
            break;
          case 3:
            RVevoMapLayout::ClearSubtreeDragged(node, true);
            break;
          case 4:
            if (node->GetSubNodeCount() > 0) RVevoMapLayout::Collapse(node);
            break;
          case 5:
            RVevoMapLayout::Expand(node, true);
            break;
          case 6:
            maps[m]->bRelayoutRequested = true;
            break;
          case 7: {
            const auto letter = static_cast<char16_t>(u'a' + pick % 26);
            node->SetTitleText(u"Longer title " + std::u16string(1, letter), nullptr);
            break;
          }
          case 8:
            node->Invalidate();
            break;
          case 9:
            node->AnimateToSize(node->iWidth + std::fabs(dx), node->iHeight + std::fabs(dy));
            break;
          default:
            break;
        }
      }
      for (int m = 0; m < 2; ++m) {
        RAppClock::SetFrameTime(RAppClock::GetFrameTime() + (m == 0 ? kFrameMs : 0));
        maps[m]->Tick();
      }
      ASSERT_EQ(Snapshot(maps[0]->GetCanvas()), Snapshot(maps[1]->GetCanvas()))
          << "frame " << frame;
    }
    // Settled: the canvas ticking on request has nothing left to visit.
    EXPECT_TRUE(maps[0]->GetCanvas()->GetTickRequests().empty());
    maps[0]->DeleteLater();
    maps[1]->DeleteLater();
  }
}

}  // namespace
