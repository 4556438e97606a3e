// A box that gives back its scroll bars, hint and GPU record while it rests
// answers, saves, exports and posts exactly as one that holds everything:
// the same random sequence of operations runs on a box kept warm and on a
// slim one, and after every step their transcripts agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RClipboardText.h"
#include "foundation/RStringUtils.h"
#include "foundation/RXMLTag.h"
#include "gui/core/GuiTestSupport.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/core/RGUIScrollBar.h"
#include "gui/core/RTextChangeInfo.h"
#include "render/RFont.h"
#include "render/RSharedRunMaps.h"
#include "render/RSpriteTextSingleline.h"
#include "render/RSvgDocument.h"
#include "render/RTextLayoutKinds.h"
#include "text/RClipboard.h"
#include "text/RGUIEditTextMultiline.h"
#include "text/RGUIEditTextSingleline.h"
#include "text/RGUITextMultilineContent.h"
#include "text/RSoftKeyboardHandler.h"
#include "text/RTextEditState.h"
#include "text/RTextFormatUi.h"
#include "text/RTextSetup.h"

namespace {

std::string Utf8(const std::u16string& s) { return RStringUtils::ToUTF8(s); }

class Receiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void*, void*) override {
    posts.push_back(id);
    return true;
  }
  std::vector<int> posts;
};

const char16_t* const kWords[] = {u"Plan",  u"review", u"\u0645\u0634\u0631\u0648\u0639",
                                  u"team",  u"goals",  u"\u9879\u76EE",
                                  u"(2024)", u"notes", u"a much longer word to wrap"};

class RestingEditorTest : public GuiTest {
 protected:
  static void SetUpTestSuite() {
    RFont::EnumerateFonts(u"");
    RFont::InitFallbackRanges();
  }
  static void TearDownTestSuite() { RFont::DeleteAllFamilies(); }

  void SetUp() override {
    GuiTest::SetUp();
    InstallTextEditing();
    ReRegisterSharedControls();
    RClipboardText::Install(&clipboard);
    RClipboard::SetTextWithFormat(u"", RSpriteTextFormat());
    GetSoftKeyboardHandler().Clear();
    SetActiveTouchCount(1);
    app.onEvent = [this](const RInputEvent& event) {
      if (root) root->HandleInput(::GetScreenRect(), 1.0f, &event, true);
    };
  }
  void TearDown() override {
    app.onEvent = nullptr;
    EndRun();
    RTextFormatUi::Reset();
    RClipboardText::Install(nullptr);
    GuiTest::TearDown();
  }

  void StartRun(bool singleLine, bool warm) {
    EndRun();
    // Each run starts from the same process-wide state.
    RAppClock::SetFrameTime(100000);
    SetLastPointerPosition(0, 0);
    RTextEditState::GetInstance().ClearSelection();
    root = new TestControl();
    root->SetSize(800, 600);
    receiver = new Receiver();
    if (singleLine) {
      editor = new RGUIEditTextSingleline(receiver, true);
    } else {
      editor = new RGUIEditTextMultiline(1, 2, 3, 4, receiver, true);
    }
    editor->iFormatChangedId = 5;
    editor->iSizeChangedId = 6;
    editor->SetPosition(100, 100);
    editor->SetSize(300, 120);
    root->AddChild(editor);
    if (warm) editor->SetKeepWarm(true);
  }
  void EndRun() {
    if (editor && editor->bActivated) editor->SetActivated(false, nullptr, false, false);
    RTextEditState::GetInstance().ClearSelection();
    delete root;
    root = nullptr;
    editor = nullptr;
    for (int step = 0; step < 8 && GetPendingDeletionCount() > 0; ++step) DeleteQueuedControls();
    RInput::DeliverQueuedMessages();
    delete receiver;
    receiver = nullptr;
  }

  void Dispatch(RInputEvent event) {
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    RInput::DispatchPending(&app);
  }
  void Key(uint32_t code, bool shift) {
    RInputEvent e;
    e.uMessage = 256;
    e.uParam = code;
    e.bShift = shift;
    Dispatch(e);
  }
  void Type(const std::u16string& text) {
    for (char16_t c : text) {
      RInputEvent e;
      e.uMessage = 258;
      e.uParam = c;
      e.sText = std::u16string(1, c);
      Dispatch(e);
    }
  }
  void Wheel(bool towardsTop) {
    RInputEvent e;
    e.uMessage = 522;
    e.uParam = static_cast<uint32_t>(static_cast<uint16_t>(towardsTop ? 120 : -120)) << 16;
    const RRectF r = editor->GetScreenRect(true, false);
    e.fX = e.fRawX = (r.left + r.right) / 2;
    e.fY = e.fRawY = (r.top + r.bottom) / 2;
    e.bHasPosition = true;
    SetLastPointerPosition(e.fX, e.fY);
    Dispatch(e);
  }
  // A left press and release at the middle of the box.
  void Click() {
    const RRectF r = editor->GetScreenRect(true, false);
    for (uint32_t message : {513u, 514u}) {
      RInputEvent e;
      e.uMessage = message;
      e.fX = e.fRawX = (r.left + r.right) / 2;
      e.fY = e.fRawY = (r.top + r.bottom) / 2;
      e.bHasPosition = true;
      SetLastPointerPosition(e.fX, e.fY);
      Dispatch(e);
    }
  }
  // A frame: the layout pass, the tick and the posts.
  void Frame() {
    AdvanceClock(40);
    root->Update();
    editor->Update();
    editor->GetContent()->Update();
    editor->Tick();
    RInput::DeliverQueuedMessages();
  }

  std::u16string RandomText(std::mt19937& random) {
    std::u16string text;
    const int words = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < words; ++i) {
      if (!text.empty()) text += random() % 5 == 0 ? u"\n" : u" ";
      text += kWords[random() % std::size(kWords)];
    }
    return text;
  }

  // One random operation of those a box meets in a map.
  void Step(std::mt19937& random, std::unique_ptr<RTextChangeInfo>& record) {
    RGUITextMultilineContent* content = editor->GetContent();
    const int length = editor->GetTextLength();
    auto position = [&] { return length > 0 ? static_cast<int>(random() % (length + 1)) : 0; };
    const int op = static_cast<int>(random() % 20);
    opsSeen.set(static_cast<size_t>(op));
    switch (op) {
      case 0:
        editor->SetText(RandomText(random).c_str());
        break;
      case 1: {
        const int start = position();
        const int count = static_cast<int>(random() % 8);
        switch (random() % 6) {
          case 0: editor->SetBoldRange(true, start, count); break;
          case 1: editor->SetItalicRange(random() % 2 == 0, start, count); break;
          case 2: editor->SetUnderlineRange(true, start, count); break;
          case 3: editor->SetTextColorRange(RColorRGBA(200, 20, 20, 255), start, count); break;
          case 4: editor->SetFontRange(u"LiberationSerif", start, count); break;
          default: editor->SetTextHeight(18.0f + static_cast<float>(random() % 20)); break;
        }
        break;
      }
      case 2:
        if (editor->bActivated) {
          content->SelectRange(position(), position(), RColorRGBA(255, 255, 150, 200));
        }
        break;
      case 3:
        if (editor->bActivated) Type(kWords[random() % std::size(kWords)]);
        break;
      case 4: {
        // Caret keys, with or without shift; Back deletes.
        static const uint32_t kKeys[] = {37, 38, 39, 40, 36, 35, 8, 46, 13};
        if (editor->bActivated) Key(kKeys[random() % std::size(kKeys)], random() % 3 == 0);
        break;
      }
      case 5:
        record.reset(editor->GetTextChangeInfo());
        break;
      case 6:
        // Undo: the recorded state comes back.
        if (record) editor->ApplyFormatChange(*record, true, ~uint64_t{0});
        break;
      case 7: {
        std::unique_ptr<RXMLTag> saved(editor->SaveXml());
        editor->LoadXml(saved.get());
        break;
      }
      case 8:
        editor->SetVisible(random() % 2 == 0);
        break;
      case 9:
        // The box leaves the screen: its panel stops drawing it.
        editor->OnLeftView();
        break;
      case 10:
        editor->SetActivated(true, nullptr, true, random() % 2 == 0);
        break;
      case 11:
        editor->SetActivated(false, nullptr, true, random() % 2 == 0);
        break;
      case 12:
        editor->SetHint(random() % 3 == 0 ? std::u16string() : RandomText(random));
        break;
      case 13:
        editor->SetSize(80.0f + static_cast<float>(random() % 300),
                        30.0f + static_cast<float>(random() % 200));
        break;
      case 14:
        editor->SetSizeLimits(random() % 2 == 0, 6, 60, 300, 30, 200, 4, random() % 2 == 0);
        break;
      case 15:
        Wheel(random() % 2 == 0);
        break;
      case 16: {
        // A character rule, set or cleared; typing then meets it.
        static const char16_t* const kRules[] = {u"", u"abcdefghijklmnopqrstuvwxyz ", u"()0123",
                                                 u"\u9879"};
        const char16_t* rule = kRules[random() % std::size(kRules)];
        if (random() % 2 == 0) {
          editor->SetAllowedChars(rule);
        } else {
          editor->SetForbiddenChars(rule);
        }
        break;
      }
      case 18:
        // A look for the whole text, as a theme gives every title: a slim
        // box shares the runs many boxes hold alike, a warm one holds its own.
        switch (random() % 4) {
          case 0: editor->SetTextColor(RColorRGBA(20, 20, 20, 255)); break;
          case 1: editor->SetFont(u"LiberationSerif"); break;
          case 2: editor->SetTextHeight(random() % 2 == 0 ? 23.0f : 31.0f); break;
          default: editor->SetSelectionColor(RColorRGBA(255, 255, 150, 200)); break;
        }
        break;
      case 19:
        // What only the format tools and the busy strip use.
        if (random() % 2 == 0) {
          editor->SetFormatButtonOptions(random() % 2 == 0, &clipboard, nullptr, &clipboard, 1,
                                         random() % 2 == 0 ? 0.66f : 0.5f);
        } else {
          editor->SetBusy(random() % 2 == 0, u"Loading");
        }
        break;
      default:
        if (editor->bActivated) editor->ScrollCaretIntoView();
        break;
    }
    Frame();
  }

  // Everything a caller can see of the box.
  std::string Observe() {
    std::ostringstream out;
    RGUITextMultilineContent* content = editor->GetContent();
    const int length = editor->GetTextLength();
    out << "text=" << Utf8(editor->GetText()) << " len=" << length;
    for (int p = 0; p <= length; p += 3) {
      out << " [" << p << ' ' << editor->GetBoldAt(p) << editor->GetItalicAt(p)
          << editor->GetUnderlineAt(p) << ' ' << editor->GetTextHeightAt(p) << ' '
          << int(editor->GetTextColorAt(p).r) << ' ' << Utf8(editor->GetFontNameAt(p)) << ']';
    }
    out << " size=" << editor->iWidth << 'x' << editor->iHeight << " content="
        << content->iWidth << 'x' << content->iHeight << '@' << content->iRelativeX << ','
        << content->iRelativeY;
    out << " scroll=" << editor->GetHorizontalScrollPosition() << ','
        << editor->GetVerticalScrollPosition() << " canV=" << editor->CanScrollVertically()
        << " canH=" << editor->CanScrollHorizontally()
        << " top=" << editor->IsScrolledToTopLeft();
    const RRectF view = editor->GetVisibleRect();
    out << " view=" << view.top << ',' << view.left << ',' << view.bottom << ',' << view.right;
    const RPointF min = editor->GetContentMin();
    const RPointF max = editor->GetContentMax();
    out << " range=" << min.x << ',' << min.y << ',' << max.x << ',' << max.y;
    out << " active=" << editor->bActivated << " visible=" << editor->bVisible
        << " hint=" << editor->bHintPresent;
    // A missing hint answers as an empty, hidden one.
    out << " hintText=" << (editor->HintSprite() ? Utf8(editor->HintSprite()->GetText()) : std::string())
        << " hintShown=" << (editor->HintSprite() && editor->HintSprite()->IsVisible());
    if (editor->HintSprite() && editor->HintSprite()->IsVisible()) {
      {
        out << " hintAt=" << editor->HintSprite()->GetX() << ',' << editor->HintSprite()->GetPosition().y
            << " hintH=" << editor->HintSprite()->GetTextHeight();
      }
    }
    out << " allowed=" << Utf8(editor->GetAllowedChars())
        << " forbidden=" << Utf8(editor->GetForbiddenChars())
        << " invalid=" << content->HasInvalidChars() << " allowsQ=" << content->IsCharAllowed(u'Q');
    void* const* tools = editor->GetToolObjects();
    out << " tools=" << (tools[0] != nullptr) << (tools[1] != nullptr) << (tools[2] != nullptr)
        << ' ' << editor->GetFormatToolBarScale() << " busy=" << (editor->GetBusyStrip() != nullptr)
        << " children=" << editor->GetChildCount();
    out << " lines=" << content->HasVisibleLines() << ' ' << content->FirstVisibleLine() << '-'
        << content->LastVisibleLine();
    if (editor->bActivated) {
      RTextEditState& state = RTextEditState::GetInstance();
      out << " caret=" << state.GetCaretPosition() << " sel=" << GetTextSelectionStart()
          << '+' << GetTextSelectionLength();
      // An active box holds its bars either way.
      for (RGUIScrollBarV* bar : {editor->GetVBar(), editor->GetHBar()}) {
        if (!bar) continue;
        out << " bar=" << bar->GetMinimum() << ',' << bar->GetTotal() << ',' << bar->GetPageSize()
            << ',' << bar->GetLineStep() << ',' << bar->iWidth << 'x' << bar->iHeight << ','
            << bar->bVisible;
      }
    }
    std::unique_ptr<RXMLTag> xml(editor->SaveXml());
    out << "\nxml=" << Utf8(xml->ToString(true, true));
    RSvgDocument svg(RRectF{0, 0, 800, 600}, RColorRGBA(255, 255, 255, 255));
    RRectF r{0, 0, 800, 600};
    editor->ExportSvg(r, 1.0f, &svg.GetRoot());
    out << "\nsvg=" << Utf8(svg.GetRoot().ToString(true, true));
    out << "\nposts=";
    for (int id : receiver->posts) out << id << ' ';
    receiver->posts.clear();
    return out.str();
  }

  std::vector<std::string> Run(bool singleLine, bool warm, uint32_t seed, int steps) {
    StartRun(singleLine, warm);
    std::mt19937 random(seed);
    std::unique_ptr<RTextChangeInfo> record;
    std::vector<std::string> transcript;
    editor->SetText(RandomText(random).c_str());
    Frame();
    transcript.push_back(Observe());
    for (int i = 0; i < steps; ++i) {
      Step(random, record);
      transcript.push_back(Observe());
    }
    record.reset();
    EndRun();
    return transcript;
  }

  // Seeds enough that each kind of box meets every operation (checked at
  // the end); each step of each run is observed whole.
  void ExpectSameRuns(bool singleLine) {
    opsSeen.reset();
    for (uint32_t seed = 1; seed <= 2; ++seed) {
      const std::vector<std::string> warm = Run(singleLine, true, seed, 40);
      const std::vector<std::string> slim = Run(singleLine, false, seed, 40);
      ASSERT_EQ(warm.size(), slim.size());
      for (size_t i = 0; i < warm.size(); ++i) {
        if (warm[i] != slim[i]) {
          // The first line that differs, not the whole transcript.
          std::istringstream a(warm[i]);
          std::istringstream b(slim[i]);
          std::string la;
          std::string lb;
          while (std::getline(a, la) && std::getline(b, lb) && la == lb) {
          }
          FAIL() << "seed " << seed << ", step " << i << "\nwarm: " << la << "\nslim: " << lb;
        }
      }
    }
    EXPECT_TRUE(opsSeen.all()) << opsSeen;
  }

  // What a box answers without its content being asked for: text and
  // format queries, sizes, the stored and exported forms, the change record.
  std::string ObserveQueries() {
    std::ostringstream out;
    const int length = editor->GetTextLength();
    out << "text=" << Utf8(editor->GetText()) << " len=" << length << " has=" << editor->HasText()
        << " rtl=" << editor->HasRtlText() << " cjk=" << editor->UsesCjkFont()
        << " shaped=" << editor->UsesShapedFont();
    out << " fmt=" << editor->GetBold() << editor->GetItalic() << editor->GetUnderline()
        << editor->GetStrikeOut() << ' ' << editor->GetTextHeight() << ' '
        << int(editor->GetTextColor().r) << ',' << int(editor->GetTextColor().a) << ' '
        << int(editor->GetSelectionColor().a) << ' ' << Utf8(editor->GetFontName()) << ' '
        << editor->GetAlignment() << ' ' << editor->GetSignificance() << ' '
        << editor->GetUserChanges();
    out << " max=" << editor->GetMaximumWidth() << 'x' << editor->GetMaximumHeight()
        << " size=" << editor->iWidth << 'x' << editor->iHeight << " visible=" << editor->bVisible
        << " shown=" << editor->IsShown() << " fade=" << editor->GetFade()
        << " allowed=" << Utf8(editor->GetAllowedChars())
        << " forbidden=" << Utf8(editor->GetForbiddenChars());
    std::set<std::u16string> fonts;
    std::unique_ptr<RXMLTag> html(editor->ToHtml(true, fonts));
    out << "\nhtml=" << Utf8(html->ToString(true, true)) << " fonts=" << fonts.size()
        << " markup=" << Utf8(editor->GetInlineMarkupText());
    std::unique_ptr<RTextChangeInfo> record(editor->GetTextChangeInfo());
    out << "\nrecord=" << Utf8(record->sText) << ' ' << record->uCursorPos << ' '
        << record->format.Equals(editor->GetTextFormat());
    std::unique_ptr<RXMLTag> xml(editor->SaveXml());
    out << "\nxml=" << Utf8(xml->ToString(true, true));
    return out.str();
  }

  std::bitset<20> opsSeen;
  RMemoryClipboard clipboard;
  TestControl* root = nullptr;
  Receiver* receiver = nullptr;
  RGUIEditTextMultiline* editor = nullptr;
};

TEST_F(RestingEditorTest, ASlimTitleBoxAnswersAsAWarmOneThroughRandomWork) {
  ExpectSameRuns(false);
}

TEST_F(RestingEditorTest, ASlimSingleLineBoxAnswersAsAWarmOneThroughRandomWork) {
  ExpectSameRuns(true);
}

// What a box holds at each stage of its life: a laid-out title holds no
// bars, drag state, hint or GPU record; a press and editing make them,
// leaving gives them back;
// drawing makes the GPU record, leaving the screen gives it back.
TEST_F(RestingEditorTest, ARestingBoxHoldsOnlyItsTextAndLayout) {
  StartRun(false, false);
  editor->SetSizeLimits(true, 6, 60, 300, 30, 200, 4, false);
  editor->SetText(u"A node title of some forty characters");
  Frame();
  RTextRenderMLineMFormat& layout = editor->GetContent()->layout;
  EXPECT_FALSE(editor->HasScrollBars());
  EXPECT_EQ(editor->HintSprite(), nullptr);
  EXPECT_EQ(layout.gpuCache.Find(), nullptr);
  EXPECT_FALSE(layout.mpLines.empty());
  EXPECT_FALSE(editor->HasScrollState());

  // A press makes the drag state; leaving edit mode gives it back.
  Click();
  EXPECT_TRUE(editor->HasScrollState());
  editor->SetActivated(true, nullptr, true, false);
  Frame();
  EXPECT_TRUE(editor->HasScrollBars());
  RTextEditState::GetInstance().ClearSelection();
  editor->GetContent()->SetCaretPosition(editor->GetTextLength());
  Type(u" more");
  editor->SetActivated(false, nullptr, true, false);
  Frame();
  EXPECT_FALSE(editor->HasScrollBars());
  EXPECT_FALSE(editor->HasScrollState());

  layout.GpuCache();
  editor->SetVisible(false);
  EXPECT_EQ(layout.gpuCache.Find(), nullptr);
  EXPECT_EQ(editor->GetText(), std::u16string(u"A node title of some forty characters more"));
}

// A title made in the program (inner margins of 2, scrolling allowed, as
// the map editor makes one) and one read from a file (no inner margins,
// no scrolling) measure their content once each: at rest neither needs a
// bar nor keeps the side record, the made one is its margins larger, and
// each shows its text inset by its margins, centred as its box is.
TEST_F(RestingEditorTest, AMadeTitleMeasuresItsMarginsOnceAndRestsWithoutBars) {
  struct Case {
    const char* name;
    float margin;
    bool allowVerticalScroll;
  };
  float readWidth = 0;
  float readHeight = 0;
  for (const Case& c : {Case{"read", 0, false}, Case{"made", 2, true}}) {
    SCOPED_TRACE(c.name);
    StartRun(false, false);
    editor->SetSizeLimits(true, 6, 50, 801, 20, 801, 500, c.allowVerticalScroll);
    editor->SetContentMargins(c.margin, c.margin);
    editor->SetAlignment(1);
    editor->SetText(u"Item 5.6 plan for the quarterly review");
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(editor->HasScrollBars());
    EXPECT_FALSE(editor->HasPanelExtras());
    RGUITextMultilineContent* content = editor->GetContent();
    const float textWidth = content->layout.GetWidth();
    const float textHeight = content->layout.GetHeight();
    EXPECT_EQ(editor->iWidth, textWidth + 2 * c.margin);
    EXPECT_EQ(editor->iHeight, textHeight + 2 * c.margin);
    // Where the content's text starts inside the box.
    EXPECT_EQ(editor->GetContentOffsetX() + content->iRelativeX, c.margin);
    EXPECT_EQ(editor->GetContentOffsetY() + content->iRelativeY, c.margin);
    if (c.margin == 0) {
      readWidth = editor->iWidth;
      readHeight = editor->iHeight;
    } else {
      EXPECT_EQ(editor->iWidth, readWidth + 2 * c.margin);
      EXPECT_EQ(editor->iHeight, readHeight + 2 * c.margin);
    }
  }
}

// A box that counts the content measures its layout passes ask for.
class CountingEditor : public RGUIEditTextMultiline {
 public:
  using RGUIEditTextMultiline::RGUIEditTextMultiline;
  bool UpdateContentBounds(bool force) override {
    ++measures;
    return RGUIPanel::UpdateContentBounds(force);
  }
  int measures = 0;
};

// A title's first layout pass (a map just read lays out each once) sizes
// its box to the text and measures the content once, where the content
// stands after it: the box rests as a measure asked for again leaves it
// (no bars, the text inset by its margins where its alignment puts it).
TEST_F(RestingEditorTest, ATitlesFirstPassMeasuresItsContentOnce) {
  struct Case {
    const char* name;
    float margin;
    bool allowVerticalScroll;
    int8_t alignV;
    float minHeight;
    const char16_t* text;
  };
  const Case cases[] = {
      {"read, one line", 0, false, 1, 20, u"Item 5.6 plan"},
      {"read, three lines, middle of a taller box", 0, false, 1, 160,
       u"Item 5.6\nplan for the\nquarterly review"},
      {"made, top of a taller box", 2, true, 0, 160, u"Item 5.6 plan"},
      {"read, two lines, bottom of a taller box", 0, false, 2, 160, u"Item\nplan"},
      {"made, two lines, bottom of a taller box", 2, true, 2, 160, u"Item\nplan"},
      {"made, middle of a taller box", 2, true, 1, 160, u"Item 5.6 plan"},
      {"made, text taller than the least height", 2, true, 1, 20,
       u"one\ntwo\nthree\nfour\nfive"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartRun(false, false);
    root->RemoveChild(editor);
    delete editor;
    auto* box = new CountingEditor(1, 2, 3, 4, receiver, true);
    editor = box;
    box->SetPosition(100, 100);
    box->SetSize(300, 120);
    root->AddChild(box);
    box->SetSizeLimits(true, 6, 50, 801, c.minHeight, 801, 500, c.allowVerticalScroll);
    box->SetContentMargins(c.margin, c.margin);
    box->contentAlignV = c.alignV;
    box->SetText(c.text);
    box->measures = 0;
    box->Update();
    EXPECT_EQ(box->measures, 1);
    RGUITextMultilineContent* content = box->GetContent();
    EXPECT_EQ(box->iWidth, content->layout.GetWidth() + 2 * c.margin);
    // The least height was given before the margins: the box holds it inside them.
    EXPECT_EQ(box->iHeight, std::max(content->layout.GetHeight(), c.minHeight) + 2 * c.margin);
    EXPECT_EQ(content->iHeight, content->layout.GetHeight());
    EXPECT_FALSE(box->HasScrollBars());
    // Where the content's text starts inside the box.
    const float x = box->GetContentOffsetX() + content->iRelativeX;
    const float y = box->GetContentOffsetY() + content->iRelativeY;
    EXPECT_EQ(x, c.margin);
    if (c.minHeight <= content->iHeight) EXPECT_EQ(y, c.margin);
    // In a taller box the text stands where its alignment puts it inside
    // the margins.
    const float inside = box->iHeight - 2 * c.margin - content->iHeight;
    if (c.alignV == 2) EXPECT_EQ(y, c.margin + inside);
    if (c.alignV == 1) EXPECT_EQ(y, c.margin + inside / 2);
    // Measured again on demand, and after later passes: nothing moves.
    box->UpdateContentBounds(true);
    EXPECT_EQ(box->GetContentOffsetX() + content->iRelativeX, x);
    EXPECT_EQ(box->GetContentOffsetY() + content->iRelativeY, y);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(box->GetContentOffsetX() + content->iRelativeX, x);
    EXPECT_EQ(box->GetContentOffsetY() + content->iRelativeY, y);
    EXPECT_FALSE(box->HasScrollBars());
  }
}

// A hint set after layout passes (or emptied, given back and set again) is
// made hidden and shows, at the next pass, where a box that held it all
// along shows it; its sprite lives in the side record.
TEST_F(RestingEditorTest, AHintSetLateShowsWhereAnEarlyOneDoes) {
  struct Seen {
    bool visible;
    float x, y, height;
    bool operator==(const Seen&) const = default;
  };
  auto run = [&](bool singleLine, bool early) {
    StartRun(singleLine, false);
    if (early) editor->SetHint(u"Type a title");
    editor->SetText(u"A title");
    Frame();
    editor->SetSize(260, 90);
    editor->SetText(u"");
    Frame();
    if (!early) {
      editor->SetHint(u"Type a title");
      // Made hidden: nothing shows before the pass places it.
      EXPECT_FALSE(editor->HintSprite()->IsVisible());
    }
    Frame();
    const RSpriteTextSingleline* hint = editor->HintSprite();
    EXPECT_NE(hint, nullptr);
    std::vector<Seen> seen{{hint->IsVisible(), hint->GetX(), hint->GetPosition().y,
                            hint->GetTextHeight()}};
    // Emptied and given back when the box rests, then set again.
    editor->SetHint(u"");
    editor->SetActivated(true, nullptr, true, false);
    editor->SetActivated(false, nullptr, true, false);
    Frame();
    EXPECT_EQ(editor->HintSprite(), nullptr);
    editor->SetHint(u"Type a title");
    Frame();
    hint = editor->HintSprite();
    seen.push_back({hint->IsVisible(), hint->GetX(), hint->GetPosition().y,
                    hint->GetTextHeight()});
    EndRun();
    return seen;
  };
  for (bool singleLine : {false, true}) {
    const std::vector<Seen> early = run(singleLine, true);
    const std::vector<Seen> late = run(singleLine, false);
    EXPECT_TRUE(early == late) << "single line " << singleLine;
    EXPECT_TRUE(early[0].visible);
    EXPECT_TRUE(early[1].visible);
  }
}

// A box that was only built holds no content until something needs one: a
// box made with its content (eager) or kept warm answers every query, its
// stored and exported forms the same through steps that do not need the
// content; then a frame makes it, and the whole box answers the same again.
TEST_F(RestingEditorTest, ABoxMakesItsContentOnlyWhenItNeedsOne) {
  enum Mode { kEager, kWarm, kLazy };
  auto run = [&](Mode mode) {
    StartRun(false, mode == kWarm);
    if (mode == kEager) editor->GetContent();
    EXPECT_EQ(editor->HasContent(), mode != kLazy);
    std::vector<std::string> transcript{ObserveQueries()};
    const std::function<void()> steps[] = {
        [&] { editor->SetVisible(false); },
        [&] { editor->SetSize(250, 90); },
        [&] { editor->SetHint(u"Title"); },
        [&] { editor->OnLeftView(); },
        [&] { editor->SetReadOnly(true); },
        [&] { editor->SetReadOnly(false); },
        [&] { editor->SetBackgroundColor(RColorRGBA(10, 20, 30, 255)); },
        [&] { editor->SetPosition(40, 60); },
        [&] { editor->Update(); },  // hidden: no layout pass
        [&] { editor->SetVisible(true); },
    };
    for (const auto& step : steps) {
      step();
      transcript.push_back(ObserveQueries());
    }
    EXPECT_EQ(editor->HasContent(), mode != kLazy);
    Frame();
    EXPECT_TRUE(editor->HasContent());
    EXPECT_EQ(editor->GetChild(0), editor->GetContent());
    transcript.push_back(Observe());
    editor->SetText(u"Plan review");
    Frame();
    transcript.push_back(Observe());
    EndRun();
    return transcript;
  };
  const std::vector<std::string> eager = run(kEager);
  const std::vector<std::string> warm = run(kWarm);
  const std::vector<std::string> lazy = run(kLazy);
  ASSERT_EQ(eager.size(), lazy.size());
  for (size_t i = 0; i < lazy.size(); ++i) {
    EXPECT_EQ(eager[i], lazy[i]) << "step " << i;
    EXPECT_EQ(warm[i], lazy[i]) << "step " << i;
  }

  // Each way a box is given something makes its content.
  const std::function<void(RGUIEditTextMultiline&)> makers[] = {
      [](RGUIEditTextMultiline& box) { box.SetText(u"x"); },
      [](RGUIEditTextMultiline& box) { box.SetTextHeight(30); },
      [](RGUIEditTextMultiline& box) { box.SetBold(true); },
      [](RGUIEditTextMultiline& box) { box.SetSizeLimits(true, 0, 60, 300, 20, 400, 10, false); },
      [](RGUIEditTextMultiline& box) { box.SetAllowedChars(u"ab"); },
      [](RGUIEditTextMultiline& box) { box.SetFade(false); },
      [](RGUIEditTextMultiline& box) { box.SetEnabled(false, true); },
      [](RGUIEditTextMultiline& box) { box.Update(); },
      [](RGUIEditTextMultiline& box) { box.GetTextLayout(); },
  };
  for (size_t i = 0; i < std::size(makers); ++i) {
    RGUIEditTextMultiline box(true);
    EXPECT_FALSE(box.HasContent());
    makers[i](box);
    EXPECT_TRUE(box.HasContent()) << "maker " << i;
  }
}

// Titles at the edges of what a layout keeps compactly: a slim box and a
// warm one answer alike when laid out, edited, left and scrolled out of
// view, for long, mixed-script, empty and fallback-font titles and for
// text so large that its pen positions need more than 16 bits.
TEST_F(RestingEditorTest, EdgeTitlesAnswerAsInAWarmBox) {
  std::u16string longTitle;
  for (int i = 0; longTitle.size() < 3000; ++i) {
    longTitle += kWords[static_cast<size_t>(i) % std::size(kWords)];
    longTitle += i % 17 == 16 ? u"\n" : u" ";
  }
  struct Row {
    const char* name;
    std::u16string text;
    float height;
    bool wraps;
  };
  const Row rows[] = {
      {"empty", u"", 23.0f, true},
      {"long", longTitle, 23.0f, true},
      {"mixed scripts", u"Plan \u0645\u0631\u062D\u0628\u0627 review \u9879\u76EE 42", 23.0f, true},
      {"fallback font only", u"\u9879\u76EE\u8BA1\u5212\u56E2\u961F", 23.0f, true},
      {"wide advances", u"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 300.0f, false},
      {"one long line", longTitle.substr(0, 900), 23.0f, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto run = [&](bool warm) {
      StartRun(false, warm);
      std::vector<std::string> transcript;
      editor->SetSizeLimits(row.wraps, 0, 60, row.wraps ? 300 : 100000, 20, 400, 10, false);
      editor->SetTextHeight(row.height);
      editor->SetText(row.text.c_str());
      Frame();
      transcript.push_back(Observe());
      editor->SetActivated(true, nullptr, true, false);
      Frame();
      Key(35, false);  // End
      Type(u"x");
      Frame();
      transcript.push_back(Observe());
      editor->SetActivated(false, nullptr, true, false);
      Frame();
      editor->OnLeftView();
      editor->SetPosition(100, 5000);  // out of view
      Frame();
      transcript.push_back(Observe());
      editor->SetPosition(100, 100);
      Frame();
      transcript.push_back(Observe());
      EndRun();
      return transcript;
    };
    const std::vector<std::string> warm = run(true);
    const std::vector<std::string> slim = run(false);
    ASSERT_EQ(warm.size(), slim.size());
    for (size_t i = 0; i < warm.size(); ++i) EXPECT_EQ(warm[i], slim[i]) << "step " << i;
  }
}

// A box's content, made long after the box, starts its fade from the frame
// the box was made at (kept in the word that later points to the content).
TEST_F(RestingEditorTest, ALateContentStartsItsFadeAtTheBoxsMakingTime) {
  const int64_t times[] = {0, 1, 100000, int64_t{1} << 40, (int64_t{1} << 61) + 3};
  for (int64_t made : times) {
    RAppClock::SetFrameTime(made);
    RGUIEditTextMultiline box(true);
    RAppClock::SetFrameTime(made + 5000);
    EXPECT_FALSE(box.HasContent());
    EXPECT_EQ(box.GetContent()->layout.tLastFadeStep, made);
    EXPECT_EQ(box.MadeContent(), box.GetContent());
    EXPECT_EQ(box.GetChild(0), box.GetContent());
  }
  RAppClock::SetFrameTime(100000);
}

// Every box starts with the same height and paragraph runs and shares one
// frozen copy of them while it holds exactly those: laying a title out
// keeps sharing them; a change makes the box's own, and the others keep
// answering as before.
TEST_F(RestingEditorTest, BoxesShareTheirStartingRunsUntilTheyChangeThem) {
  StartRun(false, false);
  auto other = std::make_unique<RGUIEditTextMultiline>(true);
  editor->SetSizeLimits(true, 6, 60, 300, 30, 200, 4, false);
  editor->SetText(u"A node title of some forty characters");
  Frame();
  const RSpriteTextFormat& format = editor->GetContent()->layout.format;
  const RSpriteTextFormat& second = other->GetContent()->layout.format;
  for (const RSpriteTextFormat* f : {&format, &second}) {
    EXPECT_TRUE(f->mpTextHeight.IsShared());
    EXPECT_TRUE(f->mpParagraph.IsShared());
  }
  EXPECT_EQ(editor->GetTextHeightAt(5), 23.0f);
  EXPECT_EQ(editor->GetAlignment(), 0);

  editor->SetTextHeight(30.0f);
  editor->SetAlignment(2);
  Frame();
  // The box no longer holds the starting runs (a whole-text value may be
  // shared with other boxes that hold the same, never with the others').
  EXPECT_NE(&*format.mpTextHeight.begin(), &*second.mpTextHeight.begin());
  EXPECT_NE(&*format.mpParagraph.begin(), &*second.mpParagraph.begin());
  EXPECT_EQ(editor->GetTextHeightAt(5), 30.0f);
  EXPECT_EQ(editor->GetAlignment(), 2);
  EXPECT_TRUE(second.mpTextHeight.IsShared());
  EXPECT_EQ(other->GetTextHeightAt(0), 23.0f);
  EXPECT_EQ(other->GetAlignment(), 0);

  // A copy of a shared format shares too, and answers the same.
  const RSpriteTextFormat copy = other->GetTextFormat();
  EXPECT_TRUE(copy.mpTextHeight.IsShared());
  EXPECT_TRUE(copy.Equals(second));
}

}  // namespace

// The character rule and the companions are records of their own: a box
// without a rule holds none, an editing box holds its companions only while
// it is edited, and a rule set back to nothing gives its record back.
TEST_F(RestingEditorTest, RuleAndCompanionsAreHeldOnlyWhileTheyExist) {
  StartRun(false, false);
  RGUITextMultilineContent* content = editor->GetContent();
  editor->SetText(u"Plan (2024)");
  Frame();
  EXPECT_EQ(content->pCharRules, nullptr);
  EXPECT_FALSE(editor->HasEditAttachedControls());

  struct Row {
    const char16_t* allowed;
    const char16_t* forbidden;
    bool held;
    bool invalid;
  };
  const Row rows[] = {
      {u"", u"", false, false},
      {u"Plan ()2024", u"", true, false},
      {u"", u"()", true, true},
      {u"abc", u"", true, true},
      {u"", u"", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.allowed) + "|" + Utf8(row.forbidden));
    editor->SetAllowedChars(row.allowed);
    editor->SetForbiddenChars(row.forbidden);
    EXPECT_EQ(content->pCharRules != nullptr, row.held);
    EXPECT_EQ(content->HasInvalidChars(), row.invalid);
    EXPECT_EQ(editor->GetAllowedChars().empty(), row.allowed[0] == 0);
    EXPECT_EQ(editor->GetForbiddenChars().empty(), row.forbidden[0] == 0);
  }

  // Typing meets the rule whether or not the record was made before.
  editor->SetForbiddenChars(u"x");
  editor->SetActivated(true, nullptr, true, false);
  Frame();
  RTextEditState::GetInstance().ClearSelection();
  content->SetCaretPosition(editor->GetTextLength());
  Type(u"xyx");
  EXPECT_EQ(editor->GetText(), std::u16string(u"Plan (2024)y"));

  TestControl companion;
  editor->AddCompanionControl(&companion);
  EXPECT_EQ(editor->EditAttachedControls(), (std::set<RGUIControl*>{&companion}));
  editor->SetActivated(false, nullptr, true, false);
  Frame();
  EXPECT_FALSE(editor->HasEditAttachedControls());
}

// A theme gives many titles one look: boxes that hold the same whole-text
// colour, font and height share one kept copy of those runs, answer and
// save as before, and a box that changes a range makes its own without
// touching the others. A box kept warm holds its own runs.
TEST_F(RestingEditorTest, BoxesShareAWholeTextLookUntilOneChangesIt) {
  // Values other tests kept fill no room this test needs.
  RSharedRunMaps::StartOver();
  auto make = [](bool warm) {
    auto box = std::make_unique<RGUIEditTextMultiline>(true);
    if (warm) box->SetKeepWarm(true);
    box->SetSizeLimits(true, 0, 60, 300, 20, 400, 10, false);
    box->SetText(u"Quarterly plan review");
    box->SetTextColor(RColorRGBA(20, 20, 20, 255));
    box->SetFont(u"LiberationSerif");
    box->SetTextHeight(27);
    box->GetContent()->LayoutIfDirty();
    return box;
  };
  auto a = make(false);
  auto b = make(false);
  auto warm = make(true);
  const RSpriteTextFormat& fa = a->GetContent()->layout.format;
  const RSpriteTextFormat& fb = b->GetContent()->layout.format;
  const RSpriteTextFormat& fw = warm->GetContent()->layout.format;
  EXPECT_TRUE(fa.mpTextColor.IsShared());
  EXPECT_TRUE(fa.mpTextFont.IsShared());
  EXPECT_TRUE(fa.mpTextHeight.IsShared());
  EXPECT_EQ(&*fa.mpTextColor.begin(), &*fb.mpTextColor.begin());
  EXPECT_EQ(&*fa.mpTextFont.begin(), &*fb.mpTextFont.begin());
  EXPECT_FALSE(fw.mpTextColor.IsShared());
  EXPECT_FALSE(fw.mpTextFont.IsShared());
  auto xmlOf = [](RGUIEditTextMultiline& box) {
    std::unique_ptr<RXMLTag> xml(box.SaveXml());
    return Utf8(xml->ToString(true, true));
  };
  EXPECT_EQ(xmlOf(*a), xmlOf(*warm));
  EXPECT_EQ(Utf8(a->GetFontNameAt(3)), "LiberationSerif");

  a->SetTextColorRange(RColorRGBA(200, 20, 20, 255), 0, 9);
  a->GetContent()->LayoutIfDirty();
  EXPECT_FALSE(fa.mpTextColor.IsShared());
  EXPECT_EQ(a->GetTextColorAt(2), RColorRGBA(200, 20, 20, 255));
  EXPECT_EQ(a->GetTextColorAt(12), RColorRGBA(20, 20, 20, 255));
  EXPECT_EQ(b->GetTextColorAt(2), RColorRGBA(20, 20, 20, 255));
  EXPECT_TRUE(fb.mpTextColor.IsShared());
  EXPECT_EQ(xmlOf(*b), xmlOf(*warm));
}
