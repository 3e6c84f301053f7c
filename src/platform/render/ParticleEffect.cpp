#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/assets/TypeRegistry.h"
#include "platform/pool/ObjectPool.h"
#include "platform/render/PaintSurface.h"
#include "platform/scene/Scene.h"

namespace Platform {

void ParticleEffect::VisitFields(FieldVisitor& v) {
    v.Field("duration", duration);
    v.Field("looping", looping);
    v.Field("playOnAwake", playOnAwake);
    v.Field("burstCount", burstCount);
    v.Field("rateOverTime", rateOverTime);
    v.Field("startLifetime", startLifetime);
    v.Field("startSpeed", startSpeed);
    v.Field("startSize", startSize);
    v.Field("startColor", startColor);
    v.Field("gravity", gravity);
    v.Field("shapeRadius", shapeRadius);
    v.Field("maxParticles", maxParticles);
    v.Field("destroyOnFinish", destroyOnFinish);
    v.Field("seed", seed);
}

void ParticleEffect::OnEnable() {
    // A character's fall plays its effects for the first time mid-battle:
    // their room is made when they are enabled, at the level's load.
    ReserveParticles();
    if (playOnAwake) Play();
}

void ParticleEffect::OnPrewarm() {
    ReserveParticles();
}

void ParticleEffect::ReserveParticles() {
    auto most = static_cast<std::size_t>(std::clamp(maxParticles, 0, MaxReserved));
    if (particles.capacity() < most) particles.reserve(most);
}

void ParticleEffect::OnDisable() {
    Clear();
    // Interrupted, not finished: enabled again it waits for Play instead of
    // removing its object at once.
    played = false;
}

void ParticleEffect::Play() {
    // Seeding from the position gives two splashes in different places
    // different shapes while staying reproducible.
    glm::vec3 p = GetTransform().Position();
    std::uint64_t mix = static_cast<std::uint32_t>(seed);
    for (float f : {p.x, p.y, p.z})
        mix = mix * 0x9E3779B97F4A7C15ull + std::bit_cast<std::uint32_t>(f);
    rngState = mix | 1u;
    emitting = true;
    played = true;
    elapsed = 0.0f;
    emitDebt = 0.0f;
    Emit(burstCount);
}

void ParticleEffect::Stop() {
    emitting = false;
}

void ParticleEffect::Clear() {
    emitting = false;
    particles.clear();
}

float ParticleEffect::Random01() {
    // xorshift64*: small, fast and the same on every machine.
    rngState ^= rngState >> 12;
    rngState ^= rngState << 25;
    rngState ^= rngState >> 27;
    return static_cast<float>((rngState * 0x2545F4914F6CDD1Dull) >> 40) /
           static_cast<float>(1 << 24);
}

void ParticleEffect::Emit(int count) {
    // Room for the most the effect can hold, once (a limit raised since it
    // was enabled): bursts then never grow the list, and a pooled effect
    // keeps it for its next play.
    if (count > 0) ReserveParticles();
    glm::vec3 centre = GetTransform().Position();
    for (int i = 0; i < count && static_cast<int>(particles.size()) < maxParticles; ++i) {
        // A uniform direction on the sphere, then a point inside the shape.
        float z = Random01() * 2.0f - 1.0f;
        float a = Random01() * glm::two_pi<float>();
        float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
        glm::vec3 dir(r * std::cos(a), z, r * std::sin(a));
        Particle particle;
        particle.position = centre + dir * shapeRadius * std::cbrt(Random01());
        particle.velocity = dir * startSpeed * (0.75f + 0.5f * Random01());
        particle.size = startSize * (0.7f + 0.6f * Random01());
        particle.color = startColor;
        particle.lifetime = startLifetime * (0.8f + 0.4f * Random01());
        particles.push_back(particle);
    }
}

void ParticleEffect::Simulate(float dt) {
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (emitting) {
        elapsed += dt;
        emitDebt += rateOverTime * dt;
        int due = static_cast<int>(emitDebt);
        emitDebt -= static_cast<float>(due);
        Emit(due);
        if (elapsed >= duration) {
            if (looping) {
                elapsed = std::fmod(elapsed, std::max(duration, 1e-3f));
                Emit(burstCount);
            } else {
                emitting = false;
            }
        }
    }
    if (played && destroyOnFinish && !IsPlaying()) {
        played = false;
        // One the scene's pool lent out goes back to it, at the end of the
        // frame as a destroy would.
        SceneObject& object = GetSceneObject();
        if (ObjectPool* pool = GetScene().TryGetService<ObjectPool>())
            pool->Release(object);
        else
            GetScene().Destroy(object);
    }
}

namespace {
bool effectsDrawn = true;
}  // namespace

void ParticleEffect::SetDrawn(bool drawn) {
    effectsDrawn = drawn;
}

bool ParticleEffect::Drawn() {
    return effectsDrawn;
}

bool ParticleEffect::OnlyShows() {
    if (!looping || destroyOnFinish) return false;
    const auto& components = GetSceneObject().Components();
    if (components.size() != checkedComponents) {
        checkedComponents = components.size();
        onlyShows = GetComponent<ParticlePainter>() == nullptr;
    }
    return onlyShows;
}

void ParticleEffect::Update() {
    if (!effectsDrawn && OnlyShows()) {
        // A ball's trail with no window to show it in.
        particles.clear();
        return;
    }
    // Most effects of a level wait unplayed on their characters and balls:
    // with nothing emitting, nothing alive and no finish to report, a step
    // would change nothing.
    if (!emitting && particles.empty() && !(played && destroyOnFinish)) return;
    Simulate(GetScene().GetTime().deltaTime);
}

PLATFORM_REGISTER_COMPONENT(ParticleEffect)

}  // namespace Platform
