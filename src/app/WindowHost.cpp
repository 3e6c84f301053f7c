#include "app/WindowHost.h"

#include <GL/gl.h>
#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "app/Autopilot.h"
#include "framework/bootstrap/Bootstrap.h"
#include "framework/bootstrap/GameStateID.h"
#include "platform/assets/Resources.h"
#include "platform/audio/Audio.h"
#include "platform/core/EnumNames.h"
#include "platform/core/Log.h"
#include "platform/gl/GlBackend.h"
#include "platform/haptics/Haptics.h"
#include "platform/input/Input.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneList.h"
#include "platform/system/Url.h"
#include "platform/ui/UIDrawer.h"

namespace Arena::App {
namespace {

constexpr float MaxFrameTime = 0.1f;
constexpr float ScreenshotFrameTime = 1.0f / 60.0f;
// Text is baked once at a size that stays sharp on a phone-sized window;
// other sizes are scaled from it.
constexpr float BakedFontPixels = 48.0f;

// Owns SDL, the window, the GL context and ImGui, released in reverse.
class Window {
public:
    ~Window() {
        if (imguiGl) ImGui_ImplOpenGL3_Shutdown();
        if (imguiSdl) ImGui_ImplSDL2_Shutdown();
        if (ImGui::GetCurrentContext()) ImGui::DestroyContext();
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        if (sdl) SDL_Quit();
    }

    // Empty on success, else why no window could be opened.
    std::string Open(const WindowOptions& options) {
        // Outside any Wayland session (no WAYLAND_DISPLAY, no runtime folder)
        // SDL's Wayland probe cannot succeed and only prints a stray error
        // line of its own; "no display" must stay one line of ours.
        if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("WAYLAND_DISPLAY") &&
            !std::getenv("XDG_RUNTIME_DIR"))
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,offscreen");
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return SDL_GetError();
        sdl = true;
        // Rumble on a game controller is a bonus: a machine without the
        // subsystem still plays.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
        // SDL falls back to its invisible offscreen driver when there is no
        // display; a game nobody can see only makes sense for a screenshot
        // or when that driver was asked for.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (driver && std::strcmp(driver, "offscreen") == 0 && options.screenshot.empty() &&
            !(asked && std::strcmp(asked, "offscreen") == 0))
            return "only SDL's offscreen video driver is available";

        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);

        int width = options.width, height = options.height;
        SDL_Rect usable;
        // A window taller than the desktop would hide the bottom of a portrait
        // screen; shrink it, keeping the shape, unless a picture is wanted at
        // the exact size.
        if (options.screenshot.empty() && SDL_GetDisplayUsableBounds(0, &usable) == 0 &&
            usable.h > 0) {
            float fit = std::min({1.0f, 0.92f * usable.w / width, 0.92f * usable.h / height});
            width = static_cast<int>(width * fit);
            height = static_cast<int>(height * fit);
        }
        window =
            SDL_CreateWindow("Arena", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window) return std::string("cannot open a window: ") + SDL_GetError();
        context = SDL_GL_CreateContext(window);
        if (!context)
            return std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_GL_MakeCurrent(window, context);
        SDL_GL_SetSwapInterval(options.screenshot.empty() ? 1 : 0);

        IMGUI_CHECKVERSION();
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        font = io.Fonts->AddFontFromFileTTF(ARENA_DEJAVU_SANS, BakedFontPixels, nullptr,
                                            io.Fonts->GetGlyphRangesDefault());
        if (!font) {
            Platform::Log::Error("window",
                                 "[{}] cannot load the UI font; using ImGui's built-in font",
                                 ARENA_DEJAVU_SANS);
            font = io.Fonts->AddFontDefault();
        }
        imguiSdl = ImGui_ImplSDL2_InitForOpenGL(window, context);
        imguiGl = ImGui_ImplOpenGL3_Init("#version 330 core");
        if (!imguiSdl || !imguiGl) return "cannot start the UI renderer";
        UpdateScreenSize();
        return {};
    }

    // The drawable can change without a resize event (moved to a screen of
    // another pixel density), so this is asked every frame; it is cheap.
    void UpdateScreenSize() {
        SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        pointScale = w > 0 ? static_cast<float>(drawableWidth) / static_cast<float>(w) : 1.0f;
        Platform::Screen::SetSize(drawableWidth, drawableHeight);
    }

    void ToggleFullscreen() {
        bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        UpdateScreenSize();
    }

    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    ImFont* font = nullptr;
    int drawableWidth = 0, drawableHeight = 0;
    float pointScale = 1.0f;  // drawable pixels per window point

private:
    bool sdl = false, imguiSdl = false, imguiGl = false;
};

// Why the game is paused: either reason alone pauses it, and it resumes
// only when both are gone (a window restored from the task bar may get its
// focus a moment later, or never).
struct PauseState {
    bool unfocused = false;
    bool minimised = false;
    bool notified = false;  // what the scene was last told
};

// Tells the scene when the pause state changed.
void UpdatePause(PauseState& state, Platform::SceneList& scenes) {
    bool now = state.unfocused || state.minimised;
    if (now == state.notified) return;
    state.notified = now;
    if (now) Platform::Input::Reset();  // keys and buttons held while away would stick
    scenes.NotifyApplicationPause(now);
}

// Holds the pointer in the window and hides it while the game asks for it
// and the window has the focus (another window gets a free pointer).
void ApplyPointerLock(const PauseState& pause, bool& applied) {
    bool wanted = Platform::Input::PointerLocked() && !pause.unfocused && !pause.minimised;
    if (wanted == applied) return;
    if (SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE) != 0) {
        Platform::Log::Warning("window", "the pointer cannot be locked: {}", SDL_GetError());
        Platform::Input::SetPointerLocked(false);
        wanted = false;
    }
    applied = wanted;
}

// Feeds one SDL event to Input and the window state; false on quit.
bool HandleEvent(const SDL_Event& e, Window& w, PauseState& pause) {
    ImGui_ImplSDL2_ProcessEvent(&e);
    auto pointer = [&](int x, int y) { return glm::vec2(x, y) * w.pointScale; };
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    pause.unfocused = true;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    pause.unfocused = false;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    pause.minimised = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    pause.minimised = false;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) w.ToggleFullscreen();
            Platform::Input::KeyDown(e.key.keysym.scancode);
            break;
        case SDL_KEYUP:
            Platform::Input::KeyUp(e.key.keysym.scancode);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT)
                Platform::Input::PointerDown(pointer(e.button.x, e.button.y));
            if (e.button.button == SDL_BUTTON_RIGHT) Platform::Input::SecondaryPointer(true);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT)
                Platform::Input::PointerUp(pointer(e.button.x, e.button.y));
            if (e.button.button == SDL_BUTTON_RIGHT) Platform::Input::SecondaryPointer(false);
            break;
        case SDL_MOUSEMOTION:
            Platform::Input::PointerMove(pointer(e.motion.x, e.motion.y));
            Platform::Input::MouseMotion(glm::vec2(e.motion.xrel, e.motion.yrel));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            glm::vec2 p(e.tfinger.x * static_cast<float>(w.drawableWidth),
                        e.tfinger.y * static_cast<float>(w.drawableHeight));
            auto phase = e.type == SDL_FINGERDOWN ? Platform::TouchPhase::Began
                         : e.type == SDL_FINGERUP ? Platform::TouchPhase::Ended
                                                  : Platform::TouchPhase::Moved;
            Platform::Input::TouchEvent(static_cast<std::int64_t>(e.tfinger.fingerId), p, phase);
            break;
        }
        default:
            break;
    }
    return true;
}

bool WriteScreenshot(const std::string& path, int width, int height) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);
    if (stbi_write_png(path.c_str(), width, height, 3, pixels.data(), width * 3) == 0) {
        Platform::Log::Error("window", "[{}] cannot write the screenshot (does the folder exist?)",
                             path);
        return false;
    }
    std::printf("window: wrote %s (%d x %d)\n", path.c_str(), width, height);
    return true;
}

// The mixer's output device for the life of the window (closed before SDL
// quits). A machine without one plays silent; the mixer says so itself.
class AudioDevice {
public:
    explicit AudioDevice(bool open) {
        if (open) Platform::Audio::Open();
    }
    ~AudioDevice() { Platform::Audio::Close(); }
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
};

bool InState(Vantor::GameStateID id) {
    auto* bootstrap = Vantor::Bootstrap::Instance();
    return bootstrap && bootstrap->GetCurrentGamestateID() == id;
}

}  // namespace

WindowResult RunWindow(const WindowOptions& options) {
    bool screenshot = !options.screenshot.empty();
    Window w;
    if (std::string reason = w.Open(options); !reason.empty()) return {std::nullopt, reason};

    std::unique_ptr<Platform::GlBackend> backend;
    try {
        backend = std::make_unique<Platform::GlBackend>();
    } catch (const std::runtime_error& error) {
        Platform::Log::Error("window", "{}", error.what());
        return {1, {}};
    }
    Platform::SceneRenderer sceneRenderer;
    Platform::SceneList scenes(options.scenes);
    // A player at a desktop may follow a link; tests and headless runs only
    // record what would have opened.
    Platform::SetUrlMode(screenshot ? Platform::UrlMode::Record : Platform::UrlMode::Launch);
    Platform::Haptics::SetClock(
        [&scenes] { return scenes.Current() ? scenes.Current()->GetTime().time : 0.0; });
    Platform::Audio::SetClock(
        [&scenes] { return scenes.Current() ? scenes.Current()->GetTime().time : 0.0; });
    // A screenshot run is a test: it records what would sound, like headless.
    AudioDevice audio(!screenshot);
    try {
        scenes.Load(0);
    } catch (const Platform::AssetError& error) {
        for (const auto& problem : error.Problems()) Platform::Log::Error("scenes", "{}", problem);
        return {1, {}};
    }

    bool running = true, wroteShot = false;
    PauseState pause;
    int frame = 0;
    Autopilot autopilot;
    std::optional<Vantor::GameStateID> countFrom;
    if (!options.screenshotState.empty()) {
        countFrom = Platform::ParseEnum<Vantor::GameStateID>(options.screenshotState);
        if (!countFrom) {
            Platform::Log::Error("window", "--screenshot-in {}: no such game state (one of {})",
                                 options.screenshotState,
                                 Platform::NameList<Vantor::GameStateID>());
            return {2, {}};
        }
    }
    bool counting = !countFrom;
    bool pointerLockApplied = false;
    Uint64 last = SDL_GetPerformanceCounter();
    while (running) {
        // 1. Input of this frame.
        Platform::Input::BeginFrame();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (!HandleEvent(event, w, pause)) running = false;
        if (!running) break;
        UpdatePause(pause, scenes);
        ApplyPointerLock(pause, pointerLockApplied);
        if (options.autopilot && scenes.Current()) autopilot.Step(*scenes.Current());
        if (pause.minimised && !screenshot) {
            // Nobody sees a minimised window: the game stands still and the
            // process sleeps until something happens, instead of spinning
            // (swapping an invisible window does not wait for the screen).
            SDL_WaitEventTimeout(nullptr, 250);
            last = SDL_GetPerformanceCounter();
            continue;
        }
        w.UpdateScreenSize();

        // 2. Frame time: measured, clamped so a stall does not teleport
        //    everything; fixed for screenshots so pictures repeat.
        Uint64 now = SDL_GetPerformanceCounter();
        float dt =
            static_cast<float>(now - last) / static_cast<float>(SDL_GetPerformanceFrequency());
        last = now;
        dt = screenshot ? ScreenshotFrameTime : std::clamp(dt, 0.0f, MaxFrameTime);
        // Latched: the shot may come after the game has left the state.
        if (!counting && InState(*countFrom)) counting = true;
        if (counting) ++frame;
        bool lastFrame = options.frames > 0 && frame >= options.frames;

        // 3. The scene's frame, drawn at its render step.
        auto render = [&] {
            Platform::Scene* scene = scenes.Current();
            if (!scene) return;
            sceneRenderer.Render(*scene, *backend, w.drawableWidth, w.drawableHeight);
            ImGui_ImplOpenGL3_NewFrame();
            ImGui_ImplSDL2_NewFrame();
            // The widgets are laid out in drawable pixels (Screen's size),
            // while the SDL backend sets up ImGui in window points with a
            // framebuffer scale: on a high-density screen that would draw
            // the whole UI twice too large. Draw 1:1 in drawable pixels.
            ImGuiIO& io = ImGui::GetIO();
            io.DisplaySize =
                ImVec2(static_cast<float>(w.drawableWidth), static_cast<float>(w.drawableHeight));
            io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
            ImGui::NewFrame();
            Platform::UIDrawer::Draw(*scene, *ImGui::GetForegroundDrawList(), *w.font);
            ImGui::Render();
            ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
            if (screenshot && lastFrame)
                wroteShot = WriteScreenshot(options.screenshot, w.drawableWidth, w.drawableHeight);
        };
        try {
            scenes.Frame(dt, render);
        } catch (const Platform::AssetError& error) {
            for (const auto& problem : error.Problems())
                Platform::Log::Error("scenes", "{}", problem);
            return {1, {}};
        }
        SDL_GL_SwapWindow(w.window);
        if (lastFrame) running = false;
    }
    scenes.NotifyApplicationQuit();
    if (screenshot && !wroteShot) return {1, {}};
    return {Platform::Log::ErrorCount() == 0 || !screenshot ? 0 : 1, {}};
}

}  // namespace Arena::App
