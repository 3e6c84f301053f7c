#pragma once
// The size of the screen the game is shown on, in pixels. The window host
// sets it from the drawable size; headless runs use a phone's portrait
// 720 x 1280.
namespace Platform {

class Screen {
public:
    static int Width() { return width; }
    static int Height() { return height; }
    static void SetSize(int w, int h) {
        width = w;
        height = h;
    }

private:
    static inline int width = 720;
    static inline int height = 1280;
};

}  // namespace Platform
