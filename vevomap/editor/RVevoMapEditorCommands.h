#pragma once
// The map editor's command answers, reached through the editor's
// OnCommand. So far the document's: open finished, failed or cancelled
// (2032-2034, the variant's 2060-2062), save finished or failed (2035,
// 2036), the "Save Changes" answers (1001 save, 1002 discard, 1003 cancel,
// 1004 the "Always save changes" check box), 1005 leave unless busy, the
// Save As picker's answer (2007 a path, 2059 cancel) and 3060 close the
// map; and the outline's 10002 (the sender node becomes the selected
// node) and 10000 (a sub-node titled with the text and format in the
// data, last under the selected node, one undo step). The deferred command of an answer is sent at once, then the three
// deferred fields become 0. Main thread.
class RGUIControl;
class RGUIVevoMapEditor;

// False when the command is not one of the editor's.
bool AnswerEditorCommand(RGUIVevoMapEditor* editor, int id, RGUIControl* sender, void* data1,
                         void* data2);
