#pragma once
// What the open and save jobs share: the live-editor check and the failed
// ending of a job state. Job threads; LiveMapEditor is asked under the
// application lock.
#include <string>

#include "foundation/RProcessInterface.h"

class RGUIVevoMapEditor;

// The editor only while it is still a live map editor.
RGUIVevoMapEditor* LiveMapEditor(RGUIVevoMapEditor* editor);
// Runs the test hook of the open jobs, when one is set.
enum class OpenJobStage;
void ReachOpenJobStage(OpenJobStage stage);
// Result text and the failed state.
void EndJobFailed(const std::u16string& message, RProcessInterface::Key job);
// RLang's translation with the empty group.
std::u16string TranslateJobText(const std::u16string& text);
