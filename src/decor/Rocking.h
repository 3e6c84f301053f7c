#pragma once
// Rocks its object to and fro about where it was placed: a slide along its
// local X and a lean about its local Z, both swinging once per `period`. A
// decoration's motion with nothing driving it (a flask of liquid on a
// shelf that rocks).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/scene/Component.h"

namespace Arena {

class Rocking : public Platform::Component {
public:
    float distance = 0.2f;  // units either side
    float angle = 10.0f;    // degrees either side
    float period = 2.0f;    // seconds per swing there and back

    void VisitFields(Platform::FieldVisitor& v) override {
        v.Field("distance", distance);
        v.Field("angle", angle);
        v.Field("period", period);
    }
    void OnStart() override;
    void Update() override;

private:
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    double elapsed = 0.0;
};

}  // namespace Arena
