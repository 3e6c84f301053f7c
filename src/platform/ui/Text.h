#pragma once
// A text label, laid out inside its RectTransform (DejaVu Sans).
#include "platform/scene/Component.h"

namespace Platform {

enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
public:
    std::string text;
    // Height of a line, canvas units (reference pixels).
    float fontSize = 36.0f;
    Color color{1.0f};
    // One of the TextAlignment names ("MiddleCenter", "UpperLeft", ...).
    std::string alignment = "MiddleCenter";
    // Breaks lines at the rectangle's width.
    bool wrap = true;

    void VisitFields(FieldVisitor& v) override {
        v.Field("text", text);
        v.Field("fontSize", fontSize);
        v.Field("color", color);
        v.Field("alignment", alignment);
        v.Field("wrap", wrap);
    }
    void OnCreate() override;

    // The alignment; MiddleCenter when `alignment` names none (logged once).
    TextAlignment Alignment() const;
    // 0, 0.5 or 1 along each axis, for placing the text block.
    glm::vec2 AlignmentFactors() const;
};

}  // namespace Platform
