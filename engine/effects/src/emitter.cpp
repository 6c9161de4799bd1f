/*
 * Turns a particle description, given as JSON or .pex XML, into an EmitterConfig and runs the
 * particles it describes. Parsing funnels both formats through readKeys, which writes only the
 * keys it finds, so the same routine fills a fresh config and overlays parameters on an existing
 * one. ParticleEmitter then cuts frame time into fixed steps; a step emits, checks the duration,
 * then ages and moves the living particles. Positions are kept relative to the emitter position at
 * birth, and buildQuads turns them into textured corners for drawing. Without a config, start,
 * emit, update and buildQuads do nothing.
 */
#include "engine/effects/emitter.h"

#include "engine/files.h"
#include "path_util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>

namespace engine::effects {

using detail::folderOf;
using detail::joinPath;

namespace {

constexpr float degToRad = std::numbers::pi_v<float> / 180.0f;
// A bad file must not make us allocate without bound.
constexpr int maxCapacity = 20000;

std::string lower(std::string_view s) {
    std::string out(s);
    // The detour through unsigned char matters: tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The description's keys, lower-cased, so every spelling of a key finds the same value.
class Keys {
public:
    // Holds pointers into `obj`, so the JSON object must outlive this Keys. When two spellings
    // fold to one key, emplace keeps the first in the object's iteration order.
    explicit Keys(const nlohmann::json& obj) {
        for (auto it = obj.begin(); it != obj.end(); ++it)
            map_.emplace(lower(it.key()), &it.value());
    }
    // `key` must already be lower-case, as the map is. Text counts by its leading number, so
    // "12px" gives 12; null, arrays, objects and text without a number give the fallback.
    float num(std::string_view key, float fallback = 0) const {
        auto it = map_.find(std::string(key));
        if (it == map_.end()) return fallback;
        const auto& v = *it->second;
        if (v.is_number()) return v.get<float>();
        if (v.is_boolean()) return v.get<bool>() ? 1.0f : 0.0f;
        if (v.is_string()) { // plist converters sometimes leave numbers as text
            const std::string& s = v.get_ref<const std::string&>();
            char* end = nullptr;
            float f = std::strtof(s.c_str(), &end);
            if (end != s.c_str()) return f;
        }
        return fallback;
    }
    bool has(std::string_view key) const { return map_.count(std::string(key)) != 0; }
    std::string str(std::string_view key) const {
        auto it = map_.find(std::string(key));
        if (it == map_.end() || !it->second->is_string()) return {};
        return it->second->get<std::string>();
    }

private:
    std::map<std::string, const nlohmann::json*> map_;
};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// One row of the float table: the accepted spellings, the target field and a unit factor. Unfilled
// name slots are null, which is why the reading loop tests the pointer first.
struct FloatKey {
    const char* names[3]; // lower-cased spellings, the first one present wins
    float EmitterConfig::*field;
    float scale; // unit change on load (degrees → radians)
};

// Emission angle and rotatepersecond become radians here because emitOne and step feed them to cos
// and sin. The rotationstart and rotationend rows stay in degrees; buildQuads converts those when
// drawing.
const FloatKey floatKeys[] = {
    {{"duration"}, &EmitterConfig::duration, 1},
    {{"particlelifespan", "particlelife"}, &EmitterConfig::life, 1},
    {{"particlelifespanvariance", "particlelifevariance"}, &EmitterConfig::lifeVar, 1},
    {{"angle"}, &EmitterConfig::angle, degToRad},
    {{"anglevariance"}, &EmitterConfig::angleVar, degToRad},
    {{"speed"}, &EmitterConfig::speed, 1},
    {{"speedvariance"}, &EmitterConfig::speedVar, 1},
    {{"sourcepositionvariancex"}, &EmitterConfig::posVarX, 1},
    {{"sourcepositionvariancey"}, &EmitterConfig::posVarY, 1},
    {{"gravityx"}, &EmitterConfig::gravityX, 1},
    {{"gravityy"}, &EmitterConfig::gravityY, 1},
    {{"radialacceleration", "radialaccel"}, &EmitterConfig::radialAccel, 1},
    {{"radialaccelvariance", "radialaccelerationvariance"}, &EmitterConfig::radialAccelVar, 1},
    {{"tangentialacceleration", "tangentialaccel"}, &EmitterConfig::tangentialAccel, 1},
    {{"tangentialaccelvariance", "tangentialaccelerationvariance"}, &EmitterConfig::tangentialAccelVar, 1},
    {{"maxradius"}, &EmitterConfig::maxRadius, 1},
    {{"maxradiusvariance"}, &EmitterConfig::maxRadiusVar, 1},
    {{"minradius"}, &EmitterConfig::minRadius, 1},
    {{"minradiusvariance"}, &EmitterConfig::minRadiusVar, 1},
    {{"rotatepersecond"}, &EmitterConfig::rotatePerSecond, degToRad},
    {{"rotatepersecondvariance"}, &EmitterConfig::rotatePerSecondVar, degToRad},
    {{"startparticlesize"}, &EmitterConfig::startSize, 1},
    {{"startparticlesizevariance"}, &EmitterConfig::startSizeVar, 1},
    {{"finishparticlesize"}, &EmitterConfig::finishSize, 1},
    {{"finishparticlesizevariance"}, &EmitterConfig::finishSizeVar, 1},
    {{"rotationstart"}, &EmitterConfig::rotationStart, 1},
    {{"rotationstartvariance"}, &EmitterConfig::rotationStartVar, 1},
    {{"rotationend"}, &EmitterConfig::rotationEnd, 1},
    {{"rotationendvariance"}, &EmitterConfig::rotationEndVar, 1},
};

// Writes every key present in `k` into `c`; keys that are absent leave `c` as it is.
void readKeys(const Keys& k, EmitterConfig& c, const EmitterParseOptions& options) {
    const float colorRange = options.colorRange;
    for (const FloatKey& f : floatKeys)
        for (const char* name : f.names)
            if (name && k.has(name)) {
                // A key that is present but holds no number writes 0; only an absent key keeps the
                // old value.
                c.*(f.field) = k.num(name) * f.scale;
                break;
            }
    // The one place colours change range: every channel and variance divided once.
    const float toUnit = colorRange > 0 ? 1.0f / colorRange : 1.0f;
    // Keys are formed as prefix plus suffix, such as "startcolor" + "red". With a colorRange of
    // 255, a value of 51 becomes 0.2.
    const std::pair<const char*, Rgba EmitterConfig::*> colors[] = {
        {"startcolor", &EmitterConfig::startColor},
        {"startcolorvariance", &EmitterConfig::startColorVar},
        {"finishcolor", &EmitterConfig::finishColor},
        {"finishcolorvariance", &EmitterConfig::finishColorVar}};
    const std::pair<const char*, float Rgba::*> channels[] = {
        {"red", &Rgba::r}, {"green", &Rgba::g}, {"blue", &Rgba::b}, {"alpha", &Rgba::a}};
    for (const auto& [prefix, color] : colors)
        for (const auto& [suffix, channel] : channels)
            if (std::string key = std::string(prefix) + suffix; k.has(key))
                (c.*color).*channel = k.num(key) * toUnit;

    if (k.has("emittertype"))
        c.type = k.num("emittertype") >= 0.5f ? EmitterType::Radial : EmitterType::Gravity;
    if (k.has("maxparticles")) {
        float capacity = k.num("maxparticles");
        // Clamped while still a float, because converting an out-of-range float to int is
        // undefined. 50000 becomes 20000, a negative count 0, and infinity or NaN also 0.
        c.maxParticles =
            std::isfinite(capacity) ? static_cast<int>(std::clamp(capacity, 0.0f, float(maxCapacity))) : 0;
    }
    // GL factor enums are small whole numbers; anything else (huge, negative, not a number) keeps
    // the factor it had, plain blending unless a description set it.
    const auto factor = [&](const char* key, uint32_t& field) {
        // An absent key and an unreadable value both become -1, which fails the range test below
        // and so leaves the field alone. NaN fails it too.
        const float v = k.has(key) ? k.num(key, -1) : -1;
        if (v >= 0 && v <= 65535) field = static_cast<uint32_t>(v);
    };
    factor("blendfuncsource", c.blendSource);
    factor("blendfuncdestination", c.blendDestination);
    if (k.has("texturefilename")) {
        c.textureFileName = k.str("texturefilename");
        c.texturePath = joinPath(options.baseDir, c.textureFileName);
    }
    if (k.has("textureimagedata")) {
        // Cleared before decoding so that an overlay with empty or broken data does not keep
        // showing the image of the earlier description.
        c.textureImage = nullptr;
        c.textureImageError.clear();
        if (const std::string data = k.str("textureimagedata"); !data.empty()) {
            auto image = decodeEmbeddedImage(data, c.textureImageError);
            if (!image.empty()) {
                c.textureImage = std::make_shared<const std::vector<uint8_t>>(std::move(image));
                // Two descriptions without a path share a cache name only when their data match.
                c.textureKey = !options.sourcePath.empty()
                                   ? options.sourcePath
                                   : "embedded:" + std::to_string(std::hash<std::string>{}(data));
            }
        }
    }
    // Zero counts as y-up here; only a negative value means y-down. pexToDescription relies on
    // this when it adds -1 to a file that lacks the key.
    if (k.has("ycoordflipped")) c.yUp = k.num("ycoordflipped") >= 0;
    if (k.has("rotationisdir")) c.rotationIsDir = k.num("rotationisdir") != 0;
    if (k.has("absoluteposition"))
        c.positioning =
            k.num("absoluteposition") == 0 ? ParticlePositioning::Relative : ParticlePositioning::Free;
    // Read after absoluteposition, so it wins when both are present. The two keys use opposite
    // codes: 0 means relative there, 1 means relative here.
    if (k.has("positiontype"))
        c.positioning =
            k.num("positiontype") == 1 ? ParticlePositioning::Relative : ParticlePositioning::Free;
}

} // namespace

// Returns either a config or an error text. XML is converted to JSON text and parsed by a second
// call, which takes the JSON path because the converted text starts with '{'.
EmitterLoadResult parseEmitter(std::string_view text, const EmitterParseOptions& options) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first != std::string_view::npos && text[first] == '<') { // a .pex: XML
        auto converted = pexToDescription(text);
        if (converted.json.empty()) return {.error = converted.error};
        EmitterParseOptions json = options;
        // The converter has already multiplied .pex colours by 255, so the caller's range must not
        // apply. A red of 0.5 becomes 127.5 and is divided back to 0.5.
        json.colorRange = 255;
        return parseEmitter(converted.json, json);
    }
    // With exceptions turned off, bad input comes back as a discarded value, which must be tested
    // before anything else is asked of it.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return {.error = "emitter: not valid JSON"};
    if (!json.is_object()) return {.error = "emitter: the description is not a JSON object"};
    Keys k(json);
    if (!k.has("maxparticles")) return {.error = "emitter: no maxParticles"};
    EmitterConfig c;
    readKeys(k, c, options);
    return {.config = std::move(c)};
}

// Overlays JSON parameters on an existing config: present keys overwrite, the rest stay. Unlike
// parseEmitter it does not demand maxParticles and does not accept XML. On false the config is
// unchanged.
bool applyEmitterParams(EmitterConfig& config, std::string_view paramsJson,
                        const EmitterParseOptions& options) {
    auto json = nlohmann::json::parse(paramsJson, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return false;
    readKeys(Keys(json), config, options);
    return true;
}

EmitterLoadResult loadEmitter(const std::string& path) {
    auto text = files::readFile(path);
    if (!text) return {.error = "emitter: cannot read " + path};
    auto result = parseEmitter(*text, {.baseDir = folderOf(path), .sourcePath = path});
    if (!result.config) {
        result.error += " (" + path + ")";
        return result;
    }
    const EmitterConfig& c = *result.config;
    // A decoded embedded image is enough, so the texture file is not looked for. If decoding
    // failed, the named file serves instead, and the decoding error is reported only when that
    // file is unnamed or not found.
    if (c.textureImage) return result;
    const std::string embedded =
        c.textureImageError.empty() ? "" : "; its embedded texture cannot be read: " + c.textureImageError;
    if (c.textureFileName.empty()) return {.error = "emitter: no textureFileName in " + path + embedded};
    if (!files::exists(c.texturePath))
        return {.error = "emitter: texture " + c.texturePath + " not found for " + path + embedded};
    return result;
}

ParticleEmitter::ParticleEmitter(EmitterConfig config, uint64_t seed)
    : config_(std::move(config)), random_(seed) {
    // Reads config_, since the parameter has been moved from. Emission stops at maxParticles, so
    // reserving that many up front spares reallocation while particles are added.
    particles_.reserve(static_cast<size_t>(config_->maxParticles));
    start();
}

// Restarts the duration and the emission clock but keeps living particles; call clear() as well
// for an empty start.
void ParticleEmitter::start() {
    if (!config_) return;
    emitting_ = true;
    elapsed_ = 0;
    emitAccumulator_ = 0;
}

// Ends emission only. Living particles go on moving and fading in step until their life runs out.
void ParticleEmitter::stop() {
    emitting_ = false;
}
void ParticleEmitter::clear() {
    particles_.clear();
}

// Emits at once, whatever the rate, duration or emitting state, but only into free slots: with 95
// of 100 alive, a count of 10 adds 5.
void ParticleEmitter::emit(int count) {
    if (!config_) return;
    for (int i = 0; i < count && particles_.size() < static_cast<size_t>(config_->maxParticles); ++i)
        emitOne();
}

void ParticleEmitter::setPosition(float x, float y) {
    posX_ = x;
    posY_ = y;
}

void ParticleEmitter::update(double dtSeconds) {
    if (!config_ || !(dtSeconds > 0)) return;
    pending_ += dtSeconds;
    // A tiny tolerance so 1/60 s frames are one step each despite rounding.
    while (pending_ >= stepSeconds - 1e-7) {
        step(stepSeconds);
        pending_ -= stepSeconds;
    }
    // The tolerance can let a step run slightly early and leave a tiny negative rest; it is
    // dropped so it cannot build up over many frames.
    if (pending_ < 0) pending_ = 0;
}

// Draws each property as base plus variance times a random number. The sequence of draws is part
// of the result: adding, removing or reordering one changes the later values a given seed
// produces. Callers check for a config and a free slot first.
void ParticleEmitter::emitOne() {
    const EmitterConfig& c = *config_;
    auto r = [this] { return random_.signedUnit(); };
    Particle p;
    // Variance can push the sum below zero, so it stops at 0. Such a particle is removed in its
    // first step, before age is divided by life.
    p.life = std::max(0.0f, c.life + c.lifeVar * r());
    p.originX = posX_;
    p.originY = posY_;
    p.x = c.posVarX * r();
    p.y = c.posVarY * r();
    float a = c.angle + c.angleVar * r();
    if (c.type == EmitterType::Gravity) {
        float s = c.speed + c.speedVar * r();
        p.vx = s * std::cos(a);
        p.vy = s * std::sin(a);
        p.radialAccel = c.radialAccel + c.radialAccelVar * r();
        p.tangentialAccel = c.tangentialAccel + c.tangentialAccelVar * r();
    } else {
        p.theta = a;
        p.omega = c.rotatePerSecond + c.rotatePerSecondVar * r();
        p.radius0 = c.maxRadius + c.maxRadiusVar * r();
        p.radius1 = c.minRadius + c.minRadiusVar * r();
        // Replaces the source offset drawn above, which radial emitters do not use. The minus
        // signs put angle 0 on the left: radius 100 starts at (-100, 0).
        p.x = -std::cos(p.theta) * p.radius0;
        p.y = -std::sin(p.theta) * p.radius0;
    }
    // Braced initialisers are evaluated left to right, so the channels draw in the fixed order r,
    // g, b, a. A function call's arguments would not guarantee that.
    auto draw = [&](const Rgba& base, const Rgba& var) {
        return Rgba{clamp01(base.r + var.r * r()), clamp01(base.g + var.g * r()),
                    clamp01(base.b + var.b * r()), clamp01(base.a + var.a * r())};
    };
    p.color0 = draw(c.startColor, c.startColorVar);
    p.color1 = draw(c.finishColor, c.finishColorVar);
    p.size0 = std::max(0.0f, c.startSize + c.startSizeVar * r());
    // A finish size of exactly -1 means "same as the start", taking the size already drawn; no
    // random number is used in that case.
    p.size1 = c.finishSize == -1 ? p.size0 : std::max(0.0f, c.finishSize + c.finishSizeVar * r());
    p.spin0 = c.rotationStart + c.rotationStartVar * r();
    p.spin1 = c.rotationEnd + c.rotationEndVar * r();
    // Sets the current look at birth, so particles added by emit() can be drawn before the next
    // step computes it.
    p.color = p.color0;
    p.size = p.size0;
    p.spin = p.spin0;
    particles_.push_back(p);
}

// Advances by one fixed step. Emission comes first, so newborn particles are aged and moved in the
// same step.
void ParticleEmitter::step(float dt) {
    const EmitterConfig& c = *config_;
    const size_t capacity = static_cast<size_t>(c.maxParticles);
    // A particle that cannot outlive one step dies in the step it is born, unseen: a file whose
    // every draw is that short would only churn through its capacity each step.
    const bool visible = c.life + std::abs(c.lifeVar) > dt;
    if (emitting_ && visible) {
        if (c.life <= 0) {
            // An endless rate: every free slot refills at each step for as long as it emits. A
            // short duration makes that one burst; particles drawn with a life of 0 die at once.
            while (particles_.size() < capacity)
                emitOne();
        } else if (particles_.size() < capacity) {
            // Capacity divided by life keeps the emitter about full: 100 slots and a life of 2 s
            // give 50 per second. The enclosing test rules out a zero capacity, and with it a
            // division by a zero rate below.
            double rate = capacity / static_cast<double>(c.life);
            // Time gathers only while a slot is free, so a full emitter does not store up a burst.
            emitAccumulator_ += dt;
            size_t n = std::min(capacity - particles_.size(), static_cast<size_t>(emitAccumulator_ * rate));
            for (size_t i = 0; i < n; ++i)
                emitOne();
            // Takes off just the time the emitted particles account for. At 50 per second with
            // 1/60 s steps, the first step yields 0.83, so none; the second yields 1.67, so one,
            // and about 0.013 s is carried on.
            emitAccumulator_ -= n / rate;
        }
    }
    if (emitting_) {
        elapsed_ += dt;
        // A duration of 0 or less emits until stop() is called. Checked after emission, so the
        // step that reaches the duration still emits.
        if (c.duration > 0 && elapsed_ >= c.duration) emitting_ = false;
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            // The last particle fills the gap, which is cheap but does not keep the order. The
            // index stays put because the particle moved here has not been stepped yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float f = p.age / p.life;
        if (c.type == EmitterType::Gravity) {
            // Unit vector from the birth origin to the particle, with the tangent a quarter turn
            // from it: at (3, 4) they are (0.6, 0.8) and (-0.8, 0.6). Exactly on the origin both
            // are zero and only gravity acts.
            float len = std::sqrt(p.x * p.x + p.y * p.y);
            float nx = len > 0 ? p.x / len : 0, ny = len > 0 ? p.y / len : 0;
            float tx = -ny, ty = nx;
            p.vx += (c.gravityX + p.radialAccel * nx + p.tangentialAccel * tx) * dt;
            p.vy += (c.gravityY + p.radialAccel * ny + p.tangentialAccel * ty) * dt;
            // Uses the velocity just updated; moving before accelerating would change every path.
            p.x += p.vx * dt;
            p.y += p.vy * dt;
        } else {
            p.theta += p.omega * dt;
            // Slides from the first radius to the second over the particle's life: from 100 to 20,
            // halfway gives 60.
            float radius = p.radius0 + (p.radius1 - p.radius0) * f;
            p.x = -std::cos(p.theta) * radius;
            p.y = -std::sin(p.theta) * radius;
        }
        auto lerp = [f](float a, float b) { return a + (b - a) * f; };
        p.color = {lerp(p.color0.r, p.color1.r), lerp(p.color0.g, p.color1.g), lerp(p.color0.b, p.color1.b),
                   lerp(p.color0.a, p.color1.a)};
        p.size = std::max(0.0f, lerp(p.size0, p.size1));
        p.spin = lerp(p.spin0, p.spin1);
        ++i;
    }
}

// Appends four vertices per particle to `out` without clearing it, and returns the number of
// quads, not vertices.
size_t ParticleEmitter::buildQuads(std::vector<ParticleVertex>& out) const {
    if (!config_) return 0;
    const EmitterConfig& c = *config_;
    const float flip = c.yUp ? -1.0f : 1.0f;
    // Relative particles move along with the emitter. For free ones the emitter's travel since
    // birth is subtracted: born at x 10 with the emitter now at 25, the offset is -15, which
    // cancels the move.
    const bool relative = c.positioning == ParticlePositioning::Relative;
    for (const Particle& p : particles_) {
        // Local frame of the emitter object: free particles stay where they were born.
        float cx = p.x + (relative ? 0 : p.originX - posX_);
        float cy = flip * p.y + (relative ? 0 : p.originY - posY_);
        float spin = p.spin;
        // Points the sprite along its velocity, with the y flip applied so it matches the drawn
        // path. Gravity only, as radial particles get no velocity. The angle goes to degrees
        // because the shared conversion below expects them.
        if (c.rotationIsDir && c.type == EmitterType::Gravity)
            spin = std::atan2(flip * p.vy, p.vx) / degToRad;
        float h = p.size * 0.5f;
        float rad = spin * degToRad; // clockwise on a y-down screen
        float cs = std::cos(rad), sn = std::sin(rad);
        auto corner = [&](float dx, float dy, float u, float v) {
            out.push_back(
                {.x = cx + dx * cs - dy * sn, .y = cy + dx * sn + dy * cs, .u = u, .v = v, .color = p.color});
        };
        // The corner order is fixed, bottom left then round by the top, and whatever indexes these
        // vertices must match it. With y down, +h is the bottom edge, where v is 1.
        corner(-h, h, 0, 1);  // BL
        corner(-h, -h, 0, 0); // UL
        corner(h, -h, 1, 0);  // UR
        corner(h, h, 1, 1);   // BR
    }
    return particles_.size();
}

} // namespace engine::effects
