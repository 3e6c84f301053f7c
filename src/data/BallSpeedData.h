#pragma once
// BallSpeedData: the flight data of one ball kind (ordinary or big), shared
// by the configuration and by the ball templates. Loaded once per process.
#include "platform/assets/Asset.h"

namespace Arena {

class BallSpeedData : public Platform::Asset {
public:
    // World units per second in a normal level (typical: 12 for an ordinary ball).
    float StandartSpeed() const { return standartSpeed; }
    // World units per second in a hard level.
    float HardModeSpeed() const { return hardModeSpeed; }
    // Seconds of flight after which a ball that hit nothing bursts.
    float LifeTime() const { return lifeTime; }

    // The one run-time switch: level loading sets it on both assets before
    // the level's balls exist; a ball reads it once, when it is created.
    bool HardMode() const { return hardMode; }
    void SetHardMode(bool value) { hardMode = value; }

    // The speed a ball created now flies at.
    float CurrentSpeed() const { return hardMode ? hardModeSpeed : standartSpeed; }

    void VisitFields(Platform::FieldVisitor& v) override;

private:
    float standartSpeed = 10.0f;
    float hardModeSpeed = 14.0f;
    float lifeTime = 3.0f;
    bool hardMode = false;
};

}  // namespace Arena
