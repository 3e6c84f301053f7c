// Where a canvas holds paint, on the coarse grid the paint is drawn by.
#include <gtest/gtest.h>

#include "platform/render/PaintCoverage.h"

using namespace Platform;

namespace {

struct Canvas {
    int size;
    std::vector<std::uint8_t> rgba;
    explicit Canvas(int size) : size(size), rgba(static_cast<std::size_t>(size) * size * 4, 0) {}
    void Paint(int x, int y, std::uint8_t alpha = 255) {
        rgba[(static_cast<std::size_t>(y) * size + x) * 4 + 3] = alpha;
    }
};

std::vector<std::pair<int, int>> PaintedCells(const PaintCoverage& c) {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < c.Cells(); ++y)
        for (int x = 0; x < c.Cells(); ++x)
            if (c.Painted(x, y)) out.push_back({x, y});
    return out;
}

using Cells = std::vector<std::pair<int, int>>;

}  // namespace

TEST(PaintCoverageTest, APixelMarksItsCellAndTheNeighboursItsFilteringReaches) {
    // 128 pixels on 32 cells: cell c holds pixels 4c to 4c + 3.
    struct Case {
        int x, y;  // the painted pixel; x < 0 for none
        Cells expected;
    };
    for (const Case& c :
         {Case{-1, 0, {}}, Case{10, 10, {{2, 2}}}, Case{0, 0, {{0, 0}}}, Case{127, 127, {{31, 31}}},
          // The first pixel of cell 2 is one pixel from cell 1.
          Case{8, 10, {{1, 2}, {2, 2}}},
          // The last pixel of cell 2 is one pixel from cell 3.
          Case{11, 10, {{2, 2}, {3, 2}}},
          // In a corner of a cell: four cells.
          Case{8, 8, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}}}) {
        Canvas canvas(128);
        if (c.x >= 0) canvas.Paint(c.x, c.y);
        PaintCoverage coverage;
        coverage.Reset(canvas.rgba, canvas.size);
        EXPECT_EQ(coverage.Cells(), 32);
        EXPECT_EQ(PaintedCells(coverage), c.expected) << c.x << "," << c.y;
    }
}

TEST(PaintCoverageTest, AnUpdateSeesPaintAddedAndCleared) {
    Canvas canvas(128);
    PaintCoverage coverage;
    coverage.Reset(canvas.rgba, canvas.size);
    EXPECT_TRUE(PaintedCells(coverage).empty());

    canvas.Paint(42, 101, 1);  // faint paint counts
    coverage.Update(canvas.rgba, {42, 101}, {43, 102});
    EXPECT_EQ(PaintedCells(coverage), (Cells{{10, 25}}));

    canvas.Paint(42, 101, 0);
    coverage.Update(canvas.rgba, {40, 96}, {48, 104});
    EXPECT_TRUE(PaintedCells(coverage).empty()) << "cleared paint leaves its cells";
}

TEST(PaintCoverageTest, RunsJoinNeighbouringCellsOfARowAndEdgesFallOnPixels) {
    // 20 pixels: fewer than 32, so one cell per pixel.
    Canvas canvas(20);
    for (int x : {2, 3, 4, 9}) canvas.Paint(x, 7);
    PaintCoverage coverage;
    coverage.Reset(canvas.rgba, canvas.size);
    ASSERT_EQ(coverage.Cells(), 20);
    std::vector<std::tuple<int, int, int>> runs;
    coverage.ForEachRun([&](int y, int x0, int x1) { runs.push_back({y, x0, x1}); });
    // Row 7 from x = 1 to 5 and 8 to 10, and the rows above and below.
    std::vector<std::tuple<int, int, int>> expected;
    for (int y : {6, 7, 8}) {
        expected.push_back({y, 1, 6});
        expected.push_back({y, 8, 11});
    }
    EXPECT_EQ(runs, expected);
    EXPECT_FLOAT_EQ(coverage.Edge(0), 0.0f);
    EXPECT_FLOAT_EQ(coverage.Edge(5), 0.25f);
    EXPECT_FLOAT_EQ(coverage.Edge(20), 1.0f);
}

TEST(PaintCoverageTest, OnEveryCanvasSizeAPixelMarksOnlyCellsItsFilteringReaches) {
    // Cells of a few pixels on large canvases, where the size does not
    // divide evenly too: the pixel's own cell is painted, and every painted
    // cell lies within one pixel of it, so paint is drawn where it shows and
    // hardly anywhere else.
    for (int size : {20, 100, 128, 333, 512, 1024}) {
        PaintCoverage empty;
        Canvas blank(size);
        empty.Reset(blank.rgba, size);
        ASSERT_GE(empty.Cells(), std::min(size, 32)) << size;
        ASSERT_LE(empty.Cells(), size) << size;
        for (int at : {0, size / 3, size / 2 + 1, size - 1}) {
            Canvas canvas(size);
            canvas.Paint(at, size - 1 - at);
            PaintCoverage coverage;
            coverage.Reset(canvas.rgba, size);
            const float px = (static_cast<float>(at) + 0.5f) / static_cast<float>(size);
            const float py = (static_cast<float>(size - 1 - at) + 0.5f) / static_cast<float>(size);
            const float reach = 1.5f / static_cast<float>(size);
            bool own = false;
            for (auto [x, y] : PaintedCells(coverage)) {
                EXPECT_LE(coverage.Edge(x) - reach, px) << size << " at " << at;
                EXPECT_GE(coverage.Edge(x + 1) + reach, px) << size << " at " << at;
                EXPECT_LE(coverage.Edge(y) - reach, py) << size << " at " << at;
                EXPECT_GE(coverage.Edge(y + 1) + reach, py) << size << " at " << at;
                own = own || (coverage.Edge(x) <= px && px <= coverage.Edge(x + 1) &&
                              coverage.Edge(y) <= py && py <= coverage.Edge(y + 1));
            }
            EXPECT_TRUE(own) << size << " at " << at;
        }
        if (size >= 512) {
            EXPECT_LE(1.0f / static_cast<float>(empty.Cells()), 8.0f / static_cast<float>(size))
                << "cells of a large canvas are a few pixels across";
        }
    }
}
