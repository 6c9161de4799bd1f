#include "engine/effects/emitter.h"

#include "engine/files.h"
#include "path_util.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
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
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The description's keys, lower-cased, so every spelling of a key finds the same value.
class Keys {
public:
    explicit Keys(const nlohmann::json& obj) {
        for (auto it = obj.begin(); it != obj.end(); ++it) map_.emplace(lower(it.key()), &it.value());
    }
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
    // The first of several spellings that is present.
    float num(std::initializer_list<std::string_view> keys, float fallback = 0) const {
        for (auto k : keys)
            if (has(k)) return num(k, fallback);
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

Rgba readColor(const Keys& k, const std::string& prefix, float range) {
    // prefix "startcolor" → startcolorred …; "startcolorvariance" → startcolorvariancered …
    float s = range > 0 ? 1.0f / range : 1.0f;
    return {k.num(prefix + "red") * s, k.num(prefix + "green") * s, k.num(prefix + "blue") * s,
            k.num(prefix + "alpha") * s};
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

EmitterLoadResult parseEmitter(std::string_view text, const EmitterParseOptions& options) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded()) return {.error = "emitter: not valid JSON"};
    if (!json.is_object()) return {.error = "emitter: the description is not a JSON object"};
    Keys k(json);
    if (!k.has("maxparticles")) return {.error = "emitter: no maxParticles"};

    EmitterConfig c;
    c.type = k.num("emittertype") >= 0.5f ? EmitterType::Radial : EmitterType::Gravity;
    float capacity = k.num("maxparticles");
    c.maxParticles = std::isfinite(capacity) ? static_cast<int>(std::clamp(capacity, 0.0f, float(maxCapacity))) : 0;
    c.duration = k.num("duration", -1);
    c.life = k.num({"particlelifespan", "particlelife"});
    c.lifeVar = k.num({"particlelifespanvariance", "particlelifevariance"});
    c.angle = k.num("angle") * degToRad;
    c.angleVar = k.num("anglevariance") * degToRad;
    c.speed = k.num("speed");
    c.speedVar = k.num("speedvariance");
    c.posVarX = k.num("sourcepositionvariancex");
    c.posVarY = k.num("sourcepositionvariancey");
    c.gravityX = k.num("gravityx");
    c.gravityY = k.num("gravityy");
    c.radialAccel = k.num({"radialacceleration", "radialaccel"});
    c.radialAccelVar = k.num({"radialaccelvariance", "radialaccelerationvariance"});
    c.tangentialAccel = k.num({"tangentialacceleration", "tangentialaccel"});
    c.tangentialAccelVar = k.num({"tangentialaccelvariance", "tangentialaccelerationvariance"});
    c.maxRadius = k.num("maxradius");
    c.maxRadiusVar = k.num("maxradiusvariance");
    c.minRadius = k.num("minradius");
    c.minRadiusVar = k.num("minradiusvariance");
    c.rotatePerSecond = k.num("rotatepersecond") * degToRad;
    c.rotatePerSecondVar = k.num("rotatepersecondvariance") * degToRad;
    c.startSize = k.num("startparticlesize");
    c.startSizeVar = k.num("startparticlesizevariance");
    c.finishSize = k.num("finishparticlesize");
    c.finishSizeVar = k.num("finishparticlesizevariance");
    c.rotationStart = k.num("rotationstart");
    c.rotationStartVar = k.num("rotationstartvariance");
    c.rotationEnd = k.num("rotationend");
    c.rotationEndVar = k.num("rotationendvariance");
    // The one place colours change range: every channel and variance divided once.
    c.startColor = readColor(k, "startcolor", options.colorRange);
    c.startColorVar = readColor(k, "startcolorvariance", options.colorRange);
    c.finishColor = readColor(k, "finishcolor", options.colorRange);
    c.finishColorVar = readColor(k, "finishcolorvariance", options.colorRange);
    c.blendSource = static_cast<uint32_t>(std::max(0.0f, k.num("blendfuncsource", 770)));
    c.blendDestination = static_cast<uint32_t>(std::max(0.0f, k.num("blendfuncdestination", 771)));
    c.textureFileName = k.str("texturefilename");
    c.texturePath = joinPath(options.baseDir, c.textureFileName);
    c.yUp = k.num("ycoordflipped", 1) >= 0;
    c.rotationIsDir = k.num("rotationisdir") != 0;
    if (k.num("absoluteposition", 1) == 0 || k.num("positiontype") == 1 /* relative */)
        c.positioning = ParticlePositioning::Relative;
    return {.config = std::move(c)};
}

EmitterLoadResult loadEmitter(const std::string& path) {
    auto text = files::readFile(path);
    if (!text) return {.error = "emitter: cannot read " + path};
    auto result = parseEmitter(*text, {.baseDir = folderOf(path)});
    if (!result.config) {
        result.error += " (" + path + ")";
        return result;
    }
    if (result.config->textureFileName.empty())
        return {.error = "emitter: no textureFileName in " + path};
    if (!files::exists(result.config->texturePath))
        return {.error = "emitter: texture " + result.config->texturePath + " not found for " + path};
    return result;
}

ParticleEmitter::ParticleEmitter(EmitterConfig config, uint64_t seed) : config_(std::move(config)), random_(seed) {
    particles_.reserve(static_cast<size_t>(config_->maxParticles));
    start();
}

void ParticleEmitter::start() {
    if (!config_) return;
    emitting_ = true;
    burstDone_ = false;
    elapsed_ = 0;
    emitAccumulator_ = 0;
}

void ParticleEmitter::stop() { emitting_ = false; }
void ParticleEmitter::clear() { particles_.clear(); }

void ParticleEmitter::emit(int count) {
    if (!config_) return;
    for (int i = 0; i < count && particles_.size() < static_cast<size_t>(config_->maxParticles); ++i) emitOne();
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
    if (pending_ < 0) pending_ = 0;
}

void ParticleEmitter::emitOne() {
    const EmitterConfig& c = *config_;
    auto r = [this] { return random_.signedUnit(); };
    Particle p;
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
        p.x = -std::cos(p.theta) * p.radius0;
        p.y = -std::sin(p.theta) * p.radius0;
    }
    auto draw = [&](const Rgba& base, const Rgba& var) {
        return Rgba{clamp01(base.r + var.r * r()), clamp01(base.g + var.g * r()), clamp01(base.b + var.b * r()),
                    clamp01(base.a + var.a * r())};
    };
    p.color0 = draw(c.startColor, c.startColorVar);
    p.color1 = draw(c.finishColor, c.finishColorVar);
    p.size0 = std::max(0.0f, c.startSize + c.startSizeVar * r());
    p.size1 = c.finishSize == -1 ? p.size0 : std::max(0.0f, c.finishSize + c.finishSizeVar * r());
    p.spin0 = c.rotationStart + c.rotationStartVar * r();
    p.spin1 = c.rotationEnd + c.rotationEndVar * r();
    p.color = p.color0;
    p.size = p.size0;
    p.spin = p.spin0;
    particles_.push_back(p);
}

void ParticleEmitter::step(float dt) {
    const EmitterConfig& c = *config_;
    const size_t capacity = static_cast<size_t>(c.maxParticles);
    if (emitting_) {
        if (c.life <= 0) {
            // An infinite rate: one burst that fills every slot.
            if (!burstDone_)
                while (particles_.size() < capacity) emitOne();
            burstDone_ = true;
        } else if (particles_.size() < capacity) {
            double rate = capacity / static_cast<double>(c.life);
            emitAccumulator_ += dt;
            size_t n = std::min(capacity - particles_.size(), static_cast<size_t>(emitAccumulator_ * rate));
            for (size_t i = 0; i < n; ++i) emitOne();
            emitAccumulator_ -= n / rate;
        }
        elapsed_ += dt;
        if (c.duration >= 0 && elapsed_ >= c.duration) emitting_ = false;
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.life) {
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        float f = p.age / p.life;
        if (c.type == EmitterType::Gravity) {
            float len = std::sqrt(p.x * p.x + p.y * p.y);
            float nx = len > 0 ? p.x / len : 0, ny = len > 0 ? p.y / len : 0;
            float tx = -ny, ty = nx;
            p.vx += (c.gravityX + p.radialAccel * nx + p.tangentialAccel * tx) * dt;
            p.vy += (c.gravityY + p.radialAccel * ny + p.tangentialAccel * ty) * dt;
            p.x += p.vx * dt;
            p.y += p.vy * dt;
        } else {
            p.theta += p.omega * dt;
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

size_t ParticleEmitter::buildQuads(std::vector<ParticleVertex>& out) const {
    if (!config_) return 0;
    const EmitterConfig& c = *config_;
    const float flip = c.yUp ? -1.0f : 1.0f;
    const bool relative = c.positioning == ParticlePositioning::Relative;
    for (const Particle& p : particles_) {
        // Local frame of the emitter object: free particles stay where they were born.
        float cx = p.x + (relative ? 0 : p.originX - posX_);
        float cy = flip * p.y + (relative ? 0 : p.originY - posY_);
        float spin = p.spin;
        if (c.rotationIsDir && c.type == EmitterType::Gravity)
            spin = std::atan2(flip * p.vy, p.vx) / degToRad;
        float h = p.size * 0.5f;
        float rad = spin * degToRad; // clockwise on a y-down screen
        float cs = std::cos(rad), sn = std::sin(rad);
        auto corner = [&](float dx, float dy, float u, float v) {
            out.push_back({.x = cx + dx * cs - dy * sn, .y = cy + dx * sn + dy * cs, .u = u, .v = v, .color = p.color});
        };
        corner(-h, h, 0, 1);  // BL
        corner(-h, -h, 0, 0); // UL
        corner(h, -h, 1, 0);  // UR
        corner(h, h, 1, 1);   // BR
    }
    return particles_.size();
}

} // namespace engine::effects
