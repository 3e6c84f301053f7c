#pragma once
// A text label, laid out inside its RectTransform (DejaVu Sans).
#include <span>

#include "platform/core/EnumNames.h"
#include "platform/scene/Component.h"

namespace Platform {

// Files write the names ("MiddleCenter"); any other value fails at load.
enum class TextAlignment : std::int32_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
std::span<const EnumName> EnumNames(TextAlignment);

class Text : public Component {
public:
    std::string text;
    // Height of a line, canvas units (reference pixels).
    float fontSize = 36.0f;
    Color color{1.0f};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    // Breaks lines at the rectangle's width.
    bool wrap = true;

    void VisitFields(FieldVisitor& v) override {
        v.Field("text", text);
        v.Field("fontSize", fontSize);
        v.Field("color", color);
        v.Field("alignment", alignment);
        v.Field("wrap", wrap);
    }

    TextAlignment Alignment() const { return alignment; }
    // 0, 0.5 or 1 along each axis, for placing the text block.
    glm::vec2 AlignmentFactors() const;
};

}  // namespace Platform
