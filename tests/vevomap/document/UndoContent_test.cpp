// Undo and redo of a node's content: each step recorded the way the
// editor's commands record it, then taken back and done again, with the
// whole state of the content checked after each. Texts are typed through
// the input ring into the box being edited.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gui/content/RGUIAudioPlayer.h"
#include "gui/content/RGUIHyperLink.h"
#include "gui/content/RSoundEngine.h"
#include "gui/content/RGUIImageView.h"
#include "gui/core/RGUICheckBox.h"
#include "gui/core/RGUIRadioButton.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RGUIStaticText.h"
#include "foundation/RStringUtils.h"
#include "support/TestEnv.h"
#include "tests/gui/content/AudioTestSupport.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RFont.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RTextEditState.h"
#include "text/RTextSetup.h"
#include "tests/vevomap/document/MapTestSupport.h"
#include "vevomap/document/RBool.h"
#include "vevomap/document/RVevoMapNodeChildCroppingInfo.h"
#include "vevomap/document/RVevoMapNodeChildHyperLinkInfo.h"
#include "vevomap/document/RVevoMapNodeChildMovementInfo.h"
#include "vevomap/document/RVevoMapNodeChildSizingInfo.h"
#include "vevomap/document/RVevoMapNodeDimensionsInfo.h"
#include "vevomap/document/RWString.h"

namespace {

// Puts content steps on a map node into the editor's undo history and compares a text snapshot of
// the content child taken before the step, after it, after undo and after redo. The fixture
// supplies a node whose layout is held, helpers that build children and records, Describe for the
// snapshot and Type for keyboard input. The first test runs a table of steps through one loop; the
// tests after it cover free placement, caret and selection, copied controls and the text
// recorders. The table's cases share the fixture's node and editor, so the loop empties the
// history between them.
class UndoContentTest : public MapTest {
 protected:
  void SetUp() override {
    MapTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    // As the shell delivers input: the top layer first (a box being edited
    // is there), then the window's controls.
    app.onEvent = [this](const RInputEvent& event) {
      // The order is held in a local vector, so a handler that opens or closes a box while taking
      // the event does not disturb this walk. It is read from the back, which is where the topmost
      // control stands.
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        RGUIControl* control = *it;
        // The liveness test has to come first: a control destroyed since the order was taken must
        // not be read, not even for its visible flag.
        if (!IsControlAlive(control) || !control->bVisible) continue;
        RGUIControl* parent = control->GetParent();
        // A control is handed the rectangle it lies in, which is its parent's on the screen, or
        // the whole screen when it has no parent.
        const RRectF rect = parent ? parent->GetScreenRect(true, false) : ::GetScreenRect();
        // The first control that takes the event ends the delivery, so a key typed into an edited
        // box does not reach the window's controls as well.
        if (control->HandleInput(rect, 1.0f, &event, true)) return;
      }
      root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
    node = AddTop();
    // The content layout is held, as on a node read from a file whose shape
    // was not built yet: the places checked are the records' own. The node
    // is kept out of view so that no update builds its outline and lets the
    // layout in.
    node->iBuiltShape = -2;
    node->bVisible = false;
    node->SetSize(400, 300);
    // RecordersRecordNothingWhenNothingChanged passes this same text as the title before the edit,
    // so the two have to stay equal.
    node->SetTitleText(u"Node", nullptr);
    editor->Enable();
  }
  // The history is emptied before the base class tears down, because its records point at nodes
  // and children. The sound engine goes last, and only if a test started it through Wav.
  void TearDown() override {
    editor->Clear();
    MapTest::TearDown();
    if (IsSoundEngineStarted()) AudioTestSupport::StopEngine();
  }

 public:
  // The table's steps below reach the fixture through these.
  using MapTest::AddTop;
  using MapTest::editor;
  // Audio content plays on the silent back end; a WAV file of the name,
  // one second long.
  std::u16string Wav(const std::string& name) {
    // Started on first use, so tests without audio never pay for it. A second call finds the
    // engine running and just writes another file.
    if (!IsSoundEngineStarted()) {
      EXPECT_TRUE(AudioTestSupport::StartSilentEngine());
    }
    return AudioTestSupport::WriteWav(TestEnv::MakeTempDir("audio"), name, 1000);
  }

  // A content child in the node: laid out inside it (relationship 1) or
  // placed freely at (x, y).
  RGUIVevoMapNodeChild* AddContent(RGUIControl* content, RGUIVevoMapNode* into,
                                   int relationship = 1, float x = 0, float y = 0) {
    auto* child = new RGUIVevoMapNodeChild(content, editor, true);
    child->parentRelationship = relationship;
    child->SetSize(120, 40);
    into->AddChild(child);
    child->SetEditor(editor);
    if (relationship == 0) child->SetPosition(x, y);
    into->LayoutContent(false, false);
    return child;
  }
  // Where the child stands now, as a creating, deleting or dragging
  // command records it.
  RVevoMapNodeChildMovementInfo* MovementOf(RGUIVevoMapNodeChild* child) {
    auto* info = new RVevoMapNodeChildMovementInfo();
    info->x = child->GetTargetX();
    info->y = child->GetTargetY();
    info->parentRelationship = child->parentRelationship;
    auto* holder = static_cast<RGUIVevoMapNode*>(child->GetParent());
    // The content area goes in beside the position because undo places free content by its offset
    // from that area, which may have shifted since the record was made.
    info->rContentRect = holder->GetContentRect();
    // Tells the two ends of a drag between nodes apart: the record before names the old holder,
    // the one after names the new holder.
    info->pNode = holder;
    return info;
  }
  // As with MovementOf, the child must be in a node when this is called, and each call yields a
  // separate record.
  RVevoMapNodeChildSizingInfo* SizingOf(RGUIVevoMapNodeChild* child) {
    auto* info = new RVevoMapNodeChildSizingInfo();
    const float x = child->GetTargetX();
    const float y = child->GetTargetY();
    // The sides go in as top, left, bottom, right. A child at (410, 20) sized 120x40 gives {20,
    // 410, 60, 530}.
    info->rRect = {y, x, y + child->GetPreferredHeight(), x + child->GetPreferredWidth()};
    info->parentRelationship = child->parentRelationship;
    info->rContentRect = static_cast<RGUIVevoMapNode*>(child->GetParent())->GetContentRect();
    return info;
  }
  // A label content sized as the editing commands size it after an edit.
  static void FitLabel(RGUIVevoMapNodeChild* child) {
    RGUIControl* content = child->GetContent();
    content->AnimateHeight(content->GetTextHeight() + 4.0f);
    content->AnimateWidth(content->GetContentWidth());
    child->AnimateToSize(content->GetPreferredWidth(), content->GetPreferredHeight());
  }

  // Null is tested first because other is null in nearly every case: without that test a missing
  // control would compare equal to it and be reported as "other".
  std::string Name(const RGUIControl* control) const {
    if (!control) return "none";
    if (control == node) return "node";
    if (control == other) return "other";
    return "?";
  }
  // Everything a content step may change, in one text.
  std::string Describe(RGUIVevoMapNodeChild* child) const {
    std::ostringstream out;
    RGUIControl* parent = child->GetParent();
    // A parent pointer alone does not count as being in a node; the parent must also list the
    // child. Both a missing parent and a parent that does not list it end in a negative index.
    const int index = parent ? parent->GetChildIndex(child) : -1;
    // A child out of every node has no place to speak of.
    if (index < 0) return "in none";
    // Membership in the attached controls is written apart from the index, since a child could be
    // put back into the list and still be missing from that set.
    out << "in " << Name(parent) << " at " << index << " relationship "
        << child->parentRelationship << " attached "
        << (parent && parent->GetAttachedControls().count(child)) << " place " << child->GetTargetX()
        << "," << child->GetTargetY() << " size " << child->GetPreferredWidth() << "x"
        << child->GetPreferredHeight();
    RGUIControl* content = child->GetContent();
    // Each UTF-16 unit is cut down to one char, which keeps plain ASCII intact. Texts used in the
    // table should stay within ASCII, or different letters could look alike here.
    out << " | content " << content->GetPreferredWidth() << "x" << content->GetPreferredHeight()
        << " text \"" << std::string(content->GetText(), content->GetText() + content->GetTextLength())
        << "\"";
    switch (content->ctControlType) {
      case RGUIHyperLink::kType: {
        const std::u16string link = static_cast<RGUIHyperLink*>(content)->GetLink();
        out << " link " << std::string(link.begin(), link.end());
        break;
      }
      case RGUIImageView::kType: {
        auto* image = static_cast<RGUIImageView*>(content);
        // Written in the order top, left, bottom, right, the order in which the cropping case
        // gives its values.
        const RRectF crop = image->GetCropping();
        out << " picture " << RStringUtils::ToUTF8(image->GetImagePath()) << " rotation "
            << image->GetRotation() << " flips " << image->IsFlippedH() << image->IsFlippedV()
            << " crop " << crop.top << "," << crop.left << "," << crop.bottom << ","
            << crop.right;
        break;
      }
      case RGUIAudioPlayer::kType: {
        auto* player = static_cast<RGUIAudioPlayer*>(content);
        // The line that shows the file is written besides the path, so an undo that restored the
        // recording but left the old name on display would be noticed.
        out << " audio " << RStringUtils::ToUTF8(player->GetAudioFile()) << " loaded "
            << player->IsLoaded() << " name "
            << RStringUtils::ToUTF8(
                   std::u16string(player->GetFileLine()->GetText(),
                                  player->GetFileLine()->GetText() +
                                      player->GetFileLine()->GetTextLength()));
        break;
      }
      // Radio buttons derive from check boxes, so one cast serves both types.
      case 4:
      case 6:
        out << " checked " << static_cast<RGUICheckBox*>(content)->IsChecked();
        break;
      case 42: {
        auto* box = static_cast<RGUIEditTextMultiline*>(content);
        // Limits only bind a box that grows with its text.
        if (box->GetLayout().bGrowControlWithText)
          out << " limits " << box->GetMaximumWidth() << "x" << box->GetMaximumHeight();
        // The format is read at the first character only. That suffices for the text case, whose
        // bold range starts at 0; a case that formats only later characters would not show up
        // here.
        out << " bold " << box->GetBoldAt(0) << " height " << box->GetTextHeightAt(0)
            << " background " << box->bShowEditBackground << " " << int(box->cBackgroundColor.r)
            << "," << int(box->cBackgroundColor.g) << "," << int(box->cBackgroundColor.b) << ","
            << int(box->cBackgroundColor.a);
        break;
      }
      default:
        break;
    }
    // A multi-line box has had its format written above, character based, so the control-wide font
    // style is written for the other types only.
    if (content->ctControlType != 42) {
      const RFont::RFontStyleInfo style = content->GetFontStyleInfo();
      out << " font " << std::string(style.fontName.begin(), style.fontName.end()) << " bold "
          << style.bold << " italic " << style.italic << " height " << style.height;
    }
    return out.str();
  }

  // Editing begins and ends as the map editor starts and ends it; the
  // frame step in between puts the box on the top layer, where the
  // keyboard reaches it.
  static void BeginEditing(RGUIEditTextMultiline* box) {
    box->SetActivated(true, nullptr, true, false);
    ProcessTopLayerQueue();
  }
  static void EndEditing(RGUIEditTextMultiline* box) {
    box->SetActivated(false, nullptr, true, false);
    ProcessTopLayerQueue();
  }
  // Types into the box being edited as a user does.
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      e.tTime = RAppClock::GetFrameTime();
      // A failed assertion leaves Type but not the calling test, which goes on with the text half
      // typed and fails at its own checks.
      ASSERT_TRUE(RInput::PushInputEvent(e));
      RInput::DispatchPending(&app);
    }
  }

  RGUIVevoMapNode* node = nullptr;
  // Set only by the case that drags content to a second node and put back to null after it, so
  // that Name and the clean-up do not meet a deleted node.
  RGUIVevoMapNode* other = nullptr;
};

// One content step: build the content, then do the step and record it as
// the editor's command does; the child is the entry's object.
struct ContentCase {
  const char* name;
  // May return a child that is in no node yet, as the added content cases do; the snapshot before
  // the step then reads "in none".
  std::function<RGUIVevoMapNodeChild*(UndoContentTest&)> build;
  // Has to leave exactly one step in the history, because the loop calls Undo once and expects the
  // state from before.
  std::function<void(UndoContentTest&, RGUIVevoMapNodeChild*)> doAndRecord;
};

// Returned as the base type because that is what a content child takes; callers that need the
// editing functions cast it back.
RGUIControl* TextBox(const char16_t* text) {
  auto* box = new RGUIEditTextMultiline(true);
  box->SetSize(110, 36);
  box->SetText(text);
  return box;
}

}  // namespace

// The whole table is built before the first case runs. The steps differ in how they change and
// record the content, while the checks are the same for all and stand in the loop at the end.
TEST_F(UndoContentTest, EachContentStepIsUndoneAndRedoneExactly) {
  std::vector<ContentCase> cases;
  // Content added to a node: the creation step's redo record is where it
  // went, its value the index.
  for (const int code : {7001, 7002, 7003, 7004, 7005, 7006, 7007, 7008, 7010, 7011, 7012}) {
    cases.push_back({"added content",
                     [code](UndoContentTest& t) -> RGUIVevoMapNodeChild* {
                       RGUIControl* content = code == 7005   ? new RGUIHyperLink(true)
                                              : code == 7007 ? new RGUICheckBox(true)
                                              : code == 7008 ? static_cast<RGUIControl*>(
                                                                   new RGUIRadioButton(true))
                                                             : TextBox(u"body");
                       // Made but not inserted, so the state that undo has to reach is that of a
                       // child outside the node.
                       auto* child = new RGUIVevoMapNodeChild(content, t.editor, true);
                       child->parentRelationship = 1;
                       child->SetSize(120, 40);
                       return child;
                     },
                     [code](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                       // The index here and the one handed to AddCreated must agree: redo inserts
                       // at the recorded index, and the snapshot would differ if the child came
                       // back elsewhere.
                       t.node->AddChild(child, 1);
                       child->SetEditor(t.editor);
                       t.node->LayoutContent(false, false);
                       t.editor->AddCreated(child, 1, code, t.MovementOf(child), nullptr, false);
                     }});
  }
  cases.push_back({"deleted content inside the node",
                   [](UndoContentTest& t) { return t.AddContent(TextBox(u"gone"), t.node); },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     // Index and movement are taken while the child is still in the node; after
                     // DetachFromNode there would be neither an index nor a holder to record.
                     const int index = t.node->GetChildIndex(child);
                     t.editor->AddDeleted(child, index, 7013, t.MovementOf(child), nullptr, false);
                     child->DetachFromNode();
                     t.node->LayoutContent(false, false);
                   }});
  cases.push_back({"deleted free content",
                   [](UndoContentTest& t) {
                     return t.AddContent(TextBox(u"free"), t.node, 0, 420, 30);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     const int index = t.node->GetChildIndex(child);
                     t.editor->AddDeleted(child, index, 7013, t.MovementOf(child), nullptr, false);
                     child->DetachFromNode();
                   }});
  cases.push_back({"free content dragged",
                   [](UndoContentTest& t) {
                     return t.AddContent(TextBox(u"drag"), t.node, 0, 420, 30);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     // Taken before the move, since MovementOf reads the child's present place:
                     // this record holds (420, 30) and the one after holds (460, 90).
                     RVevoMapNodeChildMovementInfo* before = t.MovementOf(child);
                     child->SetPosition(460, 90);
                     t.editor->AddChanged(child, 7014, before, t.MovementOf(child), false);
                   }});
  cases.push_back({"free content dragged onto another node",
                   [](UndoContentTest& t) {
                     t.other = t.AddTop();
                     // Held like the fixture's own node, so that a layout of the second node does
                     // not shift the place the record names.
                     t.other->iBuiltShape = -2;
                     t.other->SetSize(300, 200);
                     return t.AddContent(TextBox(u"hop"), t.node, 0, 420, 30);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     // Has to come before RemoveChild: at this point the holder is the first node,
                     // while the same call after AddChild reads the second.
                     RVevoMapNodeChildMovementInfo* before = t.MovementOf(child);
                     t.node->RemoveChild(child);
                     t.other->AddChild(child);
                     child->SetPosition(-50, 70);
                     t.editor->AddChanged(child, 7014, before, t.MovementOf(child), false);
                   }});
  cases.push_back({"content resized inside the node",
                   [](UndoContentTest& t) { return t.AddContent(TextBox(u"size"), t.node); },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     RVevoMapNodeChildSizingInfo* before = t.SizingOf(child);
                     child->SetSize(200, 90);
                     t.editor->AddChanged(child, 7015, before, t.SizingOf(child), false);
                   }});
  cases.push_back({"free content resized",
                   [](UndoContentTest& t) {
                     return t.AddContent(TextBox(u"size"), t.node, 0, 410, 20);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     RVevoMapNodeChildSizingInfo* before = t.SizingOf(child);
                     // Place and size change in one step, as when the top left corner is pulled.
                     // The recorded rectangle goes from {20, 410, 60, 530} to {10, 405, 80, 625},
                     // and undo has to restore both parts.
                     child->SetPosition(405, 10);
                     child->SetSize(220, 70);
                     t.editor->AddChanged(child, 7015, before, t.SizingOf(child), false);
                   }});
  cases.push_back({"hyperlink edited",
                   [](UndoContentTest& t) {
                     auto* link = new RGUIHyperLink(true);
                     link->SetLabel(u"Old");
                     link->SetLink(u"http://old.example");
                     RGUIVevoMapNodeChild* child = t.AddContent(link, t.node);
                     // Fitted before the first snapshot because the records are given only label
                     // and link, no size. Undo has to fit the old label again and arrive at this
                     // same size.
                     UndoContentTest::FitLabel(child);
                     return child;
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     auto* link = static_cast<RGUIHyperLink*>(child->GetContent());
                     // Label and link are copied out before the setters below replace them.
                     auto* before = new RVevoMapNodeChildHyperLinkInfo();
                     before->sLabel = link->GetText();
                     before->sLink = link->GetLink();
                     link->SetLabel(u"A much longer label");
                     link->SetLink(u"https://new.example/page");
                     UndoContentTest::FitLabel(child);
                     auto* after = new RVevoMapNodeChildHyperLinkInfo();
                     after->sLabel = link->GetText();
                     after->sLink = link->GetLink();
                     t.editor->AddChanged(child, 7019, before, after, false);
                   }});
  // Check boxes and radio buttons: copies of the whole control are the
  // records.
  for (const int code : {7020, 7021}) {
    cases.push_back({code == 7020 ? "check box edited" : "radio button edited",
                     [code](UndoContentTest& t) {
                       RGUICheckBox* box = code == 7020 ? new RGUICheckBox(true)
                                                        : new RGUIRadioButton(true);
                       box->SetText(u"Task");
                       // Made at its label's height, as the content adder makes it.
                       box->SetSize(200, box->GetTextHeight() + 4.0f);
                       RGUIVevoMapNodeChild* child = t.AddContent(box, t.node);
                       UndoContentTest::FitLabel(child);
                       return child;
                     },
                     [code](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                       auto* box = static_cast<RGUICheckBox*>(child->GetContent());
                       // A new control of the right type is made first and then takes over the
                       // state. Both pointers are of type RGUICheckBox, so the check box's
                       // assignment is the one chosen, for radio buttons too.
                       auto copy = [code, box] {
                         RGUICheckBox* c = code == 7020 ? new RGUICheckBox(true)
                                                        : new RGUIRadioButton(true);
                         *c = *box;
                         return c;
                       };
                       // Copied before the edit; the second copy is made after FitLabel, so it
                       // holds the edited control at the end of the step.
                       RGUICheckBox* before = copy();
                       box->SetChecked(true);
                       box->SetText(u"Task done at last");
                       UndoContentTest::FitLabel(child);
                       t.editor->AddChanged(child, code, before, copy(), false);
                     }});
  }
  cases.push_back({"content font style changed",
                   [](UndoContentTest& t) {
                     auto* label = new RGUIStaticText(true);
                     label->SetText(u"Styled");
                     return t.AddContent(label, t.node);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     RGUIControl* label = child->GetContent();
                     // A copy on the heap, independent of the label, so the style set below does
                     // not reach into the record.
                     auto* before = new RFont::RFontStyleInfo(label->GetFontStyleInfo());
                     RFont::RFontStyleInfo style = label->GetFontStyleInfo();
                     style.bold = true;
                     style.italic = true;
                     style.height = 34.0f;
                     label->SetFontStyleInfo(style);
                     label->FitToContent();
                     t.editor->AddChanged(child, 7024, before,
                                          new RFont::RFontStyleInfo(label->GetFontStyleInfo()),
                                          false);
                   }});
  cases.push_back({"content text edited",
                   [](UndoContentTest& t) { return t.AddContent(TextBox(u"before"), t.node); },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     auto* box = static_cast<RGUIEditTextMultiline*>(child->GetContent());
                     // The constructor takes text and format only, so the background flag and
                     // colour are filled in by hand. Left out, undo would have no old background
                     // to return to.
                     auto* before = new RTextChangeInfo(box->GetText(), box->GetTextFormat());
                     before->bShowingBackground = box->bShowEditBackground;
                     before->cBackgroundColor = box->cBackgroundColor;
                     box->SetText(u"after the edit");
                     // The range starts at the first character, which is the one Describe looks
                     // at.
                     box->SetBoldRange(true, 0, 5);
                     box->SetTextHeight(31.0f);
                     box->SetShowBackground(false);
                     box->SetBackgroundColor({10, 20, 30, 200});
                     auto* after = new RTextChangeInfo(box->GetText(), box->GetTextFormat());
                     after->bShowingBackground = false;
                     after->cBackgroundColor = {10, 20, 30, 200};
                     t.editor->AddChanged(child, 7025, before, after, false);
                   }});
  cases.push_back({"text box limits changed",
                   [](UndoContentTest& t) {
                     auto* box = static_cast<RGUIEditTextMultiline*>(TextBox(u"limits"));
                     box->SetSizeLimits(true, 0, 50, 400, 20, 300, 10, false);
                     box->SetSize(100, 40);
                     return t.AddContent(box, t.node);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     auto* box = static_cast<RGUIEditTextMultiline*>(child->GetContent());
                     auto* before = new RVevoMapNodeDimensionsInfo();
                     before->fMaxWidth = box->GetMaximumWidth();
                     before->fMaxHeight = box->GetMaximumHeight();
                     // The new limits of 150 and 60 stay above the 100x40 the box was given, so
                     // the step is about the limits themselves and not about a box cut down to fit
                     // them.
                     box->SetMaximumWidth(150);
                     box->SetMaximumHeight(60);
                     auto* after = new RVevoMapNodeDimensionsInfo();
                     after->fMaxWidth = 150;
                     after->fMaxHeight = 60;
                     t.editor->AddChanged(child, 7029, before, after, false);
                   }});

  // Image content: asset pictures, shown at once.
  auto picture = [](UndoContentTest& t) {
    auto* image = new RGUIImageView(true);
    image->SetSize(120, 40);
    image->SetResourceImage(u"Icons/Simple/64x64/Pencil1");
    return t.AddContent(image, t.node);
  };
  auto imageOf = [](RGUIVevoMapNodeChild* child) {
    return static_cast<RGUIImageView*>(child->GetContent());
  };
  cases.push_back({"image replaced", picture, [imageOf](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     RGUIImageView* image = imageOf(child);
                     // Copies the properties into a separate view. Keeping a pointer to the shown
                     // image instead would let the record change along with it.
                     auto copy = [image] {
                       auto* c = new RGUIImageView(true);
                       c->CopyProperties(*image);
                       return c;
                     };
                     RGUIImageView* before = copy();
                     image->SetResourceImage(u"Icons/Simple/64x64/ThinX");
                     t.editor->AddChanged(child, 7017, before, copy(), false);
                   }});
  for (const bool clockwise : {true, false}) {
    cases.push_back({clockwise ? "image turned clockwise" : "image turned counter-clockwise",
                     picture,
                     [imageOf, clockwise](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                       clockwise ? imageOf(child)->RotateClockwise()
                                 : imageOf(child)->RotateCounterClockwise();
                       // The records name the turn to make, not the state to restore. For a
                       // clockwise step the old value is false, so undo turns counter-clockwise,
                       // and the new value is true, so redo turns clockwise again.
                       t.editor->AddChanged(child, 7030, new RBool(!clockwise),
                                            new RBool(clockwise), false);
                     }});
  }
  for (const bool horizontal : {true, false}) {
    cases.push_back({horizontal ? "image mirrored left to right" : "image mirrored top to bottom",
                     picture,
                     [imageOf, horizontal](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                       horizontal ? imageOf(child)->FlipHorizontal()
                                  : imageOf(child)->FlipVertical();
                       // Mirroring along the same axis twice gives the first picture back, so old
                       // and new value are equal and just name the axis.
                       t.editor->AddChanged(child, 7031, new RBool(horizontal),
                                            new RBool(horizontal), false);
                     }});
  }
  cases.push_back({"image cropped", picture, [imageOf](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     RGUIImageView* image = imageOf(child);
                     // Cropping also changes the child's size, so size and place are recorded with
                     // the crop; the crop alone would not bring back the 120x40 box.
                     auto record = [image, child] {
                       auto* info = new RVevoMapNodeChildCroppingInfo();
                       info->rCrop = image->GetCropping();
                       info->fWidth = child->GetPreferredWidth();
                       info->fHeight = child->GetPreferredHeight();
                       info->fX = child->GetTargetX();
                       info->fY = child->GetTargetY();
                       return info;
                     };
                     RVevoMapNodeChildCroppingInfo* before = record();
                     // Four different values, so that two sides swapped on the way through the
                     // record would show in the snapshot.
                     image->SetCropping({0.1f, 0.2f, 0.3f, 0.4f});
                     child->SetSize(60, 20);
                     image->SetSize(60, 20);
                     t.editor->AddChanged(child, 7032, before, record(), false);
                   }});
  cases.push_back({"audio recording replaced",
                   [](UndoContentTest& t) {
                     auto* player = new RGUIAudioPlayer(true);
                     // EXPECT and not ASSERT, because a fatal assertion cannot be used in a
                     // function that returns a value.
                     EXPECT_TRUE(player->LoadAudioFile(t.Wav("first.wav")));
                     return t.AddContent(player, t.node);
                   },
                   [](UndoContentTest& t, RGUIVevoMapNodeChild* child) {
                     auto* player = static_cast<RGUIAudioPlayer*>(child->GetContent());
                     // The old path is copied before SetAudioFile replaces it. The change goes
                     // through the child and not straight to the player.
                     auto* before = new RWString(player->GetAudioFile());
                     EXPECT_TRUE(child->SetAudioFile(t.Wav("second.wav")));
                     t.editor->AddChanged(child, 7018, before,
                                          new RWString(player->GetAudioFile()), false);
                   }});

  // The state once frames have brought the content up to date and its
  // moves and resizes to their end.
  auto settled = [this](RGUIVevoMapNodeChild* child) {
    RGUIControl* content = child->GetContent();
    // Comes before the frames so that sizes following from a changed text or picture are known
    // when the animations run.
    content->Update();
    // The count has to outlast the longest animation a step starts, or the snapshot would catch a
    // size still on its way.
    for (int frame = 0; frame < 400; ++frame) {
      child->UpdateAnimation();
      content->UpdateAnimation();
    }
    return Describe(child);
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    RGUIVevoMapNodeChild* child = c.build(*this);
    const std::string before = settled(child);
    c.doAndRecord(*this, child);
    const std::string after = settled(child);
    // Guards against an empty case: if the step changed nothing that Describe writes, the
    // comparisons after undo and redo would pass without proving anything.
    ASSERT_NE(before, after);
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(settled(child), before);
    ASSERT_TRUE(editor->Redo());
    EXPECT_EQ(settled(child), after);
    // Undone a second time to show that redo leaves the step with its records intact, ready to be
    // taken back again.
    ASSERT_TRUE(editor->Undo());
    EXPECT_EQ(settled(child), before);
    EXPECT_EQ(CheckTree(), "");
    // The next case starts from an empty history and a fresh node.
    editor->Clear();
    if (child->GetParent()) child->GetParent()->DeleteChild(child);
    // The pointer is cleared along with the node, since Name compares against it in the cases that
    // follow.
    if (other) {
      editor->DeleteNode(other);
      other = nullptr;
    }
  }
}

TEST_F(UndoContentTest, FreeContentComesBackAtItsOffsetFromTheMovedContentArea) {
  RGUIVevoMapNodeChild* child = AddContent(TextBox(u"free"), node, 0, 430, 25);
  // The same area that MovementOf stores in the next line, kept here for working out the expected
  // offset.
  const RRectF area = node->GetContentRect();
  editor->AddDeleted(child, node->GetChildIndex(child), 7013, MovementOf(child), nullptr, false);
  child->DetachFromNode();
  // The node moves and its content area shifts inside it.
  node->SetPosition(700, 500);
  node->margins.Edit().hard = {35, 60, 5, 5};
  const RRectF moved = node->GetContentRect();
  // Without a real shift of the area, restoring the old absolute position would pass the checks
  // below too.
  ASSERT_NE(moved.left, area.left);
  ASSERT_TRUE(editor->Undo());
  ASSERT_EQ(child->GetParent(), node);
  // Compares distances from the left edge of the area. Had that edge gone from 10 to 60, for
  // example, the child would have to return at 480, since 430 - 10 = 420 and 60 + 420 = 480.
  EXPECT_FLOAT_EQ(child->GetTargetX() - moved.left, 430 - area.left);
  EXPECT_FLOAT_EQ(child->GetTargetY() - moved.top, 25 - area.top);
}

TEST_F(UndoContentTest, AnEditedBoxTakesBackTheRecordedCaretAndSelection) {
  RGUIVevoMapNodeChild* child = AddContent(TextBox(u"first words"), node);
  auto* box = static_cast<RGUIEditTextMultiline*>(child->GetContent());
  auto* before = new RTextChangeInfo(u"first words", box->GetTextFormat());
  // Start 6 and length 5 select "words" in "first words"; the caret at 11 stands behind the last
  // letter.
  before->uSelectionStart = 6;
  before->uSelectionLength = 5;
  before->uCursorPos = 11;
  box->SetText(u"other");
  editor->AddChanged(child, 7025, before, new RTextChangeInfo(u"other", box->GetTextFormat()),
                     false);
  // The box is opened only after the step is recorded, so the undo meets a live caret and
  // selection that it has to replace.
  BeginEditing(box);
  ASSERT_TRUE(box->bActivated);
  // The step as the history takes it (the editor's Ctrl+Z would leave the
  // key to the box being edited).
  ASSERT_TRUE(editor->RUndoRedoHistory::Undo());
  RTextEditState& state = RTextEditState::GetInstance();
  EXPECT_EQ(std::u16string(box->GetText()), u"first words");
  EXPECT_EQ(state.GetCaretPosition(), 11);
  // A range names its first and last character, both included: 6 + 5 - 1 = 10.
  EXPECT_EQ(state.GetSelectionRanges(), (std::set<RTextSelRange>{{6, 10}}));
  // Makes sure there is at least one rectangle; with none, the colour loop below would check
  // nothing.
  EXPECT_GT(state.GetSelectionRectCount(), 0u);
  // In the restored selection's own colour.
  state.ReadSelectionRects([](const std::vector<RSpritePath>& rects) {
    for (const RSpritePath& rect : rects) {
      EXPECT_EQ(rect.cFillColor.r, 255);
      EXPECT_EQ(rect.cFillColor.g, 255);
      EXPECT_EQ(rect.cFillColor.b, 150);
    }
  });
  // The edit state is a single shared instance, so the box is released before the test ends.
  EndEditing(box);
}

TEST_F(UndoContentTest, ACopiedRadioButtonIsARecordOfItsWholeState) {
  RGUIVevoMapNodeChild* first = AddContent(new RGUIRadioButton(true), node);
  RGUIVevoMapNodeChild* second = AddContent(new RGUIRadioButton(true), node);
  auto* radio = static_cast<RGUIRadioButton*>(first->GetContent());
  radio->SetText(u"One");
  radio->SetTextColor({200, 10, 10, 255});
  auto* copy = new RGUIRadioButton(true);
  *copy = *radio;
  // A control is itself undo data, so the copy goes into the history without a wrapper.
  RUndoRedoData* record = copy;
  EXPECT_EQ(copy->ctControlType, 6);
  // The copy is registered as a live control of its own type, although it stands in no node.
  EXPECT_TRUE(IsControlAlive(copy, 6));
  EXPECT_EQ(std::u16string(copy->GetText()), u"One");
  EXPECT_EQ(copy->GetTextColor(), (RColorRGBA{200, 10, 10, 255}));
  // The second button is checked first and then gives way to the first one, so after this pair the
  // first is checked and the second is not.
  static_cast<RGUIRadioButton*>(second->GetContent())->SetChecked(true);
  radio->SetChecked(true);
  radio->SetText(u"Two");
  // No record for redo is given, as this test only takes the step back.
  editor->AddChanged(first, 7021, record, nullptr, false);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(std::u16string(radio->GetText()), u"One");
  EXPECT_FALSE(radio->IsChecked());
  // Taking the copy's state leaves the other buttons of the group alone.
  EXPECT_FALSE(static_cast<RGUIRadioButton*>(second->GetContent())->IsChecked());
}

TEST_F(UndoContentTest, ATypedTextIsRecordedAndTakenBack) {
  RGUIVevoMapNodeChild* child = AddContent(TextBox(u"note"), node);
  auto* box = static_cast<RGUIEditTextMultiline*>(child->GetContent());
  BeginEditing(box);
  ASSERT_TRUE(box->bActivated);
  // Position 4 is the end of "note", so the typed text is appended to it.
  box->GetContent()->SetCaretPosition(4);
  Type(u" taken");
  EndEditing(box);
  ASSERT_EQ(std::u16string(box->GetText()), u"note taken");
  // Gets the child and no old text, so the state before the edit has to come from the editing
  // session itself. It is called once the session has ended.
  editor->RecordContentTextChange(child);
  ASSERT_EQ(editor->GetCount(), 1);
  EXPECT_EQ(editor->LastChangeCode(), 7025);
  EXPECT_TRUE(editor->IsModified());
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(std::u16string(box->GetText()), u"note");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(std::u16string(box->GetText()), u"note taken");
}

TEST_F(UndoContentTest, RecordersRecordNothingWhenNothingChanged) {
  RGUIVevoMapNodeChild* child = AddContent(TextBox(u"same"), node);
  // A sub node is needed for its connection, whose label is the third kind of text under test.
  RGUIVevoMapNode* sub = AddSub(node);
  RGUIVevoMapConnection* line = sub->GetParentConnection();
  ASSERT_NE(line, nullptr);
  line->GetLabel()->SetText(u"line");
  // The title control is the content of a child like any other, and the recorder wants that child,
  // not the control.
  RGUIVevoMapNodeChild* title = static_cast<RGUIVevoMapNodeChild*>(
      node->GetNodeTitleControl()->GetParent());
  struct Recorder {
    const char* name;
    RGUIEditTextMultiline* box;
    std::function<void()> record;
  };
  // The three recorders differ in what they are given: a child, a child with its old text, and a
  // connection. Wrapping each in a function lets one loop drive them all.
  const Recorder recorders[] = {
      {"content", static_cast<RGUIEditTextMultiline*>(child->GetContent()),
       [&] { editor->RecordContentTextChange(child); }},
      {"title", static_cast<RGUIEditTextMultiline*>(title->GetContent()),
       [&] { editor->RecordNodeTextChange(title, u"Node"); }},
      {"line", line->GetLabel(), [&] { editor->RecordConnectionTextChange(line); }},
  };
  for (const Recorder& r : recorders) {
    SCOPED_TRACE(r.name);
    // The recorder alone: the end of an edit reported to the item or line
    // would record through the editor's slot as well.
    r.box->pReceiver = nullptr;
    BeginEditing(r.box);
    ASSERT_TRUE(r.box->bActivated);
    // Typed and taken back: the text is what it was.
    Type(u"x");
    Type(u"\b");
    EndEditing(r.box);
    r.record();
    EXPECT_EQ(editor->GetCount(), 0);
    // Typed for real: one step.
    BeginEditing(r.box);
    Type(u"y");
    EndEditing(r.box);
    r.record();
    EXPECT_EQ(editor->GetCount(), 1);
    // A line's text has a step code of its own, while content and title share 7025. The name is
    // made a std::string so that characters are compared and not pointers.
    EXPECT_EQ(editor->LastChangeCode(), std::string(r.name) == "line" ? 7053 : 7025);
    // Emptied so that the next recorder's check for zero steps starts from zero.
    editor->Clear();
  }
}

TEST_F(UndoContentTest, ATitleTypedRightAfterCreatingASubNodeGoesWithTheNode) {
  RGUIVevoMapNode* sub = AddSub(node);
  editor->AddCreated(sub, sub->GetIndexInParent(), 7034, nullptr, nullptr, false);
  // Emptied first, so that the typed "Fresh" is the whole title and matches the empty old text
  // handed to the recorder below.
  sub->SetTitleText(u"", nullptr);
  auto* title = static_cast<RGUIVevoMapNodeChild*>(sub->GetNodeTitleControl()->GetParent());
  auto* box = static_cast<RGUIEditTextMultiline*>(title->GetContent());
  BeginEditing(box);
  ASSERT_TRUE(box->bActivated);
  Type(u"Fresh");
  EndEditing(box);
  ASSERT_EQ(std::u16string(box->GetText()), u"Fresh");
  editor->RecordNodeTextChange(title, u"");
  // Nothing of its own: undoing the creation takes the title too.
  EXPECT_EQ(editor->GetCount(), 1);
  EXPECT_EQ(editor->LastChangeCode(), 7034);
  // One undo takes node and title away together; redo brings both back.
  ASSERT_TRUE(editor->Undo());
  // The sub node must be gone from its parent's index as well as from the tree, and be back in it
  // after redo.
  EXPECT_EQ(node->subNodeIndexes.count(sub), 0u);
  EXPECT_EQ(CheckTree(), "");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(node->subNodeIndexes.count(sub), 1u);
  EXPECT_EQ(std::u16string(box->GetText()), u"Fresh");
  EXPECT_EQ(CheckTree(), "");
  // The same typing on a node that was not just created is a step.
  BeginEditing(box);
  Type(u"!");
  EndEditing(box);
  // Put between the typing and its recording so that the creation is no longer the latest step.
  // The title then gets its own step, which makes three: creation, this one and the text.
  editor->AddChanged(node, 7037, nullptr, nullptr, false);
  editor->RecordNodeTextChange(title, u"Fresh");
  EXPECT_EQ(editor->GetCount(), 3);
  EXPECT_EQ(editor->LastChangeCode(), 7025);
}

// A line's text goes back through the line's own step, which hands the
// recorded state to the same text application as a content text.
TEST_F(UndoContentTest, ALineTextIsTakenBackAndDoneAgain) {
  RGUIVevoMapNode* sub = AddSub(node);
  RGUIVevoMapConnection* line = sub->GetParentConnection();
  ASSERT_NE(line, nullptr);
  RGUIEditTextMultiline* label = line->GetLabel();
  label->SetText(u"joins");
  BeginEditing(label);
  // Position 5 is the end of "joins", so " these" is added behind it.
  label->GetContent()->SetCaretPosition(5);
  Type(u" these");
  EndEditing(label);
  editor->RecordConnectionTextChange(line);
  ASSERT_EQ(editor->LastChangeCode(), 7053);
  ASSERT_TRUE(editor->Undo());
  EXPECT_EQ(std::u16string(label->GetText()), u"joins");
  ASSERT_TRUE(editor->Redo());
  EXPECT_EQ(std::u16string(label->GetText()), u"joins these");
}
