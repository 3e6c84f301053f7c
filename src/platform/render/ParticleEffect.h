#pragma once
// A particle effect: bursts and streams of small coloured particles
// simulated in world space (the renderer draws them as soft billboards).
//
// Simulation is deterministic: random numbers come from a small generator
// local to the effect, seeded from `seed` and the effect's position when it
// starts to play. Effects are visual only, so they never draw from the
// game's random stream: a seeded match replays the same whether or not
// particles were simulated.
#include <cstdint>
#include <vector>

#include "platform/pool/ObjectPool.h"
#include "platform/scene/Component.h"

namespace Platform {

struct Particle {
    glm::vec3 position{0.0f};  // world, metres
    glm::vec3 velocity{0.0f};  // metres per second
    float size = 0.1f;         // diameter, metres
    Color color{1.0f};
    float age = 0.0f;       // seconds since birth
    float lifetime = 1.0f;  // seconds it lives
};

class ParticleEffect : public Component, public Prewarmable {
public:
    // --- Authored emission values ---
    // Seconds the effect emits for (one cycle when looping).
    float duration = 1.0f;
    bool looping = false;
    // Plays as soon as the object is enabled.
    bool playOnAwake = true;
    // Particles emitted at once when play starts (and at each loop).
    std::int32_t burstCount = 20;
    // Particles per second while emitting.
    float rateOverTime = 0.0f;
    // Seconds a particle lives.
    float startLifetime = 0.8f;
    // Metres per second, outward from the emitter's centre.
    float startSpeed = 3.0f;
    // Particle diameter, metres.
    float startSize = 0.2f;
    // Downward acceleration, metres per second squared (9.81 falls like a stone).
    float gravity = 9.81f;
    // Radius of the sphere particles are born in, metres.
    float shapeRadius = 0.1f;
    // Live particles are capped here; emission past the cap is dropped.
    std::int32_t maxParticles = 256;
    // Removes the effect's object once it has finished playing (gives it
    // back to the scene's ObjectPool if that lent it out).
    bool destroyOnFinish = false;
    std::int32_t seed = 1;

    // Colour of new particles.
    Color GetStartColor() const { return startColor; }
    void SetStartColor(const Color& color) { startColor = color; }

    // Starts (or restarts) emission; existing particles live on.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop();
    // Stops and removes every live particle at once.
    void Clear();
    // Emitting, or particles still alive.
    bool IsPlaying() const { return emitting || !particles.empty(); }
    bool IsEmitting() const { return emitting; }

    const std::vector<Particle>& Particles() const { return particles; }
    // Mutable access for painters and effects that consume particles.
    std::vector<Particle>& MutableParticles() { return particles; }

    // Advances the simulation by `deltaTime` seconds (Update calls it with
    // the frame time; tests may call it directly).
    void Simulate(float deltaTime);

    // Whether anything draws the effects (on by default; a program that
    // plays without a window turns it off). Undrawn, a looping effect whose
    // particles nothing else takes (no ParticlePainter beside it) and that
    // never removes its object shows nobody anything: its frames are
    // skipped and it holds no particles. Effects that end, or that paint,
    // run as ever.
    static void SetDrawn(bool drawn);
    static bool Drawn();

    void VisitFields(FieldVisitor& v) override;
    void OnEnable() override;
    // A splash the pool builds ahead of play has its room before its first
    // burst.
    void OnPrewarm() override;
    // A deactivated effect forgets its particles: an object reused from a
    // pool, somewhere else, must not bring back the last burst frozen where
    // it was.
    void OnDisable() override;
    void Update() override;

private:
    // The particle list reserves up to this many when the effect is enabled
    // (or at an emission after its limit was raised); an effect allowed more
    // grows past it as it needs.
    static constexpr std::int32_t MaxReserved = 4096;
    void ReserveParticles();
    void Emit(int count);
    float Random01();
    // Whether only pictures read this effect's particles (see SetDrawn),
    // checked again when its object's component list changes.
    bool OnlyShows();
    std::size_t checkedComponents = 0;
    bool onlyShows = false;

    Color startColor{1.0f};
    std::vector<Particle> particles;
    bool emitting = false;
    bool played = false;
    float elapsed = 0.0f;
    float emitDebt = 0.0f;
    std::uint64_t rngState = 1;
};

// Effects undrawn (ParticleEffect::SetDrawn) while it lives, as they were
// afterwards: a run without a window holds one.
class EffectsUndrawn {
public:
    EffectsUndrawn() : was(ParticleEffect::Drawn()) { ParticleEffect::SetDrawn(false); }
    ~EffectsUndrawn() { ParticleEffect::SetDrawn(was); }
    EffectsUndrawn(const EffectsUndrawn&) = delete;
    EffectsUndrawn& operator=(const EffectsUndrawn&) = delete;

private:
    bool was;
};

}  // namespace Platform
