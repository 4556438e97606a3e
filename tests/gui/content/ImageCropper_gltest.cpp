// The image viewer and the image cropper driven through whole frames as the
// shell runs them (deletion step, top-layer queue, the input ring and the
// posts, layout and ticks, drawing): the crop frame each rotation and
// mirroring opens with, what applying sends, dragging and resizing the
// frame against the picture's edges, closing without applying, and a crop
// out of range. Screenshots per skin of the open viewer and cropper.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/RStringUtils.h"
#include "gui/content/RGUIImageCropper.h"
#include "gui/content/RGUIImageView.h"
#include "gui/content/RGUIImageViewer.h"
#include "gui/content/RGuiContentSetup.h"
#include "gui/core/RGUIButton.h"
#include "gui/core/RGUIControlTypes.h"
#include "gui/core/RGUIRegistry.h"
#include "gui/core/RPointerState.h"
#include "gui/widgets/RGUIResizer.h"
#include "support/SheetHarness.h"

namespace {

using ImageProbe::Picture;

constexpr int kCropId = 71;
constexpr int kCancelId = 72;
constexpr float kPictureW = 300;
constexpr float kPictureH = 200;
const char16_t kPicture[] = u"App/ZozuVedOdod";

struct Received {
  int id = 0;
  RRectF crop;   // top, left, bottom, right
  RRectF frame;  // the frame's rectangle in content units
};

class CropReceiver : public TestControl {
 public:
  bool OnCommand(int id, RGUIControl*, void* data1, void* data2) override {
    Received r;
    r.id = id;
    if (id == kCropId && data1 && data2) {
      const float* f = static_cast<const float*>(data1);
      r.crop = {f[0], f[1], f[2], f[3]};
      r.frame = *static_cast<const RRectF*>(data2);
    }
    received.push_back(r);
    return true;
  }
  std::vector<Received> received;
};

class ImageCropperTest : public SheetHarness {
 protected:
  ImageCropperTest() {
    drawAdvancesFrames = false;
    sheetHasTopLayer = true;
  }

  void SetUp() override {
    SheetHarness::SetUp();
    InstallGuiContent();
    ASSERT_TRUE(RAnimation::LoadAnimations(
        {u"GUI/CheckBoxes/Simple", u"GUI/ScrollBars/Mobile", u"GUI/ScrollBars/Default"}));
    NewRoot();
    app.onEvent = [this](const RInputEvent& event) {
      const std::vector<RGUIControl*> layer = GetTopLayerOrder();
      for (auto it = layer.rbegin(); it != layer.rend(); ++it) {
        if (!IsControlAlive(*it) || !(*it)->bVisible) continue;
        if ((*it)->HandleInput(Sheet(), 1.0f, &event, true)) return;
      }
      root->HandleInput(Sheet(), 1.0f, &event, true);
    };
  }

  void TearDown() override {
    app.onEvent = nullptr;
    SheetHarness::TearDown();
  }

  // A node stand-in under the root holding the picture at (0, 0), as the
  // map's content wrapper holds it; a receiver beside it.
  void MakePicture(const RRectF& crop, bool flipH, bool flipV, float rotation,
                   float width = kPictureW, float height = kPictureH) {
    NewRoot();
    node = new TestControl();
    node->SetPosition(40, 40);
    node->SetSize(width, height);
    root->AddChild(node);
    node->AddChild(new TestControl());
    picture = new RGUIImageView(true);
    picture->SetResourceImage(kPicture, flipH, flipV, rotation);
    picture->SetCropping(crop);
    picture->SetSize(width, height);
    node->AddChild(picture);
    node->AddChild(new TestControl());
    receiver = new CropReceiver();
    root->AddChild(receiver);
  }

  RGUIImageCropper* OpenCropper() {
    auto* cropper = new RGUIImageCropper(true);
    cropper->OpenForImage(picture, kCropId, kCancelId, receiver);
    Frames(3);
    // The zoom to fit animates; gestures count in the settled zoom.
    for (int i = 0; i < 100 && cropper->IsZoomAnimating(); ++i) Frame();
    return cropper;
  }

  // One frame of the shell.
  void Frame() {
    DeleteQueuedControls();
    ProcessTopLayerQueue();
    RAppClock::SetFrameTime(RAppClock::GetFrameTime() + 16);
    RInput::DispatchPending(&app);
    for (RGUIControl* top : GetTopLayerOrder()) {
      if (!IsControlAlive(top)) continue;
      // Fades count from the monotonic clock, which these frames do not
      // follow.
      top->SetFade(false);
      top->Update();
      if (top->bVisible) top->Tick();
    }
    // The frame's drawing of the top layer (a closed viewer gives its
    // picture back here); the screenshots read the sheet themselves.
    glBindFramebuffer(GL_FRAMEBUFFER, target->GetFramebuffer());
    glEnable(GL_SCISSOR_TEST);
    SetClipRect(Sheet());
    for (RGUIControl* top : GetTopLayerOrder()) {
      if (!IsControlAlive(top)) continue;
      RRectF rect = Sheet();
      top->Draw(rect, 1.0f);
    }
    glDisable(GL_SCISSOR_TEST);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  // Pointer input as the window's callbacks deliver it: the pointer's
  // place recorded, the record pushed into the ring, a frame.
  void Push(uint32_t message, RPointF p) {
    SetLastPointerPosition(p.x, p.y);
    RInputEvent event;
    event.uMessage = message;
    event.fX = event.fRawX = p.x;
    event.fY = event.fRawY = p.y;
    event.bHasPosition = true;
    event.iPointerCount = 1;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frame();
  }
  void Escape() {
    RInputEvent event;
    event.uMessage = 9999;
    event.tTime = RAppClock::GetFrameTime();
    ASSERT_TRUE(RInput::PushInputEvent(event));
    Frame();
  }
  // A press, a move in steps to the end point, a release.
  void Drag(RPointF from, RPointF to) {
    Push(513, from);
    for (int i = 1; i <= 8; ++i) {
      Push(512, {from.x + (to.x - from.x) * i / 8, from.y + (to.y - from.y) * i / 8});
    }
    Push(514, to);
  }
  // Clicks a button attached to a top-layer panel (it neither scrolls nor
  // zooms with the content).
  void ClickButton(RGUIControl* button) {
    const RPointF c = Centre(AttachedRect(button));
    Push(513, c);
    Push(514, c);
  }
  static RRectF AttachedRect(const RGUIControl* button) {
    const RGUIControl* panel = button->GetParent();
    const float x = panel->iRelativeX + button->iRelativeX;
    const float y = panel->iRelativeY + button->iRelativeY;
    return {y, x, y + button->iHeight, x + button->iWidth};
  }
  static RPointF Centre(const RRectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  static RRectF RectOf(const RGUIControl* c) {
    return {c->iRelativeY, c->iRelativeX, c->iRelativeY + c->iHeight, c->iRelativeX + c->iWidth};
  }
  // The centre of a resizer knob on the screen.
  static RPointF KnobCentre(RGUIResizer* resizer, int knob) {
    const RRectF panel = resizer->GetParent()->GetScreenRect(true, false);
    const RRectF own{panel.top + resizer->iRelativeY, panel.left + resizer->iRelativeX,
                     panel.top + resizer->iRelativeY + resizer->iHeight,
                     panel.left + resizer->iRelativeX + resizer->iWidth};
    return Centre(resizer->sprKnobs[knob].GetScreenRect(own, 1.0f));
  }

  TestControl* node = nullptr;
  RGUIImageView* picture = nullptr;
  CropReceiver* receiver = nullptr;
};

void ExpectRectNear(const RRectF& actual, const RRectF& expected, float tolerance) {
  EXPECT_NEAR(actual.top, expected.top, tolerance);
  EXPECT_NEAR(actual.left, expected.left, tolerance);
  EXPECT_NEAR(actual.bottom, expected.bottom, tolerance);
  EXPECT_NEAR(actual.right, expected.right, tolerance);
}

TEST_F(ImageCropperTest, OpensTheFrameOverTheCropAndApplyingUnmovedSendsTheCropBack) {
  const RRectF cut{0.1f, 0.2f, 0.3f, 0.4f};
  struct Case {
    RRectF crop;
    float rotation;
    bool flipH, flipV;
    // The uncropped picture and the frame's place in it.
    float fullW, fullH, x, y;
    // Rotated by 90 or 270 and mirrored, the opening does not invert the
    // apply mapping: what comes back differs.
    bool sendsCropBack;
  };
  const float third = 1000.0f / 3;
  const Case cases[] = {
      {{0, 0, 0, 0}, 0, false, false, 300, 200, 0, 0, true},
      {cut, 0, false, false, 750, third, 150, third * 0.1f, true},
      {cut, 0, true, false, 750, third, 300, third * 0.1f, true},
      {cut, 0, false, true, 750, third, 150, third * 0.3f, true},
      {cut, 90, false, false, 500, 500, 150, 100, true},
      {cut, 90, true, false, 500, 500, 50, 100, false},
      {cut, 90, false, true, 500, 500, 150, 200, false},
      {cut, 180, false, false, 750, third, 300, third * 0.3f, true},
      {cut, 180, true, false, 750, third, 150, third * 0.3f, true},
      {cut, 180, false, true, 750, third, 300, third * 0.1f, true},
      {cut, 270, false, false, 500, 500, 50, 200, true},
      {cut, 270, true, false, 500, 500, 150, 200, false},
      {cut, 270, false, true, 500, 500, 50, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(int(c.rotation)) + " flipH " +
                 std::to_string(c.flipH) + " flipV " + std::to_string(c.flipV));
    MakePicture(c.crop, c.flipH, c.flipV, c.rotation);
    RGUIImageCropper* cropper = OpenCropper();
    ASSERT_EQ(picture->GetParent(), cropper);
    EXPECT_EQ(picture->GetCropping(), RRectF());
    ExpectRectNear(RectOf(picture), {0, 0, c.fullH, c.fullW}, 0.01f);
    ExpectRectNear(RectOf(cropper->GetFrame()), {c.y, c.x, c.y + 200, c.x + 300}, 0.01f);

    ClickButton(cropper->GetApplyButton());
    ASSERT_EQ(receiver->received.size(), 1u);
    EXPECT_EQ(receiver->received[0].id, kCropId);
    ExpectRectNear(receiver->received[0].frame, {c.y, c.x, c.y + 200, c.x + 300}, 0.01f);
    const RRectF sent = receiver->received[0].crop;
    if (c.sendsCropBack) {
      ExpectRectNear(sent, c.crop, 1e-4f);
    } else {
      EXPECT_FALSE(std::fabs(sent.left - c.crop.left) < 1e-4f &&
                   std::fabs(sent.top - c.crop.top) < 1e-4f);
    }
    EXPECT_FALSE(cropper->IsOpen());
    // The picture goes home at the next drawing, to its place.
    Frame();
    EXPECT_EQ(picture->GetParent(), node);
    EXPECT_EQ(node->GetChildIndex(picture), 1);
  }
}

TEST_F(ImageCropperTest, DraggingTheFrameFollowsThePointerAndStopsAtThePictureEdges) {
  struct Case {
    const char* name;
    RPointF by;
    // The frame's expected place; -1 leaves a coordinate unchecked.
    float x, y;
    // Instead: moved by the pointer's way in content units.
    bool follows;
  };
  // Frame 300 x 200 at (150, 33.3) in a picture of 750 x 333.3.
  const float third = 1000.0f / 3;
  const Case cases[] = {
      {"within the picture", {60, 20}, 0, 0, true},
      {"past the right edge", {900, 0}, 450, -1, false},
      {"past the left edge", {-900, 0}, 0, -1, false},
      {"past the bottom edge", {0, 700}, -1, third - 200, false},
      {"past the top edge", {0, -700}, -1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePicture({0.1f, 0.2f, 0.3f, 0.4f}, false, false, 0);
    RGUIImageCropper* cropper = OpenCropper();
    RGUIImageView* frame = cropper->GetFrame();
    const RPointF from = Centre(frame->GetScreenRect(true, false));
    const float zoom = cropper->GetZoomValue();
    // Zoomed to fit, so that a screen unit is not a content unit.
    ASSERT_GT(std::fabs(zoom - 1), 0.05f);
    Drag(from, {from.x + c.by.x, from.y + c.by.y});
    const float x = c.follows ? 150 + c.by.x * zoom : c.x;
    const float y = c.follows ? third * 0.1f + c.by.y * zoom : c.y;
    if (x >= 0) {
      EXPECT_NEAR(frame->iRelativeX, x, 0.01f);
    }
    if (y >= 0) {
      EXPECT_NEAR(frame->iRelativeY, y, 0.01f);
    }
    EXPECT_EQ(frame->iWidth, 300);
    EXPECT_EQ(frame->iHeight, 200);
    // The shades follow the frame: the left band ends at its left edge,
    // the upper band at its top.
    const RRectF f = frame->GetScreenRect(true, false);
    EXPECT_NEAR(cropper->GetShade(2).GetX() + cropper->GetShade(2).GetWidth(), f.left, 0.01f);
    EXPECT_NEAR(cropper->GetShade(0).GetY() + cropper->GetShade(0).GetHeight(), f.top, 0.01f);
    EXPECT_TRUE(receiver->received.empty());
  }
}

TEST_F(ImageCropperTest, TheResizerKeepsTheFrameBetween25AndThePicture) {
  struct Case {
    const char* name;
    int knob;
    RPointF by;
    RRectF frame;
  };
  // Frame 300 x 200 at (150, 33.3) in a picture of 750 x 333.3.
  const float third = 1000.0f / 3;
  const Case cases[] = {
      {"bottom right far out", RGUIResizer::kBottomRight, {900, 900},
       {third * 0.1f, 150, third, 750}},
      {"top left far out", RGUIResizer::kTopLeft, {-900, -900}, {0, 0, third * 0.7f, 450}},
      {"bottom right far in", RGUIResizer::kBottomRight, {-900, -900},
       {third * 0.1f, 150, third * 0.1f + 25, 175}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePicture({0.1f, 0.2f, 0.3f, 0.4f}, false, false, 0);
    RGUIImageCropper* cropper = OpenCropper();
    const RPointF from = KnobCentre(cropper->GetResizer(), c.knob);
    Drag(from, {from.x + c.by.x, from.y + c.by.y});
    ExpectRectNear(RectOf(cropper->GetFrame()), c.frame, 0.01f);
  }
}

TEST_F(ImageCropperTest, ClosingWithoutApplyingPutsThePictureBack) {
  enum How { kEscape, kCloseButton, kApplyButton };
  struct Case {
    const char* name;
    bool cropper;
    int cropId;
    How how;
    std::vector<int> posts;
  };
  const Case cases[] = {
      {"cropper, Escape", true, kCropId, kEscape, {}},
      {"cropper, the close button", true, kCropId, kCloseButton, {kCancelId}},
      {"cropper without a crop id, the apply button", true, 0, kApplyButton, {}},
      {"viewer, Escape", false, 0, kEscape, {}},
      {"viewer, the close button", false, 0, kCloseButton, {kCancelId}},
  };
  const RRectF cut{0.1f, 0.2f, 0.3f, 0.4f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePicture(cut, false, false, 90);
    RGUIImageViewer* viewer = nullptr;
    if (c.cropper) {
      auto* cropper = new RGUIImageCropper(true);
      cropper->OpenForImage(picture, c.cropId, kCancelId, receiver);
      Frames(3);
      ASSERT_EQ(picture->GetParent(), cropper);
      const RPointF from = Centre(cropper->GetFrame()->GetScreenRect(true, false));
      Drag(from, {from.x + 40, from.y + 30});
      if (c.how == kApplyButton) ClickButton(cropper->GetApplyButton());
      viewer = cropper;
    } else {
      viewer = new RGUIImageViewer(true);
      viewer->OpenForImage(picture, kCancelId, receiver);
      Frames(3);
      ASSERT_EQ(picture->GetParent(), viewer);
    }
    if (c.how == kEscape) Escape();
    if (c.how == kCloseButton) ClickButton(viewer->GetCloseButton());
    EXPECT_FALSE(viewer->IsOpen());
    EXPECT_FALSE(viewer->bVisible);
    Frame();
    std::vector<int> posts;
    for (const Received& r : receiver->received) posts.push_back(r.id);
    EXPECT_EQ(posts, c.posts);
    EXPECT_EQ(picture->GetParent(), node);
    EXPECT_EQ(node->GetChildIndex(picture), 1);
    EXPECT_TRUE(picture->bVisible);
    EXPECT_EQ(picture->GetCropping(), cut);
    EXPECT_EQ(picture->iWidth, kPictureW);
    EXPECT_EQ(picture->iHeight, kPictureH);
  }
}

TEST_F(ImageCropperTest, TheFactoryMakesBothClosedOnTheTopLayer) {
  for (const int type : {RGUIImageViewer::kType, RGUIImageCropper::kType}) {
    SCOPED_TRACE(type);
    RGUIControl* control = CreateControlByType(type, true);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->IsImageViewer(), type == RGUIImageViewer::kType);
    EXPECT_EQ(control->IsImageCropper(), type == RGUIImageCropper::kType);
    Frame();
    EXPECT_TRUE(IsInTopLayer(control));
    EXPECT_FALSE(control->bVisible);
    RInputEvent escape;
    escape.uMessage = 9999;
    EXPECT_FALSE(control->HandleInput(Sheet(), 1.0f, &escape, true));
    control->DeleteLater();
    Frame();
  }
}

TEST_F(ImageCropperTest, ACropOutOfRangeOpensClamped) {
  struct Case {
    const char* name;
    RRectF crop;
    RRectF opensAs;
  };
  const float nan = std::nanf("");
  const Case cases[] = {
      {"top and bottom sum to 1", {0.5f, 0, 0.5f, 0}, {0.49f, 0, 0.49f, 0}},
      {"left and right sum past 1", {0, 0.9f, 0, 0.6f}, {0, 0.588f, 0, 0.392f}},
      {"sides past 1 and below 0", {1.5f, -0.5f, 0, 0}, {0.98f, 0, 0, 0}},
      {"not a number", {nan, 0.25f, 0, 0.25f}, {0, 0.25f, 0, 0.25f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePicture(c.crop, false, false, 0);
    RGUIImageCropper* cropper = OpenCropper();
    const RRectF o = c.opensAs;
    const float fullW = kPictureW / (1 - o.left - o.right);
    const float fullH = kPictureH / (1 - o.top - o.bottom);
    ExpectRectNear(RectOf(picture), {0, 0, fullH, fullW}, fullH * 1e-3f);
    const RRectF frame = RectOf(cropper->GetFrame());
    EXPECT_NEAR(frame.left, o.left * fullW, fullW * 1e-3f);
    EXPECT_NEAR(frame.top, o.top * fullH, fullH * 1e-3f);
    ClickButton(cropper->GetApplyButton());
    ASSERT_EQ(receiver->received.size(), 1u);
    ExpectRectNear(receiver->received[0].crop, o, 1e-3f);
  }
}

// Open them and look: the viewer with the picture zoomed to fit and its
// close button; the cropper with its frame (resizer), the shades around it
// and its close and apply buttons.
TEST_F(ImageCropperTest, ViewerAndCropperScreens) {
  for (const char16_t* skin : {u"Day", u"Night"}) {
    const std::string name = RStringUtils::ToUTF8(skin);
    SCOPED_TRACE(name);
    ASSERT_TRUE(RGUIColorManager::GetInstance().SetSkin(skin));
    const RGUIColorManager& colours = RGUIColorManager::GetInstance();

    MakePicture({}, false, false, 0);
    auto* viewer = new RGUIImageViewer(true);
    viewer->OpenForImage(picture, 0, nullptr);
    Frames(40);
    Picture last = DrawSheet();
    Save(last, "image_viewer_" + name);
    // The background in the content colour beside the picture, the picture
    // (its blue) filling the height, the close button's face at the top
    // right.
    EXPECT_GT(CountNear(last, {300, 10, 400, 60}, colours.GetColor(2), 4), 4500);
    const RColorRGBA blue(80, 150, 230, 255);
    EXPECT_GT(CountNear(last, {100, 300, 200, 400}, blue, 60), 8000);
    EXPECT_GT(CountNear(last, {600, 300, 650, 400}, blue, 60), 3000);
    const RRectF close = AttachedRect(viewer->GetCloseButton());
    EXPECT_GT(close.left, 900);
    EXPECT_LT(close.top, 10);
    EXPECT_GT(CountNear(last, close, colours.GetColor(6), 60), 20);
    Escape();
    Frame();
    EXPECT_EQ(picture->GetParent(), node);

    // Cropped to 160 x 240 out of a square picture of 400 x 400.
    MakePicture({0.1f, 0.2f, 0.3f, 0.4f}, false, false, 0, 160, 240);
    RGUIImageCropper* cropper = OpenCropper();
    Frames(40);
    last = DrawSheet();
    Save(last, "image_cropper_" + name);
    // Inside the frame the picture shows as it is; the shade darkens or
    // lightens it outside.
    const RRectF f = cropper->GetFrame()->GetScreenRect(true, false);
    const RRectF p = picture->GetScreenRect(true, false);
    EXPECT_GT(f.left, p.left + 20);
    const RColorRGBA shade = colours.GetColor(1);
    const RRectF leftBand{(f.top + f.bottom) / 2 - 5, p.left + 2, (f.top + f.bottom) / 2 + 5,
                          f.left - 30};
    EXPECT_GT(CountNear(last, leftBand, shade, 60), 0);
    const RRectF apply = AttachedRect(cropper->GetApplyButton());
    EXPECT_GT(apply.left, 900);
    EXPECT_LT(AttachedRect(cropper->GetCloseButton()).left, 100);
    EXPECT_GT(CountNear(last, apply, colours.GetColor(5), 60), 20);
    Escape();
    Frame();
  }
}

}  // namespace
