#pragma once
// BallBase: a ball of a team, the only weapon of the game. Balls are pooled
// scene objects: a spawner takes one out and lays it down (Initialize makes
// it grow in), a character picks it up and throws it (Shoot), and it flies
// straight along its forward axis at constant speed until its first contact
// that is not its thrower, a team-mate, another ball or a ball-diving area.
// That contact decides the hit (HitUnit, per ball kind); then the ball
// bursts into a paint splat of its colour and goes back to the pool.
//
// A ball template is an object with the concrete ball component, a trigger
// volume reported to the CollisionListener beside it, a kinematic body, and a
// first child whose vertical local scale is the ball's height (its visible
// mesh, whose material holds the team colour in "_MainColor").
#include <cstdint>
#include <memory>

#include "platform/core/Ref.h"
#include "platform/pool/ObjectPool.h"
#include "platform/routines/Routine.h"
#include "platform/scene/Component.h"

namespace Platform {
class Transform;
class Template;
class MeshRenderer;
}  // namespace Platform

namespace Vantor::Tools {
class CollisionListener;
}

namespace Arena {

class BallSpeedData;
class UnitBase;
class PaintingBallHolder;
class ColoringSignal;
class SwapTeamSignal;
class AddNewSpawnBallPointSignal;

class BallBase : public Platform::Component, public Platform::Prewarmable {
public:
    // Physics layer 8 alone: the characters' body colliders.
    static constexpr std::uint32_t CharacterLayerMask = 1u << 8;
    // Seconds of the grow-in when a ball is laid on a spawner.
    static constexpr float GrowInSeconds = 0.5f;

    BallBase();
    ~BallBase() override;

    // Speed and lifetime of this ball kind; set on the template.
    Arena::BallSpeedData* BallSpeedData = nullptr;
    // The character that holds or threw the ball; none while it lies on a
    // spawner and after it burst.
    Platform::Ref<UnitBase> CurrentUnit;
    // The forwarder of the ball's own trigger volume.
    Platform::Ref<Vantor::Tools::CollisionListener> CollisionListener;
    Platform::Ref<Arena::PaintingBallHolder> PaintingBallHolder;
    // The burst effect (a SplatoonEffectHolder template).
    Platform::Template* SplatoonEffectHolder = nullptr;
    // The visible mesh; its material carries the team colour.
    Platform::Ref<Platform::MeshRenderer> MeshRenderer;
    // Extra speed given by the throw, world units per second.
    float AddSpeed = 0.0f;

    std::int32_t TeamID() const { return teamID; }
    void SetTeamID(std::int32_t id) { teamID = id; }

    // Base speed chosen when this ball object was first created, world
    // units per second (reused pooled balls keep it).
    float Speed() const { return speed; }
    // Seconds flown since the throw.
    float LifeTimePassed() const { return lifeTimePassed; }
    // Whether the ball is in flight (thrown and not yet burst).
    bool IsFlying() const { return flying; }

    // Grow-in from nothing to full size; called right after a spawner takes
    // the ball from the pool.
    void Initialize();
    // What a contact does; each ball kind decides.
    virtual void HitUnit(Platform::Transform& hitTarget) = 0;
    // Starts the flight: contacts are handled from now on, and the first
    // step moves the ball at once. Called after the ball left the hand.
    virtual void Shoot();

    void VisitFields(Platform::FieldVisitor& v) override;
    void OnCreate() override;
    // A ball the pool builds at the level's load subscribes then.
    void OnPrewarm() override;
    void OnDestroy() override;

protected:
    // The burst: a splat of the ball's colour, then back to the pool at once.
    virtual void Explosion();

    float speed = 0.0f;
    float lifeTimePassed = 0.0f;
    // Layer mask of the big ball's area query.
    std::uint32_t layer = CharacterLayerMask;
    std::shared_ptr<ColoringSignal> coloringSignal;
    std::shared_ptr<SwapTeamSignal> swapTeamSignal;
    std::shared_ptr<AddNewSpawnBallPointSignal> addNewSpawnBallPointSignal;

    // Recolours a character hit by this ball (its carried ball first, then
    // its body) and moves it into this ball's team.
    void ConvertUnit(UnitBase& unit);

private:
    void TriggerEnter(Platform::Transform& obj);
    void SubscribeToTrigger();
    Platform::Routine FlyingSimulation();
    // Stops handling contacts (the subscription stays for the next throw).
    void Unsubscribe();

    std::int32_t teamID = 0;
    bool flying = false;
    // TriggerEnter is on the listener's event (from the ball's creation on),
    // and handles contacts (from a throw to the burst).
    bool subscribed = false;
    bool listening = false;
};

}  // namespace Arena
