/*
 * Drops paint splats on surfaces and checks the pixels, the splat list and the change tracking
 * that result. Splats come in three ways: through Paint::Splat, which looks for a surface near a
 * point, straight through AddSplat, and from particles that land. Reads such as PaintAt and Canvas
 * must show what has landed so far, including splats added since the last read. Two tests compare
 * the surface with an independent answer: a canvas painted pixel by pixel, and a face whose pose
 * is read once and then asked about many points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "platform/render/PaintSurface.h"
#include "platform/scene/Scene.h"

using namespace Platform;

namespace {
// A floor one metre up, so that heights are not confused with zero. The surface is 10 m across and
// centred on the object, which at 64 pixels gives 6.4 pixels per metre; the pixel numbers in the
// tests follow from that.
struct PaintFixture : ::testing::Test {
    Scene scene;
    PaintSurface* floor = nullptr;
    void SetUp() override {
        SceneObject& o = scene.CreateObject("Floor");
        o.GetTransform().SetPosition({0, 1, 0});
        floor = &o.AddComponent<PaintSurface>();
        floor->resolution = 64;
    }
};
}  // namespace

TEST_F(PaintFixture, SplatPaintsTheSurfaceUnderThePoint) {
    const Color blue(0, 0, 1, 1);
    // The point is 0.3 m above the face, near enough to count. The recorded splat is moved down to
    // y = 1.
    EXPECT_TRUE(Paint::Splat(scene, {2, 1.3f, 2}, 0.5f, blue));
    EXPECT_NEAR(floor->PaintAt({2, 1, 2}).b, 1.0f, 0.02f);
    EXPECT_EQ(floor->PaintAt({-2, 1, -2}).a, 0.0f) << "paint stays where it landed";
    EXPECT_EQ(floor->Splats().back().position.y, 1.0f) << "the splat lies on the face";
}

TEST_F(PaintFixture, SplatMissesOutsideTheFootprintOrFarAbove) {
    // The floor ends at x = 5, so the first point is a metre past its edge. The second is over the
    // middle but 4 m up.
    EXPECT_FALSE(Paint::Splat(scene, {6, 1, 0}, 0.5f, Color(1)));
    EXPECT_FALSE(Paint::Splat(scene, {0, 5, 0}, 0.5f, Color(1)));
    EXPECT_EQ(floor->SplatCount(), 0u);
}

TEST_F(PaintFixture, OldestSplatsDropPastTheCapButThePaintStays) {
    // The red splat is the first in and lies well away from the green ones, so nothing paints over
    // it. MaxSplats more push it out of the list, but its pixels must stay on the canvas.
    floor->AddSplat({-4, 1, -4}, 0.4f, Color(1, 0, 0, 1));
    for (std::size_t i = 0; i < PaintSurface::MaxSplats; ++i)
        floor->AddSplat({3, 1, 3}, 0.2f, Color(0, 1, 0, 1));
    EXPECT_EQ(floor->Splats().size(), PaintSurface::MaxSplats);
    EXPECT_EQ(floor->Splats().front().color, Color(0, 1, 0, 1));
    EXPECT_NEAR(floor->PaintAt({-4, 1, -4}).r, 1.0f, 0.02f)
        << "territory painted long ago is still visible";
    // Still oldest first, newest last, once the oldest have been dropped.
    const float radii[] = {0.31f, 0.32f, 0.33f};
    // Each of these drops one more green splat. The distinct radii show the order of the list,
    // which would come out rotated if new splats were written over old slots and read back in
    // storage order.
    for (float r : radii) floor->AddSplat({2, 1, 2}, r, Color(0, 0, 1, 1));
    const auto& splats = floor->Splats();
    ASSERT_EQ(splats.size(), PaintSurface::MaxSplats);
    EXPECT_EQ(splats.back().radius, 0.33f);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(splats[splats.size() - 3 + i].radius, radii[i]);
    EXPECT_EQ(splats[splats.size() - 4].radius, 0.2f);
    // SplatCount counts all splats that ever landed, dropped ones too: 1 red, MaxSplats green and
    // 3 blue.
    EXPECT_EQ(floor->SplatCount(), PaintSurface::MaxSplats + 4);
}

TEST_F(PaintFixture, FallingParticlesOfAPainterLeaveSplats) {
    SceneObject& o = scene.CreateObject("Splash");
    o.SetActive(false);  // configured before it plays on awake
    o.GetTransform().SetPosition({0, 2, 0});
    auto& effect = o.AddComponent<ParticleEffect>();
    effect.startSpeed = 0.5f;
    effect.burstCount = 10;
    effect.startLifetime = 5.0f;
    auto& painter = o.AddComponent<ParticlePainter>();
    painter.paintColor = Color(1, 0, 1, 1);
    o.SetActive(true);
    // That is 1.5 seconds, far less than the 5 second lifetime, so an empty particle list means
    // the particles were absorbed on landing and did not simply expire.
    for (int i = 0; i < 90; ++i) scene.Frame(1.0f / 60.0f);
    EXPECT_EQ(floor->SplatCount(), 10u);
    EXPECT_TRUE(effect.Particles().empty()) << "landed particles are absorbed";
    EXPECT_EQ(floor->Splats().front().color, Color(1, 0, 1, 1));
}

// The size and height are in the object's own units while the splat radius is in metres. The face
// lies at -0.5 + 0.5 * 1 = 0. A radius of 0.5 m is 5 pixels here; taken in local units it would be
// 10 m, and the points a metre away would be painted.
TEST(PaintSurfaceScale, ASplatOnAScaledFloorKeepsItsSizeInMetres) {
    // A unit box scaled to a 20 x 20 arena, its top face painted.
    Scene scene;
    SceneObject& o = scene.CreateObject("Floor");
    o.GetTransform().SetPosition({0, -0.5f, 0});
    o.GetTransform().SetLocalScale({20, 1, 20});
    auto& floor = o.AddComponent<PaintSurface>();
    floor.size = {1, 1};
    floor.surfaceHeight = 0.5f;
    floor.resolution = 200;  // 0.1 m per pixel
    floor.AddSplat({0, 0, 0}, 0.5f, Color(1, 0, 0, 1));
    EXPECT_NEAR(floor.PaintAt({0.3f, 0, 0}).r, 1.0f, 0.02f) << "inside the half-metre disc";
    EXPECT_EQ(floor.PaintAt({1.0f, 0, 0}).a, 0.0f) << "a metre away is clean";
    EXPECT_EQ(floor.PaintAt({0, 0, 1.0f}).a, 0.0f);
}

// A painter reads each surface's pose once per frame for all its particles:
// on floors placed every way (moved, turned, tilted, scaled, under a moved
// parent), the face read once must give Covers' and SurfaceHeightAt's
// answers bit for bit at points on, over, under, beside and far from it.
TEST(PaintSurfaceFace, TheFaceReadOnceAnswersAsTheSurfaceDoes) {
    struct Placement {
        glm::vec3 parentPosition;
        glm::vec3 position;
        glm::vec3 eulerDegrees;
        glm::vec3 scale;
        float surfaceHeight;
    };
    const std::vector<Placement> placements = {
        {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, 0.0f},
        {{0, 0, 0}, {0, -0.5f, 0}, {0, 0, 0}, {20, 1, 20}, 0.5f},
        {{3, 1, -2}, {1, 0.25f, 4}, {0, 37, 0}, {2, 1, 3}, 0.5f},
        {{0, 0, 0}, {-2, 1, 0}, {12, -20, 7}, {1.5f, 0.7f, 1.5f}, 0.3f},
        {{-5, 2, 5}, {0, 0, 0}, {0, 180, 0}, {0.5f, 2, 0.5f}, -0.25f},
    };
    // A fixed seed repeats the same points from run to run, so the placement and point in a
    // failure message can be found again.
    std::mt19937 random(2412);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    for (std::size_t k = 0; k < placements.size(); ++k) {
        const Placement& p = placements[k];
        Scene scene;
        SceneObject& parent = scene.CreateObject("Level");
        parent.GetTransform().SetPosition(p.parentPosition);
        SceneObject& o = scene.CreateObject("Floor", &parent.GetTransform());
        o.GetTransform().SetLocalPosition(p.position);
        o.GetTransform().SetLocalRotation(Transform::FromEuler(p.eulerDegrees));
        o.GetTransform().SetLocalScale(p.scale);
        auto& floor = o.AddComponent<PaintSurface>();
        floor.size = {1.0f, 1.0f};
        floor.surfaceHeight = p.surfaceHeight;
        // Read once the pose, size and height are all set, since the loop below keeps using this
        // one reading.
        PaintSurface::Face face = floor.ReadFace();
        int over = 0, covered = 0;
        for (int i = 0; i < 400; ++i) {
            // Up to a footprint and a half from its centre, a little above and below.
            float reach = 0.75f * std::max(p.scale.x, p.scale.z);
            // Points are spread around the centre of the face in world space. For the third
            // placement that centre is (4, 1.75, 2): the parent's and the child's positions added,
            // plus 0.5 for the surface height.
            glm::vec3 world =
                floor.GetTransform().TransformPoint({0, p.surfaceHeight, 0}) +
                glm::vec3(reach * unit(random), 1.5f * unit(random), reach * unit(random));
            bool isOver = false;
            float h = face.HeightUnder(world, isOver);
            float expected = floor.SurfaceHeightAt(world);
            // Compared as bytes because == would accept 0 and -0 as equal. Heights must also agree
            // for points beside the footprint.
            ASSERT_EQ(std::memcmp(&h, &expected, sizeof h), 0)
                << "placement " << k << " point " << i;
            for (float tolerance : {0.05f, 1.0f}) {
                // Covers has to be the same as being over the footprint and within the tolerance
                // in height. With offsets of up to 1.5 m, both tolerances can see points on either
                // side of their limit.
                bool covers = isOver && std::abs(world.y - h) <= tolerance;
                ASSERT_EQ(covers, floor.Covers(world, tolerance))
                    << "placement " << k << " point " << i;
                covered += covers;
            }
            over += isOver;
        }
        // The points must fall both over and beside the footprint.
        EXPECT_GT(over, 0) << "placement " << k;
        EXPECT_LT(over, 400) << "placement " << k;
        EXPECT_GT(covered, 0) << "placement " << k;
    }
}

namespace {
// The splat's look written out directly (the lobed edge from the pixel's
// angle), blended in the order the splats landed: what the canvas must show.
std::vector<std::uint8_t> ReferenceCanvas(int size, float metres,
                                          const std::vector<PaintSplat>& splats) {
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(size) * size * 4, 0);
    for (const PaintSplat& s : splats) {
        glm::vec2 c = s.uv * static_cast<float>(size);
        // Metres to pixels: a radius of 2 m on a 10 m surface of 64 pixels is 12.8 pixels.
        float r = s.radius * static_cast<float>(size) / metres;
        // The lobes are turned by an angle taken from where the splat landed, so the same place
        // gives the same outline.
        float phase =
            std::fmod(std::abs(s.position.x * 12.9898f + s.position.z * 78.233f), 6.2832f);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Measured from the pixel's centre and in units of the radius, so the plain disc
                // ends at length 1 and the lobes move that edge between 0.86 and 1.14.
                glm::vec2 d = (glm::vec2(x, y) + 0.5f - c) / r;
                float angle = std::atan2(d.y, d.x);
                float edge = 1.0f + 0.09f * std::sin(5.0f * angle + phase) +
                             0.05f * std::sin(9.0f * angle - phase);
                // The edge fades over an eighth of the radius. A pixel at 0.95 with its edge at
                // 1.0 gets (1.0 - 0.95) * 8 = 0.4 of the splat's opacity.
                float cover = std::clamp((edge - glm::length(d)) * 8.0f, 0.0f, 1.0f) * s.color.a;
                if (cover <= 0.0f) continue;
                std::uint8_t* px = &canvas[(static_cast<std::size_t>(y) * size + x) * 4];
                for (int i = 0; i < 3; ++i) {
                    float target = std::clamp(s.color[i], 0.0f, 1.0f) * 255.0f;
                    px[i] =
                        static_cast<std::uint8_t>(std::lround(px[i] + (target - px[i]) * cover));
                }
                // Alpha keeps the strongest cover so far, so a faint splat over a solid one does
                // not make it transparent. It is cut to a whole number, not rounded like the
                // colours: 0.35 * 255 = 89.25 becomes 89.
                px[3] = static_cast<std::uint8_t>(std::max<float>(px[3], cover * 255.0f));
            }
    }
    return canvas;
}
}  // namespace

TEST_F(PaintFixture, TheCanvasShowsEverySplatInTheOrderTheyLanded) {
    // Overlapping splats of several sizes, colours and opacities, some over
    // the edge of the surface: the last one on top, the lobed edges intact.
    struct Case {
        glm::vec3 at;
        float radius;
        Color color;
    };
    const Case cases[] = {
        {{0, 1, 0}, 2.0f, Color(1, 0, 0, 1)},
        {{0.8f, 1, 0.3f}, 1.5f, Color(0, 0, 1, 1)},
        {{-4.6f, 1, 4.2f}, 1.2f, Color(0, 1, 0, 0.6f)},
        {{2.2f, 1, -1.7f}, 0.3f, Color(1, 1, 0, 1)},
        {{0.4f, 1, 0.4f}, 3.0f, Color(0.2f, 0.7f, 0.9f, 0.35f)},
    };
    std::vector<PaintSplat> landed;
    for (const Case& c : cases) {
        floor->AddSplat(c.at, c.radius, c.color);
        // The reference works from the splat as the surface recorded it, because it needs the uv
        // and position found there.
        landed.push_back(floor->Splats().back());
    }
    const std::vector<std::uint8_t> expected = ReferenceCanvas(64, 10.0f, landed);
    const std::vector<std::uint8_t>& canvas = floor->Canvas();
    ASSERT_EQ(canvas.size(), expected.size());
    int worst = 0;
    for (std::size_t i = 0; i < canvas.size(); ++i)
        worst = std::max(worst, std::abs(int(canvas[i]) - int(expected[i])));
    EXPECT_LE(worst, 1) << "one step of rounding at most, anywhere on the canvas";
    // At this point the solid blue splat has covered the red one, so there is no green underneath
    // and the result is 0.7 * 0.35 = 0.245.
    EXPECT_NEAR(floor->PaintAt({0.4f, 1, 0.4f}).g, (0.7f * 0.35f), 0.05f)
        << "the last splat blends over the others";
}

TEST_F(PaintFixture, PaintAddedAfterAReadShowsInTheDirtyRectangle) {
    glm::ivec2 lo, hi;
    EXPECT_FALSE(floor->TakeDirtyRect(lo, hi));
    floor->AddSplat({-3, 1, -3}, 0.5f, Color(1, 0, 0, 1));
    std::uint64_t revision = floor->Revision();
    EXPECT_NEAR(floor->PaintAt({-3, 1, -3}).r, 1.0f, 0.02f);
    ASSERT_TRUE(floor->TakeDirtyRect(lo, hi));
    EXPECT_FALSE(floor->TakeDirtyRect(lo, hi)) << "taken once";
    floor->AddSplat({3, 1, 3}, 0.5f, Color(0, 1, 0, 1));
    EXPECT_GT(floor->Revision(), revision);
    // No read comes between the splat and this call, so the rectangle has to take in splats that
    // have not been read yet.
    ASSERT_TRUE(floor->TakeDirtyRect(lo, hi));
    // Pixel (51, 51) is the centre of the second splat on the 64-pixel canvas.
    EXPECT_TRUE(lo.x <= 51 && 51 < hi.x && lo.y <= 51 && 51 < hi.y);
    // The first splat is centred near pixel 13, so a rectangle still holding it would start far to
    // the left of 32.
    EXPECT_GT(lo.x, 32) << "only the new splat's rectangle";
    floor->ClearPaint();
    EXPECT_EQ(floor->PaintAt({3, 1, 3}).a, 0.0f);
    // Cleared with no read in between. If clearing wiped just the pixels, this splat would be
    // drawn at the next read.
    floor->AddSplat({1, 1, 1}, 0.5f, Color(0, 0, 1, 1));
    floor->ClearPaint();
    EXPECT_EQ(floor->PaintAt({1, 1, 1}).a, 0.0f) << "a splat not yet drawn is cleared too";
}
