// Renders the render test scene in a real window under Xvfb (Mesa's software
// renderer) and checks what a player would see at known places.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/assets/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneList.h"
#include "platform/ui/RectTransform.h"
#include "support/TestSupport.h"

using namespace Platform;

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    glm::vec3 At(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

bool Near(glm::vec3 a, glm::vec3 b, float tolerance) {
    return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(tolerance)));
}

}  // namespace

TEST(ScreenshotTest, RenderTestSceneShowsSkyCharacterAndButtonText) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    // A folder of its own, so two builds testing at once do not share the
    // picture, and preferences of its own, so the run neither reads nor
    // writes the user's (a CI home may not even be writable).
    TestSupport::TempDir dir;
    std::filesystem::path shot = dir.Path() / "screenshot.png";
    std::filesystem::path prefs = dir.Path() / "prefs.json";
    // Mesa and X keep allocations for the life of the process; they are not
    // ours to report.
    std::string command =
        "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x1600x24' '" ARENA_EXECUTABLE
        "' --scene Scenes/RenderTest --window 720x1280 --frames 30 --prefs '" +
        prefs.string() + "' --screenshot '" + shot.string() + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    Picture pic;
    int channels = 0;
    unsigned char* data = stbi_load(shot.string().c_str(), &pic.width, &pic.height, &channels, 3);
    ASSERT_NE(data, nullptr) << "cannot read " << shot;
    pic.rgb.assign(data, data + static_cast<std::size_t>(pic.width) * pic.height * 3);
    stbi_image_free(data);
    ASSERT_EQ(pic.width, 720);
    ASSERT_EQ(pic.height, 1280);

    // Where things are, from the scene file itself.
    Screen::SetSize(pic.width, pic.height);
    SceneList scenes({"Scenes/RenderTest"});
    Scene& scene = scenes.Load(0);
    Camera* camera = SceneRenderer::FindActiveCamera(scene);
    ASSERT_NE(camera, nullptr);

    // The sky: the camera's background colour in the top corner.
    EXPECT_TRUE(Near(pic.At(5, 5), glm::vec3(camera->backgroundColor), 0.03f));

    // The red character where it stands: its chest projected to the picture.
    FrameView view = SceneRenderer::ViewOf(*camera, pic.width, pic.height);
    glm::vec3 chest = scene.Find("Character/Hips/Chest")->GetTransform().Position();
    glm::vec4 clip = view.projection * view.view * glm::vec4(chest, 1.0f);
    int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * pic.width);
    int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * pic.height);
    glm::vec3 c = pic.At(x, y);
    EXPECT_GT(c.r, 0.5f) << x << "," << y;
    EXPECT_LT(c.g, 0.35f);
    EXPECT_LT(c.b, 0.35f);

    // The button: its yellow face, with dark text pixels inside.
    UIRect rect = scene.Find("Canvas/PlayButton")->GetComponent<RectTransform>()->ScreenRect();
    EXPECT_TRUE(Near(pic.At(static_cast<int>(rect.min.x) + 12, static_cast<int>(rect.Center().y)),
                     {1.0f, 0.8f, 0.2f}, 0.05f));
    int textPixels = 0;
    for (int py = static_cast<int>(rect.min.y); py < static_cast<int>(rect.max.y); ++py)
        for (int px = static_cast<int>(rect.min.x); px < static_cast<int>(rect.max.x); ++px)
            if (Near(pic.At(px, py), {0.15f, 0.1f, 0.3f}, 0.08f)) ++textPixels;
    EXPECT_GT(textPixels, 300) << "the label's text is drawn in the button";
    Screen::SetSize(720, 1280);
}
