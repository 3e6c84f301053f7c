/*
 * Fires haptic pulses through the static Haptics functions and reads them back from its record,
 * under a clock that the fixture controls, to check their kind, their time, the on/off switch and
 * the limit on the record.
 */
#include <gtest/gtest.h>

#include "platform/haptics/Haptics.h"

namespace Platform {
namespace {

// The switch, the record and the clock are static and outlive a test, so they are reset on both
// sides of it.
class HapticsTest : public ::testing::Test {
protected:
    double now = 0.0;
    void SetUp() override {
        Haptics::SetEnabled(true);
        Haptics::ClearRecorded();
        Haptics::SetClock([this] { return now; });
    }
    void TearDown() override {
        Haptics::SetEnabled(true);
        Haptics::ClearRecorded();
        // The clock lambda holds this fixture's address, so it is removed before the fixture goes.
        Haptics::SetClock(nullptr);
    }
};

TEST_F(HapticsTest, PulsesAreRecordedWithKindAndTime) {
    now = 1.5;
    Haptics::LightImpact();
    now = 2.25;
    Haptics::SoftImpact();
    const auto& records = Haptics::Recorded();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, HapticPulse::LightImpact);
    EXPECT_DOUBLE_EQ(records[0].time, 1.5);
    EXPECT_EQ(records[1].kind, HapticPulse::SoftImpact);
    EXPECT_DOUBLE_EQ(records[1].time, 2.25);
}

TEST_F(HapticsTest, DisabledPlaysAndRecordsNothingUntilSwitchedBackOn) {
    Haptics::SetEnabled(false);
    EXPECT_FALSE(Haptics::IsEnabled());
    Haptics::LightImpact();
    Haptics::SoftImpact();
    EXPECT_TRUE(Haptics::Recorded().empty());
    // Switching back on must not bring back the two pulses refused before, hence a count of 1 and
    // not 3.
    Haptics::SetEnabled(true);
    Haptics::SoftImpact();
    EXPECT_EQ(Haptics::Recorded().size(), 1u);
}

TEST_F(HapticsTest, RecordIsBoundedKeepingTheNewest) {
    // The times run from 0 to MaxRecords + 9. The first ten, 0 to 9, are dropped, so the front
    // holds 10.
    for (std::size_t i = 0; i < Haptics::MaxRecords + 10; ++i) {
        now = static_cast<double>(i);
        Haptics::SoftImpact();
    }
    ASSERT_EQ(Haptics::Recorded().size(), Haptics::MaxRecords);
    EXPECT_DOUBLE_EQ(Haptics::Recorded().back().time, static_cast<double>(Haptics::MaxRecords + 9));
    EXPECT_DOUBLE_EQ(Haptics::Recorded().front().time, 10.0);
}

}  // namespace
}  // namespace Platform
