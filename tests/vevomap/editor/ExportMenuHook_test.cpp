// The export menu as the editor reaches it: the stand-in records, installed
// calls take over, and uninstalling returns to the stand-in.
#include "CommandTestSupport.h"

namespace {

// Counts calls to the installed open function. It lives at namespace scope so that the lambda
// below can reach it without a capture.
int installedOpens = 0;

using ExportMenuHookTest = EditorCommandTest;

TEST_F(ExportMenuHookTest, TheStandInRecordsUntilAMenuIsInstalled) {
  // This single call is what the expected resets count of 1 stands for.
  RExportMenuHook::Reset();
  RExportMenuHook::AddItem({RExportMenuHook::kPng, true, true, true, false, nullptr});
  RExportMenuHook::AddItem({RExportMenuHook::kPdfAdvanced, true, false, true, true, canvas});
  RExportMenuHook::Open(editor, canvas, u"/maps/a.nodl", 1, true);
  const auto& r = RExportMenuHook::GetRecorded();
  EXPECT_EQ(r.resets, 1);
  ASSERT_EQ(r.items.size(), 2u);
  EXPECT_EQ(r.items[0].kind, RExportMenuHook::kPng);
  EXPECT_TRUE(r.items[0].offerClearBackground);
  EXPECT_EQ(r.items[1].source, canvas);
  EXPECT_EQ(r.opens, 1);
  EXPECT_EQ(r.receiver, editor);
  EXPECT_EQ(r.fileName, u"/maps/a.nodl");
  EXPECT_EQ(r.option, 1);
  EXPECT_TRUE(r.openedForExport);

  RExportMenuHook::Calls calls;
  // Only open is filled in, which is enough because Open is the one call made while the menu is
  // installed.
  calls.open = [](RInput*, RGUIControl*, const std::u16string&, int, bool) { ++installedOpens; };
  RExportMenuHook::Install(calls);
  RExportMenuHook::Open(editor, canvas, u"/maps/b.nodl", 0, false);
  EXPECT_EQ(installedOpens, 1);
  EXPECT_EQ(RExportMenuHook::GetRecorded().opens, 1);
  RExportMenuHook::Uninstall();
  RExportMenuHook::Open(editor, canvas, u"/maps/c.nodl", 0, false);
  // The record survives installing and uninstalling, so the count goes from 1 to 2 and skips the
  // open of b.nodl.
  EXPECT_EQ(RExportMenuHook::GetRecorded().opens, 2);
  EXPECT_EQ(RExportMenuHook::GetRecorded().fileName, u"/maps/c.nodl");
}

}  // namespace
