/*
 * Reduces a canvas's alpha to one painted flag per grid cell. Reset fixes the grid's dimensions
 * and fills it, and Update reuses them, so a canvas of another size needs Reset first.
 */
#include "platform/render/PaintCoverage.h"

#include <algorithm>

namespace Platform {

void PaintCoverage::Reset(const std::vector<std::uint8_t>& canvas, int canvasSize) {
    size = std::max(canvasSize, 0);
    // A 512 canvas gets 128 cells of 4 pixels; a 20 pixel one gets 20, never more cells than
    // pixels.
    cells = std::min(size, std::clamp(size / PixelsPerCell, MinCells, MaxCells));
    painted.assign(static_cast<std::size_t>(cells) * cells, 0);
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x) Look(canvas, x, y);
}

void PaintCoverage::Update(const std::vector<std::uint8_t>& canvas, glm::ivec2 min,
                           glm::ivec2 max) {
    // With no cells, size may be 0, which cellOf divides by.
    if (cells == 0) return;
    // The cells holding the rectangle grown by the one pixel that
    // filtering reaches.
    auto cellOf = [&](int pixel) { return std::clamp(pixel, 0, size - 1) * cells / size; };
    // As max is exclusive, it already lies one pixel past the change: at 512, pixels 8 to 11
    // recheck cells 1 to 3.
    glm::ivec2 lo(cellOf(min.x - 1), cellOf(min.y - 1)), hi(cellOf(max.x), cellOf(max.y));
    for (int y = lo.y; y <= hi.y; ++y)
        for (int x = lo.x; x <= hi.x; ++x) Look(canvas, x, y);
}

void PaintCoverage::Look(const std::vector<std::uint8_t>& canvas, int x, int y) {
    auto first = [&](int c) { return std::max(c * size / cells - 1, 0); };
    auto end = [&](int c) { return std::min((c + 1) * size / cells + 1, size); };
    bool any = false;
    for (int py = first(y); py < end(y) && !any; ++py) {
        const std::uint8_t* row = canvas.data() + static_cast<std::size_t>(py) * size * 4;
        for (int px = first(x); px < end(x); ++px) {
            if (row[px * 4 + 3] != 0) {
                any = true;
                break;
            }
        }
    }
    // Stored even when false, so cleared paint unmarks its cell.
    painted[static_cast<std::size_t>(y) * cells + x] = any;
}

}  // namespace Platform
