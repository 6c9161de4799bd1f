/*
 * Checks the particle emitter by stepping it at 60 frames a second and comparing its live count,
 * particle state and screen quads with values worked out by hand. Each simulation test takes a
 * quiet base configuration, changes the settings it studies, steps the emitter, then reads the
 * particles or has their quads built. The file tests feed JSON text through parsing, loading and
 * later overrides, and look at the resulting configuration or at the error. Capacity divided by
 * life sets the emission rate, so many tests choose one particle with a long life and emit it by
 * hand, which keeps automatic births out of the measured time.
 */
#include "engine/effects/emitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

using namespace engine::effects;

namespace {

// A still, variance-free emitter; tests set what they look at.
EmitterConfig plain(int capacity, float life) {
    EmitterConfig c;
    c.maxParticles = capacity;
    c.life = life;
    c.startSize = c.finishSize = 10;
    c.startColor = c.finishColor = {1, 1, 1, 1};
    return c;
}

// Steps whole frames, as a game would. Rounding to the nearest count keeps a product that lands a
// hair under a whole number from losing a frame: 1.9 s is 114 steps.
void run(ParticleEmitter& e, double seconds) {
    int frames = static_cast<int>(std::lround(seconds * 60));
    for (int i = 0; i < frames; ++i)
        e.update(1.0 / 60);
}

constexpr float pi = std::numbers::pi_v<float>;

} // namespace

TEST(Emitter, LiveCountFollowsCapacityAndLifespan) {
    struct Case {
        int capacity;
        float life;
        double at;     // s
        size_t expect; // live particles
    };
    // rate = capacity / life; in steady state about `capacity` are alive, never more.
    const Case cases[] = {
        {10, 1, 0.5, 5},  {10, 1, 1.0, 10},      {10, 1, 3.0, 10}, {60, 2, 1.0, 30},
        {60, 2, 5.0, 60}, {200, 0.5, 0.25, 100}, {1, 10, 9.9, 0},  {1, 10, 10.1, 1},
    };
    // 60 particles of life 2 give 30 a second, so 30 are alive after 1 s and 60 from 2 s on. One
    // particle of life 10 gives 0.1 a second: the first is due at 10 s, hence none at 9.9 and one
    // at 10.1.
    for (const Case& c : cases) {
        ParticleEmitter e(plain(c.capacity, c.life));
        // The peak is taken after every step, so a brief overshoot fails even when the final count
        // is right.
        size_t most = 0;
        for (int i = 0; i < static_cast<int>(c.at * 60); ++i) {
            e.update(1.0 / 60);
            most = std::max(most, e.count());
        }
        // Births fall between frames, so larger counts may be off by one; expectations of 0 and 1
        // must match exactly.
        EXPECT_NEAR(static_cast<double>(e.count()), static_cast<double>(c.expect), c.expect > 2 ? 1.0 : 0.0)
            << c.capacity << " / " << c.life << " at " << c.at;
        EXPECT_LE(most, static_cast<size_t>(c.capacity));
    }
}

TEST(Emitter, ZeroLifespanRefillsEveryStepWhileItEmitsSoAShortDurationIsOneBurst) {
    struct Case {
        float duration;
        double at;      // s
        bool emitting;  // still emitting then
        size_t atLeast; // live particles then
        size_t atMost;
    };
    // Life 0 ± 1: about half the draws live a while. A 0.01 s ring bursts once and goes dark; an
    // endless or a long emitter keeps replacing what dies.
    const Case cases[] = {
        {0.01f, 1.0 / 60, false, 10, 49}, {0.01f, 2, false, 0, 0}, {-1, 2, true, 10, 50},
        {-1, 30, true, 10, 50},           {5, 4.9, true, 10, 50},  {5, 7, false, 0, 0},
    };
    // One frame lasts about 0.017 s, longer than the 0.01 s duration, so emission is already over
    // after the first step. Lives reach 1 s at most, so the burst is gone at 2 s, and the 5 s
    // emitter is empty at 7 s. The burst's upper bound of 49 out of 50 demands that at least one
    // draw was too short to show.
    for (const Case& c : cases) {
        auto config = plain(50, 0);
        config.lifeVar = 1;
        config.duration = c.duration;
        ParticleEmitter e(config);
        run(e, c.at);
        SCOPED_TRACE(std::to_string(c.duration) + " s at " + std::to_string(c.at));
        EXPECT_EQ(e.isEmitting(), c.emitting);
        EXPECT_GE(e.count(), c.atLeast);
        EXPECT_LE(e.count(), c.atMost);
    }
    // Every draw too short to outlive a step: nothing could show, so nothing is made.
    auto unseen = plain(20000, 0);
    // Lives of at most 0.01 s end within a single step of about 0.017 s. The emitter still counts
    // as emitting, though it holds no particles.
    unseen.lifeVar = 0.01f;
    ParticleEmitter e(unseen);
    run(e, 1);
    EXPECT_TRUE(e.isEmitting());
    EXPECT_EQ(e.count(), 0u);
}

TEST(Emitter, EmissionStopsAtTheEndOfItsDurationAndLiveParticlesFinish) {
    auto c = plain(30, 1);
    c.duration = 2;
    ParticleEmitter e(c);
    run(e, 1.9);
    EXPECT_TRUE(e.isEmitting());
    run(e, 0.2);
    EXPECT_FALSE(e.isEmitting());
    // At 2.1 s the survivors are those born between 1.1 s and the end at 2 s: 0.9 s at 30 a second
    // is about 27.
    EXPECT_GT(e.count(), 20u);
    run(e, 1.0);
    EXPECT_EQ(e.count(), 0u);
    // An emitter is active while it emits or still has live particles, so both must have ended.
    // The last births, at 2 s, die by 3 s, and the clock now stands at 3.1 s.
    EXPECT_FALSE(e.isActive());

    for (float endless : {-1.0f, 0.0f}) { // a duration of 0 or less has no end
        auto forever = plain(30, 1);
        forever.duration = endless;
        ParticleEmitter f(forever);
        run(f, 30);
        EXPECT_TRUE(f.isEmitting());
        EXPECT_NEAR(static_cast<double>(f.count()), 30, 1);
    }
}

TEST(Emitter, StopLetsLiveParticlesFinishAndStartResumes) {
    ParticleEmitter e(plain(20, 1));
    // One full life at 20 a second fills the emitter, with ages spread evenly. Half a second after
    // the stop about half are left, and 1.1 s after it even the youngest has died.
    run(e, 1);
    e.stop();
    size_t before = e.count();
    run(e, 0.5);
    EXPECT_LT(e.count(), before);
    EXPECT_GT(e.count(), 0u);
    run(e, 0.6);
    EXPECT_EQ(e.count(), 0u);
    e.start();
    // Emission picks up at the old rate: 0.5 s at 20 a second gives about 10, well over the 5
    // asked for.
    run(e, 0.5);
    EXPECT_GT(e.count(), 5u);
}

TEST(Emitter, GravityMotionFollowsHalfGTSquared) {
    auto c = plain(1, 10);
    c.gravityX = 30;
    c.gravityY = -100;
    ParticleEmitter e(c);
    // With capacity 1 and life 10 the next automatic birth would be due only after 10 s, so this
    // is the one particle present during the run.
    e.emit(1);
    run(e, 1);
    ASSERT_EQ(e.count(), 1u);
    const Particle& p = e.particles()[0];
    // The particle's own age is used instead of the nominal second, so the formula matches the
    // time it was really moved for.
    double t = p.age;
    // Semi-implicit Euler overshoots ½gt² by ½g·t·dt.
    EXPECT_NEAR(p.x, 0.5 * 30 * t * t, 0.5 * 30 * t / 60 + 0.01);
    // At t = 1 the target is -50 and the allowance 0.5 · 100 / 60 + 0.01, about 0.84.
    EXPECT_NEAR(p.y, 0.5 * -100 * t * t, 0.5 * 100 * t / 60 + 0.01);

    // y-up file: falling (negative y) is downward on screen.
    std::vector<ParticleVertex> quads;
    e.buildQuads(quads);
    // Corners 0 and 2 lie diagonally opposite, so their mean is the quad's centre whatever its
    // size or spin.
    float centreY = (quads[0].y + quads[2].y) / 2;
    EXPECT_NEAR(centreY, -p.y, 0.01);
}

// 60 units a second for half a second travel about 30, so a threshold of 25 tells the direction
// without depending on the exact step. Screen y grows downward: rising means a negative centre.
TEST(Emitter, AngleNinetyRisesOnScreenUnlessTheFileIsYDown) {
    for (bool yUp : {true, false}) {
        auto c = plain(1, 10);
        c.angle = pi / 2;
        c.speed = 60;
        c.yUp = yUp;
        ParticleEmitter e(c);
        e.emit(1);
        run(e, 0.5);
        std::vector<ParticleVertex> q;
        e.buildQuads(q);
        float centreY = (q[0].y + q[2].y) / 2;
        if (yUp)
            EXPECT_LT(centreY, -25);
        else
            EXPECT_GT(centreY, 25);
    }
}

// At the origin the direction outward has zero length, so neither push has a direction to act
// along. The particle must stay at exactly 0, which also rules out a NaN from normalising.
TEST(Emitter, ParticleBornAtTheOriginGetsNoRadialOrTangentialPush) {
    auto c = plain(1, 10);
    c.radialAccel = 500;
    c.tangentialAccel = 500;
    ParticleEmitter e(c);
    e.emit(1);
    run(e, 1);
    EXPECT_FLOAT_EQ(e.particles()[0].x, 0);
    EXPECT_FLOAT_EQ(e.particles()[0].y, 0);

    // Off the origin, radial pushes outward and tangential turns +90°.
    c.posVarX = 10; // x drawn in [-10, 10]; the sign of the push follows the side
    ParticleEmitter f(c, 7);
    f.emit(1);
    float x0 = 0;
    f.update(1.0 / 60);
    // The position after one step serves as the reference: its sign tells which side was drawn,
    // and its distance must grow.
    x0 = f.particles()[0].x;
    run(f, 0.5);
    EXPECT_GT(std::abs(f.particles()[0].x), std::abs(x0));
    // A +90° turn of the outward direction points to +y on the right side and to -y on the left.
    // Multiplying by the side's sign makes both cases positive, so the check holds for whichever
    // side the seed gives.
    EXPECT_GT(f.particles()[0].y * (x0 > 0 ? 1 : -1), 1.0f);
}

TEST(Emitter, RadialRadiusAndAngleOverALife) {
    auto c = plain(1, 2);
    c.type = EmitterType::Radial;
    c.angle = 0;
    c.maxRadius = 100;
    c.minRadius = 20;
    c.rotatePerSecond = pi / 2; // 90°/s
    ParticleEmitter e(c);
    e.emit(1);
    e.update(1.0 / 60);
    const Particle& p0 = e.particles()[0];
    // Starts opposite the angle: angle 0 → on the -x side.
    EXPECT_LT(p0.x, -95);
    // One step turns by 90° / 60 = 1.5°, or π/120. The radius has shrunk only to about 99.3, which
    // the tolerance covers.
    EXPECT_NEAR(p0.y, -100 * std::sin(pi / 120), 0.1);
    run(e, 1.0 - 1.0 / 60);
    const Particle& p = e.particles()[0];
    double r = std::hypot(p.x, p.y);
    EXPECT_NEAR(r, 60, 0.5); // half-way from 100 to 20
    // The particle sits opposite its angle, so negating both coordinates recovers the angle
    // itself: about 90° after 1 s.
    EXPECT_NEAR(std::atan2(-p.y, -p.x), p.age * pi / 2, 1e-3);
}

TEST(Emitter, ColourAndSizeAtHalfLife) {
    auto c = plain(1, 2);
    c.startColor = {1, 0, 0.5f, 1};
    c.finishColor = {0, 1, 0.5f, 0};
    c.startSize = 40;
    c.finishSize = 10;
    c.rotationStart = 0;
    c.rotationEnd = 90;
    ParticleEmitter e(c);
    e.emit(1);
    run(e, 1);
    const Particle& p = e.particles()[0];
    // Age 1 of a life of 2 is the exact midpoint, on which every value below relies: size (40 +
    // 10) / 2 = 25, spin (0 + 90) / 2 = 45 degrees.
    ASSERT_NEAR(p.age, 1.0, 1e-4);
    EXPECT_NEAR(p.color.r, 0.5, 1e-3);
    EXPECT_NEAR(p.color.g, 0.5, 1e-3);
    EXPECT_NEAR(p.color.a, 0.5, 1e-3);
    EXPECT_NEAR(p.size, 25, 1e-2);
    EXPECT_NEAR(p.spin, 45, 1e-2);
    // The quad is size × size, turned clockwise on screen by the spin.
    std::vector<ParticleVertex> q;
    e.buildQuads(q);
    // The diagonal of a square does not change with rotation, so this checks the size apart from
    // the spin: 25 · √2 is about 35.4.
    EXPECT_NEAR(std::hypot(q[2].x - q[0].x, q[2].y - q[0].y), 25 * std::sqrt(2.0f), 1e-2);
    EXPECT_NEAR(q[1].x, 0, 1e-3); // UL corner of a 45° turned square sits straight above
    // Half the diagonal is about 17.7, and up is negative. Turning the other way would put this
    // corner at the left instead.
    EXPECT_LT(q[1].y, -17);
}

// The ranges are chosen to overshoot: red can be drawn up to 1.4, green down to -0.4 and size down
// to -8, so missing clamps would show among the roughly 30 births.
TEST(Emitter, DrawsAreClampedAndSeedMakesRunsRepeatable) {
    auto c = plain(100, 1);
    c.startColor = {0.9f, 0.1f, 0.5f, 1};
    c.startColorVar = {0.5f, 0.5f, 0, 0};
    c.startSize = 2;
    c.startSizeVar = 10;
    c.lifeVar = -5; // negative variances are legal; negative lives clamp to 0
    ParticleEmitter a(c, 42), b(c, 42), d(c, 43);
    run(a, 0.3);
    run(b, 0.3);
    run(d, 0.3);
    ASSERT_EQ(a.count(), b.count());
    // Another seed may change how many particles are alive or only their values; either counts as
    // a difference.
    bool differs = a.count() != d.count();
    for (size_t i = 0; i < a.count(); ++i) {
        const Particle& p = a.particles()[i];
        EXPECT_EQ(p.x, b.particles()[i].x);
        EXPECT_EQ(p.size0, b.particles()[i].size0);
        EXPECT_GE(p.color0.r, 0);
        EXPECT_LE(p.color0.r, 1);
        EXPECT_GE(p.color0.g, 0);
        EXPECT_GE(p.size0, 0);
        EXPECT_GE(p.life, 0);
        // The other run can hold fewer particles, so the index is checked before reading from it.
        if (i < d.count() && d.particles()[i].size0 != p.size0) differs = true;
    }
    EXPECT_TRUE(differs);
}

TEST(Emitter, FreeParticlesStayWhereTheyWereBornRelativeOnesFollow) {
    for (auto mode : {ParticlePositioning::Free, ParticlePositioning::Relative}) {
        auto c = plain(1, 10);
        c.positioning = mode;
        ParticleEmitter e(c);
        e.setPosition(100, 100);
        e.emit(1);
        e.update(1.0 / 60);
        e.setPosition(150, 100);
        std::vector<ParticleVertex> q;
        e.buildQuads(q);
        float cx = (q[0].x + q[2].x) / 2; // local to the emitter, which now sits at 150
        // The free particle stays at 100 while the emitter moves to 150, which is -50 seen from
        // the emitter. The relative one moves along and stays at 0.
        EXPECT_NEAR(cx, mode == ParticlePositioning::Free ? -50 : 0, 1e-3);
    }
}

TEST(EmitterFile, ReadsKeysConvertsUnitsOnceAndIgnoresUnknownKeys) {
    // Numbers arrive as floats even for whole-number fields, and key spelling varies in case: the
    // life key here has a capital S that another test's description lacks. Colours run from 0 to
    // 255, so 127.5 becomes 0.5 and a variance of 51 becomes 0.2. Angles turn from degrees into
    // radians and keep their sign.
    auto r = parseEmitter(R"({
        "emitterType": 1.0, "maxParticles": 197.0, "duration": -1, "particleLifeSpan": 2.5,
        "angle": 90, "angleVariance": -360, "rotatePerSecond": 180,
        "startColorRed": 255, "startColorGreen": 127.5, "startColorBlue": 0, "startColorAlpha": 255,
        "startColorVarianceRed": 51, "FinishParticleSizeVariance": 3, "finishColorAlpha": 0,
        "blendFuncSource": 770.0, "blendFuncDestination": 1, "yCoordFlipped": -1,
        "textureFileName": "snow.png", "somethingNew": {"nested": true}, "configName": "x"
    })",
                          {.baseDir = "fx"});
    ASSERT_TRUE(r.config) << r.error;
    const EmitterConfig& c = *r.config;
    EXPECT_EQ(c.type, EmitterType::Radial);
    EXPECT_EQ(c.maxParticles, 197);
    EXPECT_FLOAT_EQ(c.life, 2.5);
    EXPECT_NEAR(c.angle, pi / 2, 1e-6);
    EXPECT_NEAR(c.angleVar, -2 * pi, 1e-5);
    EXPECT_NEAR(c.rotatePerSecond, pi, 1e-6);
    EXPECT_FLOAT_EQ(c.startColor.r, 1);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.5);
    EXPECT_FLOAT_EQ(c.startColorVar.r, 0.2f);
    EXPECT_FLOAT_EQ(c.finishSizeVar, 3);
    EXPECT_EQ(c.blendSource, 770u);
    EXPECT_EQ(c.blendDestination, 1u);
    EXPECT_FALSE(c.yUp);
    EXPECT_EQ(c.texturePath, "fx/snow.png");
}

TEST(EmitterFile, ParamsOverwriteOnlyTheKeysTheyName) {
    auto r = parseEmitter(R"({"maxParticles": 10, "maxRadius": 5, "minRadius": 7, "angle": 45,
        "startColorRed": 255, "finishColorBlue": 51, "textureFileName": "a.png"})",
                          {.baseDir = "fx"});
    ASSERT_TRUE(r.config);
    EmitterConfig c = *r.config;
    // A game's adjustments come in 0–1 colours.
    ASSERT_TRUE(applyEmitterParams(c, R"({"maxRadius": 40, "minRadius": 40, "startColorRed": 0.49,
        "startColorGreen": 0.98, "textureFileName": "b.png"})",
                                   {.baseDir = "fx", .colorRange = 1}));
    EXPECT_FLOAT_EQ(c.maxRadius, 40);
    EXPECT_FLOAT_EQ(c.minRadius, 40);
    EXPECT_FLOAT_EQ(c.startColor.r, 0.49f);
    EXPECT_FLOAT_EQ(c.startColor.g, 0.98f);
    EXPECT_FLOAT_EQ(c.finishColor.b, 0.2f); // untouched, converted once at load
    EXPECT_NEAR(c.angle, pi / 4, 1e-6);
    EXPECT_EQ(c.maxParticles, 10);
    EXPECT_EQ(c.texturePath, "fx/b.png");
    // Parameters that are not a JSON object are refused, and the configuration keeps what it had.
    EXPECT_FALSE(applyEmitterParams(c, "[1]"));
    EXPECT_FLOAT_EQ(c.maxRadius, 40);
}

TEST(EmitterFile, BadFilesGiveOneLineAndAnEmitterThatShowsNothing) {
    // The last text is valid JSON but gives no capacity. Capacity alone is enough, as the blend
    // case further down shows.
    for (const char* text : {"", "{", "[1,2]", "\"text\"", R"({"duration": 2})"}) {
        auto r = parseEmitter(text);
        EXPECT_FALSE(r.config) << text;
        EXPECT_FALSE(r.error.empty());
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
    // A capacity from a broken file does not allocate without bound.
    auto huge = parseEmitter(R"({"maxParticles": 1e30, "particleLifespan": 1})");
    ASSERT_TRUE(huge.config);
    EXPECT_LE(huge.config->maxParticles, 20000);
    // Blend factors no GL enum has keep plain blending.
    auto blend = parseEmitter(R"({"maxParticles": 5, "blendFuncSource": 1e30, "blendFuncDestination": -1})");
    ASSERT_TRUE(blend.config);
    EXPECT_EQ(blend.config->blendSource, 770u);
    EXPECT_EQ(blend.config->blendDestination, 771u);

    std::string dir = KESTRELLE_TEST_OUTPUT_DIR;
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when it is loaded next.
    std::ofstream(dir + "/no_texture_emitter.json")
        << R"({"maxParticles": 5, "textureFileName": "nope.png"})";
    auto missing = loadEmitter(dir + "/no_texture_emitter.json");
    EXPECT_FALSE(missing.config);
    EXPECT_NE(missing.error.find("nope.png"), std::string::npos);
    EXPECT_FALSE(loadEmitter(dir + "/absent.json").config);

    // A default-built emitter stands in where no description could be loaded: it can be started,
    // stepped and drawn without a special case, and yields no quads.
    ParticleEmitter nothing;
    nothing.start();
    nothing.update(1);
    std::vector<ParticleVertex> q;
    EXPECT_EQ(nothing.buildQuads(q), 0u);
    EXPECT_FALSE(nothing.isActive());
}
