/*
 * Checks which settings reach the key that normalizeSettings returns. The tests change fields in
 * copies of the default settings and compare keys: a field behind a disabled option must leave the
 * key equal, and the same difference must show once the option is on. The last test also reads the
 * normalized copy directly.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "filter/filter_settings.h"
#include "filter/settings_normalization.h"

namespace orvo {
namespace {

TEST(NormalizeSettings, DefaultsDifferAndReservedBytesDoNotCount) {
    EXPECT_NE(normalizeSettings(stillFilterDefaults()), normalizeSettings(videoFilterDefaults()));
    FilterSettings s = videoFilterDefaults();
    // Only s gets the changed reserved and flag bytes, while both get the same tag, so equal keys
    // show that those bytes are left out.
    s.reserved780[100] = 7;
    s.flagBytes172[3] = 0;
    s.tag[0] = 'x';  // the tag is carried into the key
    FilterSettings t = videoFilterDefaults();
    t.tag[0] = 'x';
    EXPECT_EQ(normalizeSettings(s), normalizeSettings(t));
    EXPECT_NE(normalizeSettings(t), normalizeSettings(videoFilterDefaults()));
}

TEST(NormalizeSettings, TemporalFieldsCountOnlyWhenTemporalFilterIsOn) {
    FilterSettings still = stillFilterDefaults();  // temporal filter off
    FilterSettings other = still;
    other.temporalRadius = 4;
    other.neighbourWeightScale = 3;
    other.temporalChannelMode = 2;
    EXPECT_EQ(normalizeSettings(still), normalizeSettings(other));

    FilterSettings video = videoFilterDefaults();  // on, dust and scratches off
    FilterSettings radius = video;
    radius.temporalRadius = 3;
    EXPECT_NE(normalizeSettings(video), normalizeSettings(radius));
    FilterSettings dust = video;
    dust.dustMode = 1;
    dust.dustWeightScale = 9;
    EXPECT_EQ(normalizeSettings(video), normalizeSettings(dust));
    // Switching the option on in both structs leaves the dust fields as the relevant difference,
    // so the values ignored above now count.
    video.dustAndScratches = dust.dustAndScratches = 1;
    EXPECT_NE(normalizeSettings(video), normalizeSettings(dust));
}

TEST(NormalizeSettings, SpatialOptionsCountOnlyWhenEnabled) {
    FilterSettings base = stillFilterDefaults();  // edge smoothing and sharpening off
    FilterSettings s = base;
    s.edgeSmoothingValues[1] = 9;
    s.sharpeningAmounts[0] = 9;
    s.sharpeningModes[2] = 4;
    EXPECT_EQ(normalizeSettings(base), normalizeSettings(s));
    // Enabled on both sides again, so the keys differ through the sharpening values and not
    // through the switch.
    s.sharpening = base.sharpening = 1;
    EXPECT_NE(normalizeSettings(base), normalizeSettings(s));

    FilterSettings off = stillFilterDefaults();
    off.spatialEnabled = 0;
    FilterSettings off2 = off;
    off2.spatialAmount = 5;
    off2.spatialQuality = 2;
    off2.artifactStrength[0] = 3;
    off2.detailRecoveryAmount = 0;
    EXPECT_EQ(normalizeSettings(off), normalizeSettings(off2));
    FilterSettings copy = normalizedSettingsCopy(off2);
    EXPECT_EQ(copy.detailRecovery, 1);  // the enable bytes themselves stay
    // The amount of 5 comes back as 0: values of a disabled option are reset to a common value,
    // which is how off and off2 get equal keys.
    EXPECT_EQ(copy.spatialAmount, 0.0f);
}

}  // namespace
}  // namespace orvo
