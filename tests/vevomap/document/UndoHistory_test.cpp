// The undo history: its bounds, the redo tail, groups, the last change
// code, recording off and Clear, with records that count their deletions
// and objects that count their releases; then the map editor's history
// with real nodes (Clear, a text box being edited, the editor's end).
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MapTestSupport.h"
#include "foundation/RUndoRedoData.h"
#include "foundation/RXMLTag.h"
#include "gui/core/RGUIRegistry.h"
#include "vevomap/document/RUndoRecordDisposer.h"
#include "vevomap/document/RUndoRedoHistory.h"

namespace {

// Deletions per record id, over the whole test.
std::map<int, int>& Deletions() {
  static std::map<int, int> deletions;
  return deletions;
}

class CountedRecord : public RUndoRedoData {
 public:
  explicit CountedRecord(int id) : iId(id) {}
  ~CountedRecord() override { ++Deletions()[iId]; }
  int iId;
};

class CountedObject : public RUndoRedoObject {
 public:
  void OnHistoryRelease() override { ++iReleases; }
  int iReleases = 0;
};

// A history whose three operations write what they were asked into a log:
// "R<code>:<record>", "D<code>:<record>", "U<code>:<record>" (a change
// undone with its undo record), "A<code>:<record>" (a change done again).
class LoggingHistory : public RUndoRedoHistory {
 public:
  LoggingHistory() { Enable(); }
  void RecreateObject(RUndoRedoObject*, int code, int, RUndoRedoData* data) override {
    Log("R", code, data);
  }
  void DeleteObject(RUndoRedoObject*, int code, RUndoRedoData* data) override {
    Log("D", code, data);
  }
  void ApplyChange(RUndoRedoObject*, int code, bool isUndo, RUndoRedoData* undoData,
                   RUndoRedoData* redoData) override {
    Log(isUndo ? "U" : "A", code, isUndo ? undoData : redoData);
  }
  std::vector<std::string> log;

 private:
  void Log(const char* what, int code, RUndoRedoData* data) {
    auto* record = dynamic_cast<CountedRecord*>(data);
    log.push_back(what + std::to_string(code) + ":" + (record ? std::to_string(record->iId) : "-"));
  }
};

// Records get ids from one counter, undo record first, so each case can
// name what it expects deleted.
class Steps {
 public:
  explicit Steps(LoggingHistory& history) : h(history) {}
  CountedRecord* Record() { return new CountedRecord(++next); }
  int Last() const { return next; }
  void Created(int object, int code, bool records, bool grouped = false) {
    CountedRecord* undo = records ? Record() : nullptr;
    CountedRecord* redo = records ? Record() : nullptr;
    h.AddCreated(&objects[object], object, code, redo, undo, grouped);
  }
  void Changed(int object, int code, bool grouped = false) {
    CountedRecord* undo = Record();
    CountedRecord* redo = Record();
    h.AddChanged(&objects[object], code, undo, redo, grouped);
  }
  void Deleted(int object, int code, bool records, bool grouped = false) {
    CountedRecord* undo = records ? Record() : nullptr;
    CountedRecord* redo = records ? Record() : nullptr;
    h.AddDeleted(&objects[object], object, code, undo, redo, grouped);
  }
  CountedObject objects[120];
  LoggingHistory& h;

 private:
  int next = 0;
};

struct HistoryCase {
  const char* name;
  // Builds and drives the history; returns what it wants checked.
  std::function<void(Steps&)> run;
  int count;
  int index;
  int lastCode;
  // Objects (by position in Steps::objects) released once; the others never.
  std::vector<int> released;
  // Record ids deleted before Clear; the others are alive until Clear.
  std::vector<int> deletedBeforeClear;
  std::vector<std::string> log;
};

class UndoHistoryTest : public ::testing::TestWithParam<HistoryCase> {};

TEST_P(UndoHistoryTest, KeepsItsBoundsAndOwnsEveryRecordOnce) {
  const HistoryCase& c = GetParam();
  Deletions().clear();
  LoggingHistory history;
  auto steps = std::make_unique<Steps>(history);
  c.run(*steps);
  EXPECT_EQ(history.GetCount(), c.count);
  EXPECT_EQ(history.GetCurrentIndex(), c.index);
  EXPECT_EQ(history.LastChangeCode(), c.lastCode);
  EXPECT_EQ(history.log, c.log);
  for (int i = 0; i < 120; ++i) {
    const bool expected = std::find(c.released.begin(), c.released.end(), i) != c.released.end();
    EXPECT_EQ(steps->objects[i].iReleases, expected ? 1 : 0) << "object " << i;
  }
  for (int id = 1; id <= steps->Last(); ++id) {
    const bool expected = std::find(c.deletedBeforeClear.begin(), c.deletedBeforeClear.end(),
                                    id) != c.deletedBeforeClear.end();
    EXPECT_EQ(Deletions()[id], expected ? 1 : 0) << "record " << id;
  }
  history.Clear();
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_EQ(history.GetCurrentIndex(), 0);
  EXPECT_EQ(history.LastChangeCode(), -1);
  for (int id = 1; id <= steps->Last(); ++id) EXPECT_EQ(Deletions()[id], 1) << "record " << id;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> ids;
  for (int i = from; i <= to; ++i) ids.push_back(i);
  return ids;
}

const HistoryCase kHistoryCases[] = {
    {"Nothing", [](Steps&) {}, 0, 0, -1, {}, {}, {}},
    {"HundredAndOneDeletions",
     [](Steps& s) {
       for (int i = 0; i < 101; ++i) s.Deleted(i, 7035, true);
     },
     100, 100, 7035, {0}, {1, 2}, {}},
    {"HundredAndOneCreationsReleaseNothing",
     [](Steps& s) {
       for (int i = 0; i < 101; ++i) s.Created(i, 7034, true);
     },
     100, 100, 7034, {}, {1, 2}, {}},
    // A step of 110 grouped deletions stays whole however far it passes the
    // limit; it goes whole once a hundred newer steps push it out.
    {"AGroupBiggerThanTheLimitIsKeptAndUndoneWhole",
     [](Steps& s) {
       s.Changed(0, 7037);  // 1, 2: pushed out by the group
       for (int i = 1; i <= 110; ++i) s.Deleted(i, 7035, true, i > 1);
       EXPECT_EQ(s.h.GetCount(), 111);
       EXPECT_TRUE(s.h.Undo());
       EXPECT_EQ(s.h.GetCurrentIndex(), 1);
       EXPECT_EQ(s.h.log.size(), 110u);
       EXPECT_TRUE(s.h.Redo());
       EXPECT_EQ(s.h.GetCurrentIndex(), 111);
       s.h.log.clear();
       for (int i = 0; i < 99; ++i) s.Changed(111, 7049);
       EXPECT_EQ(s.h.GetCount(), 209);
       EXPECT_EQ(Deletions()[3], 0);
       s.Changed(111, 7049);
     },
     100, 100, 7049, Range(1, 110), Range(1, 222), {}},
    {"ThreeStepsUndoTwiceThenANewStep",
     [](Steps& s) {
       s.Created(0, 7034, true);  // 1, 2
       s.Created(1, 7034, true);  // 3, 4
       s.Changed(2, 7037);        // 5, 6
       EXPECT_TRUE(s.h.Undo());
       EXPECT_TRUE(s.h.Undo());
       s.Deleted(3, 7035, true);  // 7, 8
     },
     2, 2, 7035, {1}, {3, 4, 5, 6}, {"U7037:5", "D7034:3"}},
    {"AGroupGoesInOneCallEachWay",
     [](Steps& s) {
       s.Changed(0, 7037);        // 1, 2
       s.Changed(0, 7038, true);  // 3, 4
       s.Changed(0, 7042, true);  // 5, 6
       EXPECT_TRUE(s.h.Undo());
       EXPECT_EQ(s.h.GetCurrentIndex(), 0);
       EXPECT_FALSE(s.h.Undo());
       EXPECT_TRUE(s.h.Redo());
       EXPECT_FALSE(s.h.Redo());
     },
     3, 3, 7042, {}, {},
     {"U7042:5", "U7038:3", "U7037:1", "A7037:2", "A7038:4", "A7042:6"}},
    {"OnlyTheGroupIsTakenNotTheStepBeforeIt",
     [](Steps& s) {
       s.Changed(0, 7049);        // 1, 2
       s.Created(1, 7034, true);  // 3, 4
       s.Changed(1, 7025, true);  // 5, 6
       EXPECT_TRUE(s.h.Undo());
       EXPECT_TRUE(s.h.Redo());
       EXPECT_TRUE(s.h.Undo());
     },
     3, 1, 7049, {}, {}, {"U7025:5", "D7034:3", "R7034:4", "A7025:6", "U7025:5", "D7034:3"}},
    {"TheLastChangeCodeAfterAnUndoIsTheOneBelow",
     [](Steps& s) {
       s.Changed(0, 7048);
       EXPECT_EQ(s.h.LastChangeCode(), 7048);
       s.Created(1, 7034, false);
       EXPECT_EQ(s.h.LastChangeCode(), 7034);
       EXPECT_TRUE(s.h.Undo());
     },
     2, 1, 7048, {}, {}, {"D7034:-"}},
    {"UndoingTheOnlyStepLeavesNoCode",
     [](Steps& s) {
       s.Changed(0, 7049);
       EXPECT_TRUE(s.h.Undo());
     },
     1, 0, -1, {}, {}, {"U7049:1"}},
    {"RecordingOffDeletesBothRecordsAndTouchesNothing",
     [](Steps& s) {
       s.Changed(0, 7037);  // 1, 2
       s.h.Disable();
       s.Changed(0, 7038);        // 3, 4
       s.Created(1, 7034, true);  // 5, 6
       s.Deleted(2, 7035, true);  // 7, 8
       s.h.Enable();
     },
     1, 1, 7037, {}, Range(3, 8), {}},
    {"OneRecordOnBothSidesIsDeletedOnce",
     [](Steps& s) {
       CountedRecord* both = s.Record();
       s.h.AddChanged(&s.objects[0], 7049, both, both, false);
     },
     1, 1, 7049, {}, {}, {}},
    {"ClearReleasesDeletionsInEffectAndUndoneCreations",
     [](Steps& s) {
       s.Deleted(0, 7035, true);  // 1, 2: in effect
       s.Created(1, 7034, true);  // 3, 4: in effect
       s.Deleted(2, 7035, true);  // 5, 6: undone
       s.Created(3, 7034, true);  // 7, 8: undone
       EXPECT_TRUE(s.h.Undo());
       EXPECT_TRUE(s.h.Undo());
       s.h.Clear();
     },
     0, 0, -1, {0, 3}, Range(1, 8), {"D7034:7", "R7035:5"}},
    {"TheLastCreationIsDroppedWithItsRecordsAndNothingIsRedone",
     [](Steps& s) {
       s.Changed(0, 7037);        // 1, 2
       s.Created(1, 7005, true);  // 3, 4
       EXPECT_TRUE(s.h.DropLastCreation(&s.objects[1]));
       EXPECT_FALSE(s.h.Redo());
     },
     1, 1, 7037, {}, {3, 4}, {}},
    {"OnlyTheLastStepInEffectIsDroppedAndOnlyForItsObject",
     [](Steps& s) {
       s.Created(0, 7005, true);  // 1, 2
       s.Changed(1, 7037);        // 3, 4
       EXPECT_FALSE(s.h.DropLastCreation(&s.objects[0]));
       EXPECT_FALSE(s.h.DropLastCreation(&s.objects[1]));
       s.Created(2, 7007, true);  // 5, 6
       EXPECT_TRUE(s.h.Undo());
       EXPECT_FALSE(s.h.DropLastCreation(&s.objects[2]));
       EXPECT_FALSE(s.h.DropLastCreation(nullptr));
     },
     3, 2, 7037, {}, {}, {"D7007:5"}},
};

INSTANTIATE_TEST_SUITE_P(Table, UndoHistoryTest, ::testing::ValuesIn(kHistoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Records freed off the edit's thread ----

// A tag record that notes which thread deleted it.
class ThreadNotingTag : public RXMLTag {
 public:
  ThreadNotingTag(std::vector<std::thread::id>& deleters, std::mutex& mutex, int children)
      : RXMLTag(u"Record"), m_deleters(deleters), m_mutex(mutex) {
    for (int i = 0; i < children; ++i) AddNewChild(u"Entry")->SetAttributeInt(u"n", i);
  }
  ~ThreadNotingTag() override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deleters.push_back(std::this_thread::get_id());
  }

 private:
  std::vector<std::thread::id>& m_deleters;
  std::mutex& m_mutex;
};

// A redo tail replaced by a new step, a trimmed front and a cleared history
// free their tag trees on the disposer's thread, each once, and all of them
// by the flush; a tag without children and any other record go at once, on
// the thread that dropped them.
TEST(UndoRecordDisposerTest, DroppedTagTreesAreFreedElsewhereEachOnce) {
  std::vector<std::thread::id> deleters;
  std::mutex mutex;
  auto deletedCount = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return deleters.size();
  };
  auto tree = [&] { return new ThreadNotingTag(deleters, mutex, 200); };
  LoggingHistory history;
  CountedObject object;
  history.AddChanged(&object, 7052, tree(), tree(), false);
  ASSERT_TRUE(history.Undo());
  // The step undone is dropped by the next one.
  history.AddChanged(&object, 7052, tree(), new ThreadNotingTag(deleters, mutex, 0), false);
  ASSERT_TRUE(history.Undo());
  // A record without children and a record of another kind: gone at once.
  const int before = Deletions()[900];
  history.AddChanged(&object, 7052, new ThreadNotingTag(deleters, mutex, 0), new CountedRecord(900),
                     false);
  EXPECT_EQ(Deletions()[900], before);
  ASSERT_TRUE(history.Undo());
  history.AddChanged(&object, 7052, tree(), tree(), false);
  EXPECT_EQ(Deletions()[900], before + 1);
  history.Clear();
  RUndoRecordDisposer::Flush();
  ASSERT_EQ(deletedCount(), 7u);
  const std::thread::id here = std::this_thread::get_id();
  // The first step's two trees and the second step's tree went to the
  // disposer, as did the cleared fourth step's two; the childless tags of
  // the second and third steps were freed here.
  int elsewhere = 0;
  for (const std::thread::id id : deleters) elsewhere += id != here;
  EXPECT_EQ(elsewhere, 5);
  // Nothing is queued once flushed: another flush returns at once.
  RUndoRecordDisposer::Flush();
  EXPECT_EQ(deletedCount(), 7u);
}

// ---- The map editor's history with real nodes ----

using EditorHistoryTest = MapTest;

TEST_F(EditorHistoryTest, ClearReleasesADeletedNodeButKeepsOneWhoseDeletionWasUndone) {
  for (const bool undone : {false, true}) {
    SCOPED_TRACE(undone);
    RGUIVevoMapNode* top = AddTop();
    RGUIVevoMapNode* doomed = AddSub(top);
    RGUIVevoMapNode* below = AddSub(doomed);
    editor->Enable();
    const int index = doomed->GetIndexInParent();
    editor->DeleteNodeSubtree(doomed, true);
    editor->AddDeleted(doomed, index, 7035, nullptr, nullptr, false);
    if (undone) {
      ASSERT_TRUE(editor->Undo());
    }
    editor->Clear();
    DeleteQueuedControls();
    EXPECT_EQ(IsControlLive(doomed), undone);
    EXPECT_EQ(IsControlLive(below), undone);
    EXPECT_EQ(CheckTree(), "");
    EXPECT_EQ(editor->uNodeCount, undone ? 3u : 1u);
    editor->RemoveAllNodes();
  }
}

TEST_F(EditorHistoryTest, UndoWhileATitleIsBeingEditedIsTheTextBoxsAndChangesNothing) {
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* sub = AddSub(top);
  sub->SetTitleText(u"Title", nullptr);
  editor->Enable();
  editor->AddCreated(sub, 0, 7034, nullptr, nullptr, false);
  ActivateControl(sub->GetNodeTitleControl());
  ASSERT_EQ(GetActivatedControl(), sub->GetNodeTitleControl());
  EXPECT_FALSE(editor->Undo());
  EXPECT_EQ(editor->GetCurrentIndex(), 1);
  EXPECT_TRUE(canvas->HasChild(sub));
  EXPECT_EQ(SubNodes(top), std::vector<RGUIVevoMapNode*>{sub});
  // Once the box leaves editing the key is the history's again.
  sub->GetNodeTitleControl()->SetActivated(false, nullptr, true, true);
  EXPECT_TRUE(editor->Undo());
  EXPECT_FALSE(canvas->HasChild(sub));
  EXPECT_EQ(CheckTree(), "");
}

TEST_F(EditorHistoryTest, AnEditorThatEndsDeletesItsRecordsAndReleasesDetachedNodes) {
  Deletions().clear();
  RGUIVevoMapNode* top = AddTop();
  RGUIVevoMapNode* doomed = AddSub(top);
  editor->Enable();
  editor->DeleteNodeSubtree(doomed, true);
  editor->AddDeleted(doomed, 0, 7035, new CountedRecord(1), new CountedRecord(2), false);
  editor->AddChanged(top, 7037, new CountedRecord(3), new CountedRecord(4), false);
  editor->DeleteLater();
  editor = nullptr;
  for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
  EXPECT_FALSE(IsControlLive(doomed));
  for (int id = 1; id <= 4; ++id) EXPECT_EQ(Deletions()[id], 1) << "record " << id;
}

}  // namespace
