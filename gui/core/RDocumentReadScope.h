#pragma once
// RDocumentReadScope: content read for a document before it joins the
// document's tree (a map's nodes while the open job reads them) reaches no
// editor through its parents. While a scope lives on a thread, its editor
// answers RGUIControl::FindDocumentEditor, and so the cache folder, for the
// controls that find none of their own on that thread. Scopes nest; each
// lives on the stack of the thread that reads.
class RGUIControl;

class RDocumentReadScope {
 public:
  explicit RDocumentReadScope(RGUIControl* editor);
  ~RDocumentReadScope();
  RDocumentReadScope(const RDocumentReadScope&) = delete;
  RDocumentReadScope& operator=(const RDocumentReadScope&) = delete;

  // The editor of this thread's innermost scope; null without one.
  static RGUIControl* Current();

 private:
  RGUIControl* previous;
};
