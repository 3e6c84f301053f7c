#pragma once
// Which parts of a paint canvas hold any paint, on a coarse grid of cells,
// so a backend draws paint only where there is some: a floor-sized quad of
// mostly empty canvas costs a software rasteriser as much as a full screen
// of blending for nothing.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace Platform {

class PaintCoverage {
public:
    // Cells along each side: a quarter of the canvas's pixels, at least
    // MinCells (or one per pixel on a smaller canvas) and at most MaxCells.
    // Cells a few pixels across hug the splats: paint drawn over a cell's
    // empty part is blending for nothing, and a splat covers a fraction of
    // the cells it touches when they are much larger than it.
    static constexpr int MinCells = 32, MaxCells = 128, PixelsPerCell = 4;

    // Looks at every cell of an RGBA8 canvas of size x size pixels.
    void Reset(const std::vector<std::uint8_t>& canvas, int size);
    // Looks again at the cells near a changed rectangle (pixels, min
    // inclusive, max exclusive), which may have gained or lost paint.
    void Update(const std::vector<std::uint8_t>& canvas, glm::ivec2 min, glm::ivec2 max);

    int Cells() const { return cells; }
    // A cell counts as painted when a pixel in it, or one pixel beyond its
    // border, has paint: filtering blends that far across the border.
    bool Painted(int x, int y) const { return painted[static_cast<std::size_t>(y) * cells + x]; }
    // Where cell border `c` (0..Cells()) lies on the canvas, 0..1 (on a
    // pixel boundary).
    float Edge(int c) const {
        return static_cast<float>(c * size / cells) / static_cast<float>(size);
    }
    // Calls f(y, x0, x1) for every run of painted cells x0..x1-1 in row y.
    template <class F>
    void ForEachRun(F&& f) const {
        for (int y = 0; y < cells; ++y) {
            for (int x = 0; x < cells;) {
                if (!Painted(x, y)) {
                    ++x;
                    continue;
                }
                int first = x;
                while (x < cells && Painted(x, y)) ++x;
                f(y, first, x);
            }
        }
    }

private:
    void Look(const std::vector<std::uint8_t>& canvas, int x, int y);

    int size = 0, cells = 0;
    std::vector<std::uint8_t> painted;
};

}  // namespace Platform
