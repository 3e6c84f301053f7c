#include "platform/ui/UIDrawer.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace Platform {
namespace {

ImVec2 Im(glm::vec2 v) {
    return {v.x, v.y};
}

ImU32 ImColor32(const Color& c) {
    glm::vec4 k = glm::clamp(c, 0.0f, 1.0f);
    return ImGui::ColorConvertFloat4ToU32({k.r, k.g, k.b, k.a});
}

void DrawImage(ImDrawList& list, const Image& image, const UIRect& rect, float scale) {
    ImU32 color = ImColor32(image.DrawColor());
    if (image.IsCircle()) {
        glm::vec2 size = rect.Size();
        list.AddCircleFilled(Im(rect.Center()), std::min(size.x, size.y) * 0.5f, color, 48);
    } else {
        list.AddRectFilled(Im(rect.min), Im(rect.max), color, image.cornerRadius * scale);
    }
}

// Lines are broken at the rectangle's width and each one is aligned on its
// own, so centred text stays centred line by line.
void DrawText(ImDrawList& list, ImFont& font, const Text& text, const UIRect& rect, float scale) {
    if (text.text.empty()) return;
    float px = text.fontSize * scale;
    float wrapWidth = text.wrap ? std::max(rect.Size().x, 1.0f) : FLT_MAX;
    float fontScale = px / font.FontSize;
    struct Line {
        const char* begin;
        const char* end;
        float width;
    };
    // Kept between calls: text is laid out every frame.
    static std::vector<Line> lines;
    lines.clear();
    const char* s = text.text.c_str();
    const char* end = s + text.text.size();
    while (s < end) {
        const char* lineEnd =
            text.wrap ? font.CalcWordWrapPositionA(fontScale, s, end, wrapWidth) : end;
        const char* newline = std::find(s, lineEnd, '\n');
        if (newline < lineEnd) lineEnd = newline;
        if (lineEnd == s && newline != s)
            lineEnd = s + 1;  // a word longer than the line: at least one char
        float width = font.CalcTextSizeA(px, FLT_MAX, 0.0f, s, lineEnd).x;
        lines.push_back({s, lineEnd, width});
        s = lineEnd;
        while (s < end && (*s == ' ' || *s == '\n')) {
            bool wasNewline = *s == '\n';
            ++s;
            if (wasNewline) break;
        }
    }
    glm::vec2 align = text.AlignmentFactors();
    float blockHeight = px * static_cast<float>(lines.size());
    float y = rect.min.y + (rect.Size().y - blockHeight) * align.y;
    ImU32 color = ImColor32(text.color);
    for (const Line& line : lines) {
        float x = rect.min.x + (rect.Size().x - line.width) * align.x;
        list.AddText(&font, px, {x, y}, color, line.begin, line.end);
        y += px;
    }
}

void DrawJoystick(ImDrawList& list, const Joystick& joystick, float scale) {
    if (!joystick.IsDragging()) return;
    list.AddCircleFilled(Im(joystick.BasePosition() * scale), joystick.baseRadius * scale,
                         ImColor32(joystick.baseColor), 48);
    list.AddCircleFilled(Im(joystick.KnobPosition() * scale), joystick.knobRadius * scale,
                         ImColor32(joystick.knobColor), 32);
}

}  // namespace

void UIDrawer::Draw(Scene& scene, ImDrawList& list, ImFont& font) {
    for (const UISystem::Element& element : scene.GetService<UISystem>().DrawOrder()) {
        SceneObject& object = *element.object;
        auto* rt = object.GetComponent<RectTransform>();
        if (!rt) continue;
        // Widgets are drawn at their Transform's scale and offset (tweens
        // shake, punch and move them); sizes inside them scale along.
        glm::vec2 drawScale = rt->DrawScale();
        float scale = element.canvas->ScaleFactor() * std::min(drawScale.x, drawScale.y);
        UIRect rect = rt->ScreenRect();
        if (auto* image = object.GetComponent<Image>(); image && image->IsActiveAndEnabled())
            DrawImage(list, *image, rect, scale);
        if (auto* text = object.GetComponent<Text>(); text && text->IsActiveAndEnabled())
            DrawText(list, font, *text, rect, scale);
        if (auto* joystick = object.GetComponent<Joystick>();
            joystick && joystick->IsActiveAndEnabled())
            DrawJoystick(list, *joystick, scale);
    }
}

}  // namespace Platform
