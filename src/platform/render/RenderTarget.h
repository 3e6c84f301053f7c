#pragma once
// What render passes draw into and read from: offscreen colour + depth
// targets, the images a full-screen draw samples, and the per-renderer
// shader values (a property block) a renderer hands its shader.
#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// A target of the backend. 0 is the camera's own image (the frame being
// drawn); offscreen targets are numbered from 1 while they live.
using RenderTargetId = int;
inline constexpr RenderTargetId CameraTarget = 0;

enum class TextureFilter { Point, Bilinear };

// Areas of a target as (x0, y0, x1, y1) in 0..1, y up.
inline constexpr glm::vec4 FullArea{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr glm::vec4 EmptyArea{1.0f, 1.0f, 0.0f, 0.0f};
inline bool IsEmptyArea(const glm::vec4& area) {
    return area.x >= area.z || area.y >= area.w;
}

// An offscreen target: an 8-bit RGBA colour image and, when `depth`, a depth
// image of the same size.
struct RenderTargetDesc {
    int width = 0;  // pixels, 1 or more
    int height = 0;
    bool depth = true;
    TextureFilter filter = TextureFilter::Bilinear;

    bool operator==(const RenderTargetDesc&) const = default;
};

// An image a full-screen draw or a shader samples.
struct TextureSource {
    enum class Kind { None, TargetColor, TargetDepth, SceneDepth };
    Kind kind = Kind::None;
    RenderTargetId target = CameraTarget;

    static TextureSource ColorOf(RenderTargetId id) { return {Kind::TargetColor, id}; }
    static TextureSource DepthOf(RenderTargetId id) { return {Kind::TargetDepth, id}; }
    // The depth the camera's image holds so far in this frame.
    static TextureSource Scene() { return {Kind::SceneDepth, CameraTarget}; }

    bool operator==(const TextureSource&) const = default;
};

// Named shader values one renderer hands its shader every frame (ints,
// floats, vectors and arrays of floats and vectors). Setting a name again
// overwrites its value in place: once every name was set, frames allocate
// nothing (arrays keep their capacity).
class ShaderProperties {
public:
    struct Entry {
        enum class Kind { Int, Float, Vector, FloatArray, VectorArray };
        std::string name;
        Kind kind = Kind::Float;
        std::int32_t intValue = 0;
        glm::vec4 vector{0.0f};  // x holds a float
        std::vector<float> floats;
        std::vector<glm::vec4> vectors;
    };

    void SetInt(std::string_view name, std::int32_t value);
    void SetFloat(std::string_view name, float value);
    void SetVector(std::string_view name, const glm::vec4& value);
    void SetFloatArray(std::string_view name, std::span<const float> values);
    void SetVectorArray(std::string_view name, std::span<const glm::vec4> values);
    // Forgets every value (the entries' storage is kept for reuse).
    void Clear();

    // nullptr when the name was never set (or since Clear).
    const Entry* Find(std::string_view name) const;
    std::span<const Entry> Entries() const { return {entries.data(), used}; }
    bool Empty() const { return used == 0; }

private:
    Entry& Slot(std::string_view name, Entry::Kind kind);
    std::vector<Entry> entries;
    std::size_t used = 0;
};

}  // namespace Platform
