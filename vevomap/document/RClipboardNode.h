#pragma once
// RClipboardNode: the process-wide node clipboard of the map editor, one
// detached copy of a node branch (sub-nodes, content and the lines from
// parent to sub-node; never cross-links) that is on no canvas and stays
// bound to an editor. Copy and cut replace it, paste clones it, and the
// application's start-up forgets it and its end releases it.
//
// The copy job reads the tree on its own thread. A reader registers first
// (Reader); a tree that is replaced or released while a reader holds it is
// kept until the last reader let go, and that reader destroys it, inside
// the application lock. The pointer and the reader counts are guarded by
// "RClipboardNode::mtx", which is taken after the application lock when
// both are held.
//
// The clipboard's media folders (".Clipboard/Images" and ".Clipboard/Audio"
// in the data folder) are filled by the copy job and never emptied.
#include <string>

class RGUIVevoMapEditor;
class RGUIVevoMapNode;

class RClipboardNode {
 public:
  RClipboardNode() = delete;

  // The current clipboard node, or null. Main thread.
  static RGUIVevoMapNode* Get();
  // The tree becomes the clipboard node; the previous one is destroyed
  // (or handed to its last reader). Main thread.
  static void Set(RGUIVevoMapNode* node);
  // Start-up: the pointer becomes null; nothing is destroyed.
  static void Forget();
  // Destroys the clipboard node and empties the clipboard. Main thread.
  static void Release();
  // An editor goes away: a clipboard node bound to it is released, and a
  // replaced tree still being read forgets the editor.
  static void ReleaseBoundTo(const RGUIVevoMapEditor* editor);
  // <data folder>/.Clipboard/<name>.
  static std::u16string GetMediaFolder(const std::u16string& name);

  // A job's hold on the clipboard node current when it began.
  class Reader {
   public:
    Reader();
    ~Reader();
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    RGUIVevoMapNode* Get() const { return m_node; }

   private:
    RGUIVevoMapNode* m_node;
  };
};

// The application's calls.
void ForgetClipboardNode();
void ReleaseClipboardNode();
