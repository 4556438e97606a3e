// A sheet for content controls: the content folder installed, the icon and
// control animations loaded, and (when asked) background jobs held until
// RunJobs runs them on the test's thread, which owns the GL context, as the
// frame would take a job's upload. Jobs left at the end of a test run then.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RBackgroundTask.h"
#include "gui/content/RGuiContentSetup.h"
#include "render/RAnimation.h"
#include "support/SheetHarness.h"

class ContentSheetHarness : public SheetHarness {
 protected:
  // The check box and radio button looks only where rows show them.
  explicit ContentSheetHarness(bool holdJobs, bool withControls = true)
      : bHoldJobs(holdJobs), bWithControls(withControls) {}

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    if (bWithControls) {
      ASSERT_TRUE(RAnimation::LoadAnimations(
          {u"Icons/Colored", u"GUI/CheckBoxes/Default", u"GUI/RadioButtons/Default"}));
    } else {
      ASSERT_TRUE(RAnimation::LoadAnimations({u"Icons/Colored"}));
    }
    if (bHoldJobs) {
      RBackgroundTasks::SetStarter([](RProcessRequest& job) {
        Jobs().push_back(std::move(job));
        return true;
      });
    }
  }
  void TearDown() override {
    if (bHoldJobs) {
      RunJobs();
      RBackgroundTasks::SetStarter(nullptr);
    }
    SheetHarness::TearDown();
  }

  static std::vector<RProcessRequest>& Jobs() {
    static std::vector<RProcessRequest> jobs;
    return jobs;
  }
  static void RunJobs() {
    std::vector<RProcessRequest> jobs;
    jobs.swap(Jobs());
    for (RProcessRequest& job : jobs) job.procedure(nullptr, job.argument);
  }

 private:
  bool bHoldJobs;
  bool bWithControls;
};
