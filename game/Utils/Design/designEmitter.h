// designEmitter.h — particle emitters from the descriptions in "emitters/" + name + ".json".
//
// Notes:
// - Descriptions are cached by name in _emitterData with their colours already in 0..1. A call's
//   `params` are written into the cached description itself, so they also apply to later emitters
//   of that name until written again (a red tap ring stays red for the next plain one).
// - A description is "emitters/" + name + ".json", or else the designer's ".pex" of that name
//   (read into the same keys and units, y-down as such files are authored).
// - The texture is "emitters/" + (params.textureFileName, or else name + ".png"); a texture
//   embedded in the description is used instead, unless params name a textureFileName.
// - onComplete runs only for an emitter with an end (duration > 0): after onCompleteDelay ms, or
//   else after duration × particleLifespan × 1000 ms, the emitter is removed and onComplete runs.
// - Timers hold the emitter weakly: one removed earlier calls nothing.
#pragma once

#include "engine/display.h"
#include "engine/effects/effect_objects.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace designEmitter {

// Cached descriptions by emitter name (JSON objects in the file's keys, colours in 0..1).
inline std::map<std::string, nlohmann::json> _emitterData;

struct LoadEmitterParams {
    std::string name;       // "tapring"; not used by the named operations below
    engine::GroupPtr group; // parent
    double x = 0, y = 0;
    nlohmann::json params = nlohmann::json::object(); // description changes
    std::function<void()> onStart;                    // after onCompleteDelay × 0.5 ms, or 250 ms
    std::function<void()> onComplete;                 // see the notes
    std::optional<double> onCompleteDelay;            // ms
    // loadTapRingEmitter only:
    std::optional<double> radius;     // sets maxRadius and minRadius
    std::optional<std::string> color; // "green" or "red"
};

class Emitter {
public:
    std::string name;
    std::shared_ptr<engine::effects::ParticleEmitterObject> emitter; // the display object

    // Stops the emitter unless stopped, removes it; clearCache also drops the cached description.
    void removeEmitter(bool clearCache = false);
};
using EmitterPtr = std::shared_ptr<Emitter>;

EmitterPtr loadEmitter(const LoadEmitterParams& params);
EmitterPtr loadFallenStarEmitter(LoadEmitterParams params); // "fallenstars"
EmitterPtr loadSnowEmitter(LoadEmitterParams params);       // "snow"
// "tapring" with both radii set to `radius`; `color` "green" (0.49, 0.98, 0.29) or "red" (0.81,
// 0.21, 0.05) as start and finish colour.
EmitterPtr loadTapRingEmitter(LoadEmitterParams params);
// "fireworkstars" with a start colour drawn from a reddish, bluish or yellowish family.
EmitterPtr loadFireStarEmitter(LoadEmitterParams params);

// The cached description of `name`, read (and cached) on first use; null when the file is
// missing or bad (one printed line).
const nlohmann::json* description(const std::string& name);

} // namespace designEmitter
