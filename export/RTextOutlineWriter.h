#pragma once
// RTextOutlineWriter: the plain-text outline of a map ("txt"): UTF-8
// without a byte-order mark, CR LF line ends, a header line and an empty
// line, then per node at three spaces a depth "> Title: ", "> Text: " and
// "> Node Notes: " lines (labels translated, texts raw: nothing is
// escaped, a line break inside a text stays a bare LF), sub-nodes after
// their node. Owned by the export menu; main thread. Fails (false) for a
// refused target, a dead editor or a failed write, and then leaves the old
// file as it was.
#include <string>

class RGUIControl;
class RGUIVevoMapNode;

class RTextOutlineWriter {
 public:
  static constexpr const char* kHeader = "%%  Created with Tarlen software.  %%\r\n\r\n";

  bool Write(const std::u16string& path, RGUIControl* editor);
  // One node's lines and its branch below it, appended as UTF-8.
  void WriteOutline(std::string& out, RGUIVevoMapNode* node, int depth);

 private:
  struct Labels {
    std::string title;
    std::string text;
    std::string notes;
  };
  static Labels MakeLabels();
  static void WriteNode(std::string& out, RGUIVevoMapNode* node, int depth,
                        const Labels& labels, bool notes);
};
