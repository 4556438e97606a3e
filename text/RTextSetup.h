#pragma once
// The text-editing folder's one start-up call: registers the editor (42),
// the single-line edit box (13), the content (71), the caret control (43)
// and the selection handle (14) with the control factory, each with its
// copy routine, and fills the
// toolkit's registration points for the shared editing controls. Main
// thread, once at start-up (a second call registers the same again).
void InstallTextEditing();
