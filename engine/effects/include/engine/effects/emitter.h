// emitter.h — particle emitters read from particle-designer descriptions (our JSON files).
//
// What it does: loads an emitter description into an EmitterConfig (units converted once, here:
// colours 0–255 → 0–1, angles and orbit speeds degrees → radians) and simulates it on the CPU
// in fixed 1/60 s steps with a seeded generator, so a headless run is repeatable. Descriptions are
// our JSON or the designer's XML (.pex), told apart by their first character.
//
// Notes:
// - Simulation runs in the file's own y convention (y-up unless yCoordFlipped is -1) and flips
//   only when quads are built, so angle 90 rises on screen and the tangential push stays right.
// - A particle is drawn as a square of side `size` centred on it, turned clockwise on screen by
//   its spin in degrees; the texture is stretched to the square.
// - The emission rate is maxParticles / particleLifespan; a lifespan of 0 is an endless rate:
//   every free slot refills at each step while the emitter emits. With a short duration (a ring
//   of 0.01 s) that is one burst; endless or long, particles whose drawn life is above 0 keep
//   being replaced. While full, nothing accumulates, so a hitch is not a burst.
// - A .pex has no yCoordFlipped: it is authored y-down (its flame rises with a negative gravity
//   y) unless it carries the key. Its colours are 0–1.
// - An embedded texture (textureImageData: base64 of a gzip'd PNG or TIFF) is decoded on load and
//   used in place of the file textureFileName names; it is cached under the description's path.
// - An emitter made from a failed load is valid to use and shows nothing.
//
// Dependencies: nlohmann_json (load only).
#pragma once

#include "engine/effects/random.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::effects {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

enum class EmitterType { Gravity, Radial };

// Where live particles sit when the emitter moves.
enum class ParticlePositioning { Free, Relative };

struct EmitterConfig {
    EmitterType type = EmitterType::Gravity;
    int maxParticles = 0;
    float duration = -1;                                         // s; 0 or less emits forever
    float life = 0, lifeVar = 0;                                 // s
    float angle = 0, angleVar = 0;                               // radians, 0 = +x, counter-clockwise y-up
    float speed = 0, speedVar = 0;                               // pt/s
    float posVarX = 0, posVarY = 0;                              // pt, half-extent of the spawn box
    float gravityX = 0, gravityY = 0;                            // pt/s², file's y convention
    float radialAccel = 0, radialAccelVar = 0;                   // pt/s²
    float tangentialAccel = 0, tangentialAccelVar = 0;           // pt/s²
    float maxRadius = 0, maxRadiusVar = 0;                       // pt, radius at birth
    float minRadius = 0, minRadiusVar = 0;                       // pt, radius at death
    float rotatePerSecond = 0, rotatePerSecondVar = 0;           // radians/s of orbit
    float startSize = 0, startSizeVar = 0;                       // pt
    float finishSize = 0, finishSizeVar = 0;                     // pt; -1 keeps the start size
    float rotationStart = 0, rotationStartVar = 0;               // degrees, clockwise on screen
    float rotationEnd = 0, rotationEndVar = 0;                   // degrees
    Rgba startColor, startColorVar, finishColor, finishColorVar; // 0..1
    uint32_t blendSource = 770;                                  // GL blend factor enums
    uint32_t blendDestination = 771;
    std::string textureFileName; // as written in the file
    std::string texturePath;     // resolved against the file's folder
    // An embedded image file (PNG or TIFF), null when the description carries none.
    std::shared_ptr<const std::vector<uint8_t>> textureImage;
    std::string textureKey;        // the embedded image's cache name: the description's path
    std::string textureImageError; // why an embedded image could not be read
    bool yUp = true;               // false when the file says yCoordFlipped -1 (a .pex without it)
    bool rotationIsDir = false;    // the sprite faces its direction of travel
    ParticlePositioning positioning = ParticlePositioning::Free;
};

struct EmitterParseOptions {
    std::string baseDir;    // the folder texture names are relative to
    float colorRange = 255; // our files store colours 0–255; files from other tools 0–1
    std::string sourcePath; // the description's file: the cache name of an embedded texture
};

struct EmitterLoadResult {
    std::optional<EmitterConfig> config; // empty on failure
    std::string error;                   // one line, when config is empty
};

// Parses a description. Unknown keys are ignored; key names match without regard to case, so
// the designer's other spellings (particleLifeSpan, FinishParticleSizeVariance) read too.
EmitterLoadResult parseEmitter(std::string_view json, const EmitterParseOptions& options = {});
// Writes the keys present in `paramsJson` (an object in the file's spelling) over `config`, the
// way a game adjusts a cached description; colours in `options.colorRange` (1: already 0–1).
// False, and nothing changed, when it is not a JSON object.
bool applyEmitterParams(EmitterConfig& config, std::string_view paramsJson,
                        const EmitterParseOptions& options = {.colorRange = 1});
// Reads the file and checks its texture exists beside it (or is embedded).
EmitterLoadResult loadEmitter(const std::string& path);

// A .pex (XML) description in our JSON's keys and units (colours 0–255), with yCoordFlipped -1
// unless the file says otherwise. Empty json and one line in error when it cannot be read.
struct PexConversion {
    std::string json;
    std::string error;
};
PexConversion pexToDescription(std::string_view xml);

// The image file inside a textureImageData value: base64 of gzip (or zlib) data, or of the
// image itself; PNG and TIFF only. Empty and one line in error when it is anything else.
std::vector<uint8_t> decodeEmbeddedImage(std::string_view base64, std::string& error);

struct Particle {
    float x = 0, y = 0;             // offset from origin, file's y convention
    float vx = 0, vy = 0;           // gravity mode
    float originX = 0, originY = 0; // emitter position at birth (parent frame, y down)
    float radialAccel = 0, tangentialAccel = 0;
    float theta = 0, omega = 0; // radial mode
    float radius0 = 0, radius1 = 0;
    Rgba color0, color1;
    float size0 = 0, size1 = 0;
    float spin0 = 0, spin1 = 0;
    float life = 0, age = 0; // s
    // Current values, derived from age/life each step (interpolation does not drift).
    Rgba color;
    float size = 0, spin = 0;
};

// One vertex of a particle quad: position in the emitter's local frame (y down), texture
// coordinates, straight (not premultiplied) colour.
struct ParticleVertex {
    float x = 0, y = 0;
    float u = 0, v = 0;
    Rgba color;
};

class ParticleEmitter {
public:
    static constexpr float stepSeconds = 1.0f / 60.0f;

    ParticleEmitter() = default; // shows nothing
    explicit ParticleEmitter(EmitterConfig config, uint64_t seed = 1);

    bool isValid() const { return config_.has_value(); }
    const EmitterConfig* config() const { return config_ ? &*config_ : nullptr; }

    void start(); // (re)starts emission and the duration from now; live particles stay
    void stop();  // no new particles; live ones finish their lives
    void clear(); // removes every live particle
    bool isEmitting() const { return emitting_; }
    // True while emitting or while particles live: the emitter still changes what is drawn.
    bool isActive() const { return emitting_ || !particles_.empty(); }

    // Emits up to `count` particles at once (bounded by the free slots), emitting or not.
    void emit(int count);

    // Where the emitter sits now, in its parent's frame (y down); free particles keep the
    // position they were born at.
    void setPosition(float x, float y);

    // Advances by dt seconds in fixed steps; a remainder carries to the next call.
    void update(double dtSeconds);

    const std::vector<Particle>& particles() const { return particles_; }
    size_t count() const { return particles_.size(); }
    double elapsed() const { return elapsed_; }

    // Four vertices per particle (BL, UL, UR, BR on screen) appended to `out`; indices are the
    // caller's (two triangles 0-1-2, 0-2-3 per quad). Returns the number of quads.
    size_t buildQuads(std::vector<ParticleVertex>& out) const;

private:
    void step(float dt);
    void emitOne();

    std::optional<EmitterConfig> config_;
    Random random_;
    std::vector<Particle> particles_;
    float posX_ = 0, posY_ = 0;
    double elapsed_ = 0;
    double emitAccumulator_ = 0;
    double pending_ = 0;
    bool emitting_ = false;
};

} // namespace engine::effects
