/*
 * Loads particle descriptions, turns them into running emitters and schedules their start and end
 * callbacks. loadEmitter is the common path: it fetches the cached description, writes the call's
 * changes into it, makes a converted copy for the engine's parser, then creates, inserts and
 * starts the object. The named loaders only fix the name and prepare parameters before handing
 * over to it. The cache is shared by all loads of a name, so one call's changes can show in the
 * next. An engine must be bound to designScene first, since file paths and resources come from it.
 */
#include "Utils/Design/designEmitter.h"

#include "Utils/Design/designScene.h"
#include "Utils/Utils.h"
#include "Utils/times.h"

#include "engine/files.h"

#include <array>

namespace designEmitter {

namespace {

using Json = nlohmann::json;

constexpr std::array<const char*, 6> colorKeys = {"startColorRed",  "startColorGreen",  "startColorBlue",
                                                  "finishColorRed", "finishColorGreen", "finishColorBlue"};

bool isCachedColorKey(const std::string& key) {
    for (const char* k : colorKeys)
        if (key == k) return true;
    return false;
}

std::string resourceRoot() {
    return designScene::boundEngine().app().config().resourceRoot;
}

// Joins with exactly one added slash when the root lacks it: "res" and "emitters/snow.json" give
// "res/emitters/snow.json". An empty root leaves the path relative.
std::string underRoot(const std::string& relative) {
    const std::string root = resourceRoot();
    if (root.empty()) return relative;
    return root.back() == '/' ? root + relative : root + "/" + relative;
}

// A missing key and a value that is not a number both give the fallback.
double number(const Json& d, const char* key, double fallback) {
    const auto it = d.find(key);
    return it != d.end() && it->is_number() ? it->get<double>() : fallback;
}

// The engine reads every colour key in one range; the cache keeps only the six main components in
// 0..1, so the alphas and variances still in 0..255 are brought into 0..1 here.
Json forEngine(const Json& cached) {
    // Works on a copy, because dividing in the cache would shrink the values again on each load. A
    // startColorAlpha of 255 becomes 1 here. It follows that a call's changes must give the six
    // main components in 0..1, but alphas and variances in 0..255.
    Json out = cached;
    for (auto& [key, value] : out.items())
        if ((key.starts_with("startColor") || key.starts_with("finishColor")) && !isCachedColorKey(key) &&
            value.is_number())
            value = value.get<double>() / 255.0;
    return out;
}

void setColor(Json& params, const char* which, double r, double g, double b) {
    const std::string w = which;
    params[w + "ColorRed"] = r;
    params[w + "ColorGreen"] = g;
    params[w + "ColorBlue"] = b;
}

} // namespace

// The description's file: our JSON, else the designer's .pex beside it.
std::string descriptionPath(const std::string& name) {
    const std::string json = underRoot("emitters/" + name + ".json");
    const std::string pex = underRoot("emitters/" + name + ".pex");
    // When neither file exists the JSON path is returned, so that is the one named in the error
    // line.
    return !engine::files::exists(json) && engine::files::exists(pex) ? pex : json;
}

// Failures are not cached, so a later call tries the file again. The returned pointer stays valid
// while other names are added, as std::map does not move its entries, but removing this name from
// the cache invalidates it.
const Json* description(const std::string& name) {
    if (auto it = _emitterData.find(name); it != _emitterData.end()) return &it->second;
    const std::string path = descriptionPath(name);
    auto bytes = engine::files::readFile(path);
    if (!bytes) {
        utils::printLine("designEmitter: no description " + path);
        return nullptr;
    }
    if (path.ends_with(".pex")) { // read into our keys and units, so the cache is the same
        auto converted = engine::effects::pexToDescription(*bytes);
        if (converted.json.empty()) {
            utils::printLine("designEmitter: bad description " + path + ": " + converted.error);
            return nullptr;
        }
        bytes = std::move(converted.json);
    }
    // Exceptions are off: malformed text yields a discarded value, which fails the object check
    // below just as an array or a plain number would.
    Json d = Json::parse(*bytes, nullptr, false);
    if (!d.is_object()) {
        utils::printLine("designEmitter: bad description " + path);
        return nullptr;
    }
    // Done once, before the description enters the cache; a cache hit returns early and skips it.
    for (const char* key : colorKeys)
        if (auto it = d.find(key); it != d.end() && it->is_number()) *it = it->get<double>() / 255.0;
    return &(_emitterData[name] = std::move(d));
}

void Emitter::removeEmitter(bool clearCache) {
    if (emitter) {
        if (emitter->emitter().isEmitting()) emitter->stop();
        emitter->removeSelf();
    }
    // Dropping the entry also drops the changes earlier calls wrote into it; the next load reads
    // the file afresh.
    if (clearCache) _emitterData.erase(name);
}

// The result is never null. On a missing or bad description its emitter member stays null, so
// callers must check that before using the display object.
EmitterPtr loadEmitter(const LoadEmitterParams& params) {
    auto result = std::make_shared<Emitter>();
    result->name = params.name;
    if (!description(params.name)) return result;
    // description() has just filled this entry, so the lookup finds it and does not insert an
    // empty one. It is a reference on purpose: the loop below writes to the cache itself.
    Json& cached = _emitterData[params.name];
    if (params.params.is_object())
        for (const auto& [key, value] : params.params.items())
            cached[key] = value;

    Json desc = forEngine(cached);
    // The name is taken from this call's params, not from the cache, so unlike the other changes a
    // texture choice does not carry over to later loads. It also overrides a file name written in
    // the description.
    const auto texture = params.params.is_object() && params.params.contains("textureFileName") &&
                                 params.params["textureFileName"].is_string()
                             ? params.params["textureFileName"].get<std::string>()
                             : params.name + ".png";
    desc["textureFileName"] = texture;
    // A texture the call names replaces the one the description carries inside it.
    if (params.params.is_object() && params.params.contains("textureFileName"))
        desc.erase("textureImageData");
    // colorRange 1 matches what forEngine produced; the two must change together.
    auto parsed = engine::effects::parseEmitter(
        desc.dump(), {.baseDir = "emitters", .colorRange = 1, .sourcePath = descriptionPath(params.name)});
    if (!parsed.config) {
        utils::printLine("designEmitter: " + params.name + ": " + parsed.error);
        return result;
    }
    // The seed is drawn from the shared random engine, so each emitter created advances that
    // sequence.
    auto object = engine::effects::ParticleEmitterObject::create(designScene::resources(), *parsed.config,
                                                                 utils::randomEngine()(), utils::printLine);
    object->setName(params.name);
    object->setPosition(params.x, params.y);
    if (params.group) params.group->insert(object);
    object->start();
    result->emitter = object;

    // Timers hold the display object weakly: the caller may drop the handle and still have the
    // emitter removed at its end.
    std::weak_ptr<engine::effects::ParticleEmitterObject> weak = object;
    // onStart still runs when onComplete's own timer removed the emitter first; it is skipped only
    // when the emitter has gone with its screen.
    auto endedByTimer = std::make_shared<bool>(false);
    if (params.onStart) {
        const double delay = params.onCompleteDelay ? *params.onCompleteDelay * 0.5 : 250;
        times::newTimer({.delay = delay,
                         .tag = "designEmitter",
                         .onComplete = [weak, endedByTimer, fn = params.onStart](const times::TimerEvent&) {
                             if (*endedByTimer || !weak.expired()) fn();
                         }});
    }
    // Read after the call's changes were merged, so a duration passed in params counts. Without a
    // usable duration the fallback of -1 means endless, and onComplete is never scheduled.
    const double duration = number(cached, "duration", -1);
    if (params.onComplete && duration > 0) {
        // A duration of 0.5 and a lifespan of 2 give 0.5 × 2 × 1000 = 1000 ms. An explicit
        // onCompleteDelay replaces the product entirely.
        const double delay =
            params.onCompleteDelay.value_or(duration * number(cached, "particleLifespan", 0) * 1000);
        times::newTimer(
            {.delay = delay,
             .tag = "designEmitter",
             .onComplete = [weak, endedByTimer, fn = params.onComplete](const times::TimerEvent&) {
                 auto o = weak.lock();
                 if (!o || o->isRemoved()) return;
                 if (o->emitter().isEmitting()) o->stop();
                 // The emitter is removed before the callback runs, so the callback can load a new
                 // one without the old still on screen.
                 o->removeSelf();
                 *endedByTimer = true;
                 fn();
             }});
    }
    return result;
}

// Takes the parameters by value, so the name is replaced in a copy and the caller's struct is
// untouched.
EmitterPtr loadFallenStarEmitter(LoadEmitterParams params) {
    params.name = "fallenstars";
    return loadEmitter(params);
}

EmitterPtr loadSnowEmitter(LoadEmitterParams params) {
    params.name = "snow";
    return loadEmitter(params);
}

EmitterPtr loadTapRingEmitter(LoadEmitterParams params) {
    params.name = "tapring";
    // Writing by key into a JSON array or string would throw, so anything but an object is
    // replaced by an empty one.
    if (!params.params.is_object()) params.params = Json::object();
    if (params.radius) {
        params.params["maxRadius"] = *params.radius;
        params.params["minRadius"] = *params.radius;
    }
    // Any other colour, or none, writes no colour keys, so the ones now in the cache apply.
    if (params.color == "green") {
        setColor(params.params, "start", 0.49, 0.98, 0.29);
        setColor(params.params, "finish", 0.49, 0.98, 0.29);
    } else if (params.color == "red") {
        setColor(params.params, "start", 0.81, 0.21, 0.05);
        setColor(params.params, "finish", 0.81, 0.21, 0.05);
    }
    return loadEmitter(params);
}

EmitterPtr loadFireStarEmitter(LoadEmitterParams params) {
    params.name = "fireworkstars";
    if (!params.params.is_object()) params.params = Json::object();
    // Each component drawn in turn (red, green, blue), so a seeded run repeats its colours.
    const auto percent = [](int64_t low, int64_t high) {
        return static_cast<double>(mathRandom(low, high)) / 100.0;
    };
    struct Range {
        int64_t low, high;
    };
    constexpr Range strong{60, 100}, weak{20, 50};
    std::array<Range, 3> family{};
    // Picks which components are strong (0.60 to 1.00) and which weak (0.20 to 0.50); the default
    // branch takes the remaining third.
    switch (mathRandom(3)) {
    case 1:
        family = {strong, weak, weak};
        break; // reddish
    case 2:
        family = {weak, weak, strong};
        break; // bluish
    default:
        family = {strong, strong, weak};
        break; // yellowish
    }
    // Three separate statements fix the order of the draws; as arguments of one call their order
    // would be unspecified in C++.
    const double r = percent(family[0].low, family[0].high);
    const double g = percent(family[1].low, family[1].high);
    const double b = percent(family[2].low, family[2].high);
    // Only the start colour is set; the finish colour stays as the cached description has it.
    setColor(params.params, "start", r, g, b);
    return loadEmitter(params);
}

} // namespace designEmitter
