/*
 * Tests UI layout, pointer and key routing, drawing and widget tweens by running a real scene
 * without a window. Most tests share a fixture that builds one small canvas, feeds events into the
 * static Input, then runs Frame() so that the scene reacts to them. Results are read back from the
 * widgets, from a click counter, or from the vertices UIDrawer leaves in an ImGui draw list.
 * Screen and Input are global, so their state outlives a test unless it is put back. Events have
 * to be fed before the Frame() that should see them.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include "platform/input/Input.h"
#include "platform/render/Screen.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIDrawer.h"
#include "platform/ui/UISystem.h"
#include "support/TestSupport.h"

using namespace Platform;

// --- Layout ---

struct LayoutCase {
    // Anchors are fractions of the parent, while position and size are in layout units. The size
    // is added to the span between the anchors, so with anchors 0 to 1 a size of -20 on a 1280
    // wide parent gives 1260.
    glm::vec2 anchorMin, anchorMax, pivot, position, size;
    UIRect expected;
};

class RectLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayoutTest, ResolvesAgainstTheParent) {
    // The parent rectangle is passed straight to Resolve, so the object needs neither a canvas nor
    // a parent with a RectTransform.
    const LayoutCase& c = GetParam();
    Scene scene;
    auto& rt = scene.CreateObject("E").AddComponent<RectTransform>();
    rt.anchorMin = c.anchorMin;
    rt.anchorMax = c.anchorMax;
    rt.pivot = c.pivot;
    rt.anchoredPosition = c.position;
    rt.sizeDelta = c.size;
    EXPECT_EQ(rt.Resolve({{0, 0}, {1280, 720}}), c.expected);
}

// First case: the anchor gives (640, 360), the position moves the pivot to (640, 460), and half of
// 200 x 80 on either side gives (540, 420) to (740, 500). Third case: the pivot (1, 1) puts the
// maximum corner at 1280 - 5 and 720 - 5, and the size extends up and left from there.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayoutTest,
    ::testing::Values(
        // centred 200 x 80, 100 below the centre
        LayoutCase{{0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 100},
                   {200, 80},
                   {{540, 420}, {740, 500}}},
        // stretched over the parent with a 10 margin
        LayoutCase{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -20}, {{10, 10}, {1270, 710}}},
        // pinned to the bottom-right corner by its own corner
        LayoutCase{{1, 1}, {1, 1}, {1, 1}, {-5, -5}, {100, 50}, {{1175, 665}, {1275, 715}}},
        // bottom half, full width
        LayoutCase{{0, 0.5f}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 360}, {1280, 720}}}));

TEST(CanvasTest, ScalesTheReferenceLayoutToTheScreen) {
    Scene scene;
    auto& canvas = scene.CreateObject("Canvas").AddComponent<Canvas>();
    Screen::SetSize(1440, 2560);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f);
    EXPECT_EQ(canvas.Rect(), (UIRect{{0, 0}, {720, 1280}}));
    canvas.matchWidthOrHeight = 0.0f;
    Screen::SetSize(360, 2560);
    EXPECT_FLOAT_EQ(canvas.ScaleFactor(), 0.5f) << "width-matched canvas follows the width";
    // The screen size is static, so the reference size is put back for whatever runs next.
    Screen::SetSize(720, 1280);
}

// --- Input routing ---

namespace {

// A 720 x 1280 screen at scale 1: a joystick over the lower half, a button
// in it (drawn later, so on top), and an inactive button at the top.
struct UIFixture : ::testing::Test {
    Scene scene;
    // These point at components owned by the scene, so they are valid only while their objects
    // live. A test that destroys one must not use its pointer afterwards.
    Button* play = nullptr;
    Button* hidden = nullptr;
    Joystick* stick = nullptr;
    int clicks = 0;

    // Creation order matters: a sibling made later is drawn later and is hit first. The pivot
    // keeps its default, so the position places the centre of the widget.
    SceneObject& Widget(const char* name, Transform* parent, glm::vec2 anchorMin,
                        glm::vec2 anchorMax, glm::vec2 position, glm::vec2 size) {
        SceneObject& o = scene.CreateObject(name, parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.anchoredPosition = position;
        rt.sizeDelta = size;
        return o;
    }
    void SetUp() override {
        Screen::SetSize(720, 1280);
        // Clears keys or a held pointer left in the global input, which would otherwise reach the
        // first frame of this test.
        Input::Reset();
        SceneObject& root = scene.CreateObject("Canvas");
        root.AddComponent<Canvas>();
        Transform* c = &root.GetTransform();
        // Anchors from 0.5 to 1 in y give the area from y 640 to 1280 over the full width.
        stick = &Widget("Stick", c, {0, 0.5f}, {1, 1}, {0, 0}, {0, 0}).AddComponent<Joystick>();
        // A drag of 100 pixels is full deflection at scale 1, so the expected values in the tests
        // are simply pixels divided by 100.
        stick->baseRadius = 100.0f;
        // The anchor is (360, 1280), so the centre lies at (360, 1080) and the button spans (210,
        // 1030) to (510, 1130).
        SceneObject& button = Widget("Play", c, {0.5f, 1}, {0.5f, 1}, {0, -200}, {300, 100});
        button.AddComponent<Image>();
        play = &button.AddComponent<Button>();
        play->ClickEvent.Subscribe([this] { ++clicks; });
        // Centred at (360, 100), it spans (210, 50) to (510, 150), well clear of the joystick
        // area.
        SceneObject& h = Widget("Hidden", c, {0.5f, 0}, {0.5f, 0}, {0, 100}, {300, 100});
        hidden = &h.AddComponent<Button>();
        h.SetActive(false);
    }
    void TearDown() override { Input::Reset(); }
    // One frame with the given pointer events already fed.
    void Frame() {
        // The scene runs before BeginFrame, so events fed since the last call are still current
        // when the widgets look at them. Swapping the two would start a new input frame before the
        // scene had seen them.
        scene.Frame(1.0f / 60.0f);
        Input::BeginFrame();
    }
    // Press and release fall in separate frames, as with an ordinary tap. The case where both
    // arrive within one frame is tested on its own.
    void Tap(glm::vec2 at) {
        Input::PointerDown(at);
        Frame();
        Input::PointerUp(at);
        Frame();
    }
};

}  // namespace

// The panel is created last and so lies on top. Being on top is not enough to take the pointer:
// the same tap goes through it until catchesClicks is set.
TEST_F(UIFixture, AnImageThatCatchesClicksKeepsThePointerFromWidgetsBeneathIt) {
    // A panel over the lower half: the button and the stick lie beneath it.
    SceneObject& panel =
        Widget("Panel", &scene.Find("Canvas")->GetTransform(), {0, 0.5f}, {1, 1}, {0, 0}, {0, 0});
    auto& image = panel.AddComponent<Image>();
    Tap({360, 1080});
    EXPECT_EQ(clicks, 1) << "a plain image lets the press through";

    image.catchesClicks = true;
    EXPECT_EQ(scene.GetService<UISystem>().HitTest({360, 1080}), &panel);
    Tap({360, 1080});
    // This point is off the button but over the stick, so it shows that the panel blocks both
    // kinds of widget.
    Input::PointerDown({100, 900});
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(stick->IsDragging());
    // The press is ended before the panel is hidden, so the last tap starts with no pointer held.
    Input::PointerUp({100, 900});
    Frame();

    panel.SetActive(false);  // a hidden panel catches nothing
    Tap({360, 1080});
    EXPECT_EQ(clicks, 2);
}

// Covers overlap, empty space, an inactive widget and the edge of a rectangle. The corner (210,
// 1030) counts as inside, so the minimum edge is inclusive.
TEST_F(UIFixture, HitTestFindsTheTopmostActiveWidget) {
    struct Case {
        glm::vec2 point;
        const char* expected;  // nullptr: nothing
    };
    const Case cases[] = {
        {{360, 1080}, "Play"},  // the button lies over the joystick area
        {{100, 900}, "Stick"},  // lower half, off the button
        {{360, 300}, nullptr},  // upper half: nothing takes the pointer
        {{360, 100}, nullptr},  // the inactive button
        {{210, 1030}, "Play"},  // the button's top-left corner
    };
    auto& ui = scene.GetService<UISystem>();
    for (const Case& c : cases) {
        SceneObject* hit = ui.HitTest(c.point);
        if (c.expected)
            EXPECT_TRUE(hit && hit->Name() == c.expected) << c.point.x << "," << c.point.y;
        else
            EXPECT_EQ(hit, nullptr) << c.point.x << "," << c.point.y;
    }
}

TEST_F(UIFixture, AClickIsPressAndReleaseOverTheSameButton) {
    Tap({360, 1080});
    EXPECT_EQ(clicks, 1);
    Input::PointerDown({360, 1080});
    Frame();
    EXPECT_TRUE(play->IsHeld());
    // The release point is outside the button but still over the stick. Move and release arrive
    // together, so the button has to judge the click by where the pointer ended.
    Input::PointerMove({100, 700});
    Input::PointerUp({100, 700});
    Frame();
    EXPECT_EQ(clicks, 1) << "released away from the button: no click";
    // The pointer is already up when the frame runs, so the click depends on the press and release
    // being remembered as events, not on the current pointer state.
    Input::PointerDown({360, 1080});
    Input::PointerUp({360, 1080});
    Frame();
    EXPECT_EQ(clicks, 2) << "a tap within one frame still clicks";
}

TEST_F(UIFixture, ButtonsThatCannotReceiveInputIgnoreThePointerAndPress) {
    play->interactable = false;
    Tap({360, 1080});
    // Press() is the route from code. It obeys the same conditions as the pointer and reports
    // through its result whether the click happened.
    EXPECT_FALSE(play->Press());
    EXPECT_EQ(clicks, 0);
    int hiddenClicks = 0;
    hidden->ClickEvent.Subscribe([&] { ++hiddenClicks; });
    Tap({360, 100});
    EXPECT_FALSE(hidden->Press());
    EXPECT_EQ(hiddenClicks, 0);
}

TEST_F(UIFixture, AListenerMayDeactivateItsButtonDuringTheClick) {
    // Listeners run in the order they subscribed: the fixture's counter, this one, then the one
    // below. Deactivating the button midway does not cut the round short, but the next Press() is
    // refused.
    play->ClickEvent.Subscribe([this] { play->GetSceneObject().SetActive(false); });
    int later = 0;
    play->ClickEvent.Subscribe([&] { ++later; });
    EXPECT_TRUE(play->Press());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(later, 1);
    EXPECT_FALSE(play->Press());
}

struct DragCase {
    glm::vec2 offset;  // from where the finger went down, screen pixels
    // Compared with the deflection, not with pixels: 5 / 100 = 0.05 lies within 0.1 and gives
    // zero, while 0.5 lies outside and is passed on without rescaling.
    float deadZone;
    // Snapping takes an axis to full deflection, each axis by itself. With only x snapped, the
    // offset (60, -10) gives (1, 0.1).
    bool snapX, snapY;
    // Horizontal and vertical value. Screen y grows downwards but the vertical value grows
    // upwards, so an offset of -100 gives 1.
    glm::vec2 expected;
};

// Uses WithParamInterface because TestWithParam would bring in a second ::testing::Test base
// beside the one from UIFixture.
class JoystickDragTest : public UIFixture, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDragTest, DragGivesTheValue) {
    const DragCase& c = GetParam();
    stick->deadZone = c.deadZone;
    stick->snapX = c.snapX;
    stick->snapY = c.snapY;
    glm::vec2 start(200, 900);
    // The press gets a frame of its own so that the base is fixed at this point before the move is
    // measured from it.
    Input::PointerDown(start);
    Frame();
    EXPECT_EQ(stick->BasePosition(), start) << "the base appears where the finger went down";
    Input::PointerMove(start + c.offset);
    Frame();
    EXPECT_NEAR(stick->Horizontal(), c.expected.x, 1e-4f);
    EXPECT_NEAR(stick->Vertical(), c.expected.y, 1e-4f);
    Input::PointerUp(start + c.offset);
    Frame();
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f)) << "release returns to zero";
    EXPECT_FALSE(stick->IsDragging());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickDragTest,
    ::testing::Values(
        DragCase{{50, 0}, 0.0f, false, false, {0.5f, 0}},     // half the range to the right
        DragCase{{0, -100}, 0.0f, false, false, {0, 1}},      // up the screen is forward
        DragCase{{300, 0}, 0.0f, false, false, {1, 0}},       // clamped to the range
        DragCase{{5, 0}, 0.1f, false, false, {0, 0}},         // inside the dead zone
        DragCase{{50, 0}, 0.1f, false, false, {0.5f, 0}},     // outside it, unchanged
        DragCase{{50, 0}, 0.0f, true, true, {1, 0}},          // snapped right
        DragCase{{60, -60}, 0.0f, true, true, {1, 1}},        // snapped diagonal
        DragCase{{60, -10}, 0.0f, true, false, {1, 0.1f}}));  // only x snaps

// D and the up arrow come from different key groups yet combine into one direction. The diagonal
// (1, 1) is scaled to length 1, which makes each axis 0.7071, unlike the snapped drag that gives
// (1, 1).
TEST_F(UIFixture, KeysDriveTheJoystickAndAnInactiveOneReadsZero) {
    Input::KeyDown(SDL_SCANCODE_D);
    Input::KeyDown(SDL_SCANCODE_UP);
    Frame();
    EXPECT_NEAR(stick->Horizontal(), 0.70710677f, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), 0.70710677f, 1e-5f);
    Input::KeyUp(SDL_SCANCODE_D);
    Input::KeyUp(SDL_SCANCODE_UP);
    Input::PointerDown({200, 900});
    Frame();
    Input::PointerMove({250, 900});
    Frame();
    // No frame runs between this and the check, so the direction has to be zero at once, not after
    // the next update.
    stick->GetSceneObject().SetActive(false);
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f)) << "deactivating mid-drag releases the stick";
}

// --- Drawing (headless ImGui) ---

TEST_F(UIFixture, DrawsButtonsAndTheirTextButNothingInactive) {
    // The label stretches over its parent, so its text is laid out within the button. Each widget
    // gets its own pure colour, by which its vertices are recognised later.
    SceneObject& label = Widget("Label", &play->GetTransform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& text = label.AddComponent<Text>();
    text.text = "PLAY";
    text.color = Color(1, 0, 0, 1);
    play->GetComponent<Image>()->color = Color(0, 1, 0, 1);
    hidden->GetSceneObject().AddComponent<Image>().color = Color(0, 0, 1, 1);

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Without a file name ImGui neither reads nor writes its settings file, so runs do not affect
    // one another.
    io.IniFilename = nullptr;
    io.DisplaySize = {720, 1280};
    io.DeltaTime = 1.0f / 60.0f;
    ImFont* font = io.Fonts->AddFontFromFileTTF(ARENA_DEJAVU_SANS, 48.0f);
    ASSERT_NE(font, nullptr);
    unsigned char* pixels;
    int w, h;
    // Builds the font atlas, since no renderer backend is there to do it. The pixels themselves
    // are not used.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    UIDrawer::Draw(scene, list, *font);

    UIRect rect = play->GetComponent<RectTransform>()->ScreenRect();
    int green = 0, redInside = 0, blue = 0;
    // The draw list belongs to the ImGui context, so the counting must be finished before the
    // context is destroyed.
    for (const ImDrawVert& v : list.VtxBuffer) {
        bool inside = rect.Contains({v.pos.x, v.pos.y});
        if (v.col == IM_COL32(0, 255, 0, 255)) ++green;
        if (v.col == IM_COL32(255, 0, 0, 255) && inside) ++redInside;
        if (v.col == IM_COL32(0, 0, 255, 255)) ++blue;
    }
    ImGui::EndFrame();
    ImGui::DestroyContext();
    EXPECT_GT(green, 0) << "the button's image";
    // Each glyph is a quad of four vertices, so the four letters of PLAY give at least 16.
    EXPECT_GE(redInside, 16) << "four glyphs of text inside the button";
    EXPECT_EQ(blue, 0) << "the inactive button's image";
}

TEST_F(UIFixture, APointerLostWithoutAReleaseLetsGoOfWhatItHeld) {
    // Focus loss resets the input with the mouse still down: no release
    // event ever comes for that press.
    Input::PointerDown({200, 900});
    Frame();
    Input::PointerMove({250, 900});
    Frame();
    ASSERT_NEAR(stick->Horizontal(), 0.5f, 1e-4f);
    // Drops the held pointer without a release event. The widget has to notice in its next frame
    // that its press is gone.
    Input::Reset();
    Frame();
    EXPECT_FALSE(stick->IsDragging());
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f));
    Input::PointerMove({100, 700});
    Frame();
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f))
        << "the mouse moving with no button held drives nothing";

    Input::PointerDown({360, 1080});
    Frame();
    ASSERT_TRUE(play->IsHeld());
    Input::Reset();
    Frame();
    EXPECT_FALSE(play->IsHeld());
    // Starts on the stick and ends on the button. The click belongs to the widget that took the
    // press, so the counter stays at zero.
    Input::PointerDown({100, 900});
    Frame();
    Input::PointerMove({360, 1080});
    Input::PointerUp({360, 1080});
    Frame();
    EXPECT_EQ(clicks, 0)
        << "a press that started on the stick does not click the button it ends on";
}

TEST_F(UIFixture, AListenerMayDestroyItsButtonDuringAPointerClick) {
    // This reference turns false once the object is destroyed, so it can be checked when play no
    // longer points at anything.
    Ref<SceneObject> button(&play->GetSceneObject());
    // Destroys the button while its own click is being delivered from inside the scene's frame.
    // The fixture's listener subscribed earlier and has already counted the click.
    play->ClickEvent.Subscribe([this] { scene.DestroyNow(play->GetSceneObject()); });
    Tap({360, 1080});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button);
    Tap({360, 1080});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIFixture, AStickDeactivatedWhileHeldStaysQuietUntilTheNextPress) {
    Input::PointerDown({200, 900});
    Frame();
    // The pointer stays down while the stick goes off and on again. Being active over a held
    // pointer is not enough to start a drag; that takes a new press.
    stick->GetSceneObject().SetActive(false);
    Input::PointerMove({250, 900});
    Frame();
    stick->GetSceneObject().SetActive(true);
    Input::PointerMove({300, 900});
    Frame();
    EXPECT_FALSE(stick->IsDragging());
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f))
        << "the old press does not pick the stick up again";
    Input::PointerUp({300, 900});
    Frame();
    Input::PointerDown({400, 1000});
    Frame();
    Input::PointerMove({400, 950});
    Frame();
    EXPECT_EQ(stick->BasePosition(), glm::vec2(400, 1000));
    EXPECT_EQ(stick->KnobPosition(), glm::vec2(400, 950)) << "the knob follows the finger";
    // The finger moved from y 1000 to 950, so 50 / 100 gives 0.5 upwards.
    EXPECT_NEAR(stick->Vertical(), 0.5f, 1e-4f);
}

// --- Animated widgets: transform tweens act on what the drawer draws ---

namespace {

// Everything the drawer put out for the scene, as (colour, position) pairs.
std::vector<ImDrawVert> DrawnVertices(Scene& scene) {
    // Each call makes and destroys its own context, so a test can take several snapshots between
    // frames. It does not advance the scene.
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = {720, 1280};
    io.DeltaTime = 1.0f / 60.0f;
    ImFont* font = io.Fonts->AddFontFromFileTTF(ARENA_DEJAVU_SANS, 48.0f);
    unsigned char* pixels;
    int w, h;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
    ImGui::NewFrame();
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    // If the font did not load, nothing is drawn and the result is empty, which then fails the
    // bounds checks of the caller.
    if (font) UIDrawer::Draw(scene, list, *font);
    // Copied because the buffer is freed together with the context.
    std::vector<ImDrawVert> vertices(list.VtxBuffer.begin(), list.VtxBuffer.end());
    ImGui::EndFrame();
    ImGui::DestroyContext();
    return vertices;
}

// The bounding box of the vertices of one colour.
UIRect BoundsOf(const std::vector<ImDrawVert>& vertices, ImU32 color) {
    // Starts inside out so that the first match sets both corners. With no match it stays that way
    // and cannot pass for a real rectangle.
    UIRect box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (const ImDrawVert& v : vertices)
        if (v.col == color) {
            box.min = glm::min(box.min, glm::vec2(v.pos.x, v.pos.y));
            box.max = glm::max(box.max, glm::vec2(v.pos.x, v.pos.y));
        }
    return box;
}

void ExpectRectNear(const UIRect& actual, const UIRect& expected, const char* what) {
    // The tolerance is a little over half a pixel on each edge, which leaves room for rounding but
    // not for a shift of a whole pixel.
    EXPECT_NEAR(actual.min.x, expected.min.x, 0.6f) << what;
    EXPECT_NEAR(actual.min.y, expected.min.y, 0.6f) << what;
    EXPECT_NEAR(actual.max.x, expected.max.x, 0.6f) << what;
    EXPECT_NEAR(actual.max.y, expected.max.y, 0.6f) << what;
}

constexpr ImU32 Green = IM_COL32(0, 255, 0, 255);
constexpr ImU32 Red = IM_COL32(255, 0, 0, 255);

}  // namespace

TEST_F(UIFixture, TransformTweensScaleAndMoveTheDrawnWidgetAndItsChildren) {
    // The play button spans (210, 1030) - (510, 1130); its pivot is the centre.
    play->GetComponent<Image>()->color = Color(0, 1, 0, 1);
    // Centred 20 units from the button's top-left corner and 40 wide, so its own corner coincides
    // with the button's.
    SceneObject& badge = Widget("Badge", &play->GetTransform(), {0, 0}, {0, 0}, {20, 20}, {40, 40});
    badge.AddComponent<Image>().color = Color(1, 0, 0, 1);
    Transform& button = play->GetTransform();
    const UIRect layout{{210, 1030}, {510, 1130}};
    ExpectRectNear(BoundsOf(DrawnVertices(scene), Green), layout, "at rest");

    Tween::LocalScale(button, 2.0f, 0.25f).SetEase(Ease::Linear);
    // 30 frames at 1/60 s are 0.5 s, twice the tween's length, so it has surely ended.
    for (int i = 0; i < 30; ++i) Frame();
    // Scaled about the pivot: twice the size around the same centre.
    ExpectRectNear(BoundsOf(DrawnVertices(scene), Green), {{60, 980}, {660, 1180}}, "scaled");
    // The child scales with it, about the parent's pivot: its corner
    // (210 + 0, 1030 + 0) .. (250, 1070) becomes (60, 980) .. (140, 1060).
    ExpectRectNear(BoundsOf(DrawnVertices(scene), Red), {{60, 980}, {140, 1060}}, "child scaled");
    EXPECT_EQ(play->GetComponent<RectTransform>()->LayoutRect(), layout)
        << "the layout is untouched";

    // The move is an offset from the layout position and is not multiplied by the scale: 60 + 30 =
    // 90 and 980 - 50 = 930.
    Tween::LocalMove(button, {30.0f, -50.0f, 0.0f}, 0.25f);
    for (int i = 0; i < 30; ++i) Frame();
    ExpectRectNear(BoundsOf(DrawnVertices(scene), Green), {{90, 930}, {690, 1130}}, "moved");

    // A tap lands on what is drawn: the moved, scaled button.
    Tap({100, 940});
    // The point (100, 940) is outside the layout rectangle, which starts at x 210, so the click
    // proves that hit testing follows the transform. The badge also covers this point but, as a
    // plain image, lets the press through.
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIFixture, AShakeMovesTheWidgetAndEndsWhereItStarted) {
    play->GetComponent<Image>()->color = Color(0, 1, 0, 1);
    const UIRect layout{{210, 1030}, {510, 1130}};
    Tween shake = Tween::ShakePosition(play->GetTransform(), 0.5f, 20.0f);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        Frame();
        UIRect drawn = BoundsOf(DrawnVertices(scene), Green);
        // Collected over ten frames, because a single sample of a shake may happen to lie close to
        // the rest position.
        moved = moved || std::abs(drawn.min.x - layout.min.x) > 1.0f ||
                std::abs(drawn.min.y - layout.min.y) > 1.0f;
    }
    EXPECT_TRUE(moved) << "the shake shows on screen";
    // With the ten frames above this makes 50, or about 0.83 s, which is past the shake's 0.5 s.
    for (int i = 0; i < 40; ++i) Frame();
    EXPECT_TRUE(shake.IsComplete());
    ExpectRectNear(BoundsOf(DrawnVertices(scene), Green), layout, "back at rest");
}

TEST_F(UIFixture, ATweenThatAWidgetCannotShowIsReportedOnce) {
    // Has to exist before the tweens are made: no frame is run here, so the warnings come from
    // creating them.
    TestSupport::LogCapture log;
    Tween::LocalRotate(play->GetTransform(), {0, 0, 45}, 0.2f);
    // A second rotation of the same widget adds no further warning, which is why only two are
    // expected in total.
    Tween::LocalRotate(play->GetTransform(), {0, 0, 90}, 0.2f);
    SceneObject& bare = scene.CreateObject("Bare", &play->GetTransform());
    Tween::LocalScale(bare.GetTransform(), 2.0f, 0.2f);
    Tween::LocalScale(play->GetTransform(), 2.0f, 0.2f);  // shown: no warning
    std::vector<std::string> warnings;
    for (const std::string& line : log.Lines())
        if (line.find("cannot be seen") != std::string::npos) warnings.push_back(line);
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("Canvas/Play"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("drawn upright"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("Canvas/Play/Bare"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[1].find("no RectTransform"), std::string::npos) << warnings[1];
}
