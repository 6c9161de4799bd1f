/*
 * Turns exported 2D skeleton JSON and a texture atlas into an immutable SkeletonData, and holds
 * the small functions that later sample it. A Loader reads bones, then slots, skins and
 * animations, an order it needs because later parts refer to earlier ones by index. Attachments
 * keep raw pointers into the atlas that the data owns, so withPageSizes, which fills in page
 * sizes, must build a new atlas and repoint them in a copy. Broken structure ends the load with an
 * error, while unsupported features are skipped and become warnings. Playback code picks keys and
 * calls sampleCurve and sequenceFrame to get values and frame numbers between them.
 */
#include "engine/effects/skeleton_data.h"

#include "engine/files.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>

namespace engine::effects {

using nlohmann::json;

namespace {

constexpr float maxSequenceFrames = 1000; // a bad file must not name a million regions

// Reads an optional number. A missing key, a value of another type and a non-object parent all
// give the fallback, so callers can pass nodes they have not checked.
float num(const json& obj, const char* key, float fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    return it != obj.end() && it->is_number() ? it->get<float>() : fallback;
}

std::string str(const json& obj, const char* key, const std::string& fallback = {}) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The pointer refers into the parsed document, so it must not outlive root. A key present with a
// JSON null gives a non-null pointer, which is why callers test the type as well.
const json* member(const json& obj, const char* key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// "rrggbbaa" or "rrggbb" → 0..1 channels; anything else → nothing.
std::optional<Rgba> parseHexColor(const std::string& hex) {
    if (hex.size() != 8 && hex.size() != 6) return std::nullopt;
    // Alpha starts at 1 because a six-digit colour fills just the first three channels: "ff8000"
    // gives 1, 128/255 (about 0.502), 0 and alpha 1.
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        int v = 0;
        for (char c : hex.substr(i * 2, 2)) {
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        ch[i] = v / 255.0f;
    }
    return Rgba{ch[0], ch[1], ch[2], ch[3]};
}

// Brings an angle difference in degrees into -180..180. fmod keeps the sign and leaves less than
// one full turn, so a single correction is enough: 350 becomes -10, -350 becomes 10, and 180 stays
// 180.
float wrap180(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

// Greatest "time" anywhere below a node: the duration counts timelines we do not play.
float maxKeyTime(const json& node) {
    // Starting from 0 makes an animation with no keys zero seconds long and ignores negative
    // times.
    float best = 0;
    if (node.is_object()) {
        if (auto t = member(node, "time"); t && t->is_number()) best = t->get<float>();
        for (const auto& child : node)
            best = std::max(best, maxKeyTime(child));
    } else if (node.is_array()) {
        for (const auto& child : node)
            best = std::max(best, maxKeyTime(child));
    }
    return best;
}

// Evaluates one coordinate of a cubic Bezier; s = 0 gives p0 and s = 1 gives p3. The curve code
// calls it separately for x and y with the same s.
float bezier(float p0, float p1, float p2, float p3, float s) {
    float u = 1 - s;
    return u * u * u * p0 + 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s * p3;
}

// The curve parameter whose x is `x`, by bisection (exported curves are monotonic in x).
float solveX(float x0, float x1, float x2, float x3, float x) {
    // Each round halves the interval, so 24 rounds narrow it to about 6e-8, close to float
    // precision near 1. An x below the start converges on 0 and one beyond the end on 1.
    float lo = 0, hi = 1;
    for (int i = 0; i < 24; ++i) {
        float mid = (lo + hi) * 0.5f;
        if (bezier(x0, x1, x2, x3, mid) < x)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) * 0.5f;
}

// Holds the state of one load: data_ grows as the sections are read, and lookups such as findBone
// run against what has been added so far. run() moves data_ and warnings_ out at the end, so an
// instance serves a single call.
class Loader {
public:
    Loader(std::shared_ptr<const Atlas> atlas, float scale) : atlas_(std::move(atlas)), scale_(scale) {}

    SkeletonLoadResult run(std::string_view text) {
        // With exceptions turned off, bad syntax yields a discarded value instead of a throw, so
        // it can be reported with its own message.
        auto root = json::parse(text, nullptr, false);
        if (root.is_discarded())
            return {.error = "skeleton: not valid JSON (export as plain JSON, not the minimal form)"};
        if (!root.is_object()) return {.error = "skeleton: the file is not a JSON object"};
        try {
            // load returns an empty string on success and the reason otherwise; the prefix is
            // added here so the messages inside it stay short.
            if (auto err = load(root); !err.empty()) return {.error = "skeleton: " + err};
        } catch (const json::exception& e) { // a value of an unexpected type deep inside
            return {.error = std::string("skeleton: malformed file: ") + e.what()};
        }
        return {.data = std::make_shared<const SkeletonData>(std::move(data_)),
                .warnings = std::move(warnings_)};
    }

private:
    // The set remembers lines already reported and the vector keeps the order of first appearance.
    // A feature used by hundreds of keys thus gives one warning, provided the text holds no detail
    // that varies per key.
    void warnOnce(const std::string& line) {
        if (warned_.insert(line).second) warnings_.push_back("skeleton: " + line);
    }

    // Gives an attachment name its id, adding the name on first sight. Slots, skins and attachment
    // timelines share these ids, so equal ids mean equal names. An id is a position in the list,
    // so entries may be appended but not removed or reordered.
    int nameId(const std::string& name) {
        auto it = std::find(data_.attachmentNames.begin(), data_.attachmentNames.end(), name);
        if (it != data_.attachmentNames.end()) return static_cast<int>(it - data_.attachmentNames.begin());
        data_.attachmentNames.push_back(name);
        return static_cast<int>(data_.attachmentNames.size() - 1);
    }

    std::string load(const json& root) {
        data_.atlas = atlas_;
        if (const json* sk = member(root, "skeleton")) {
            std::string version = str(*sk, "spine");
            int major = 0, minor = 0;
            // One number is enough: "4.1.20" gives 4 and 1, "4" gives 4 and 0. With no leading
            // number the defaults of SkeletonData stay. The major version must be known before
            // animations are read, as it decides how curves and rotations are understood.
            if (std::sscanf(version.c_str(), "%d.%d", &major, &minor) >= 1) {
                data_.versionMajor = major;
                data_.versionMinor = minor;
            }
            data_.x = num(*sk, "x", 0) * scale_;
            data_.y = num(*sk, "y", 0) * scale_;
            data_.width = num(*sk, "width", 0) * scale_;
            data_.height = num(*sk, "height", 0) * scale_;
        }
        const json* bones = member(root, "bones");
        if (!bones || !bones->is_array() || bones->empty()) return "no bones";
        for (const json& b : *bones) {
            BoneData bone;
            bone.name = str(b, "name");
            if (bone.name.empty()) return "a bone without a name";
            // findBone sees just the bones already pushed, so a parent has to come earlier in the
            // file. This leaves every stored bone after its parent, and one forward pass can work
            // out world transforms. A bone naming itself as parent fails too, since it is not in
            // the list yet.
            if (std::string parent = str(b, "parent"); !parent.empty()) {
                bone.parent = data_.findBone(parent);
                if (bone.parent < 0)
                    return "bone " + bone.name + " names an unknown or later parent " + parent;
            } else if (!data_.bones.empty()) {
                return "bone " + bone.name + " has no parent; only the first bone may be the root";
            }
            // The load scale applies to lengths and positions. Rotation and shear are angles and
            // scaleX and scaleY are ratios, so they are taken as written.
            bone.length = num(b, "length", 0) * scale_;
            bone.x = num(b, "x", 0) * scale_;
            bone.y = num(b, "y", 0) * scale_;
            bone.rotation = num(b, "rotation", 0);
            bone.scaleX = num(b, "scaleX", 1);
            bone.scaleY = num(b, "scaleY", 1);
            bone.shearX = num(b, "shearX", 0);
            bone.shearY = num(b, "shearY", 0);
            // Accepts either key for the inheritance mode; "transform" wins when both are present.
            // Another mode than normal does not stop the load, it only warns.
            std::string inherit = str(b, "transform", str(b, "inherit", "normal"));
            if (inherit != "normal")
                warnOnce("bone inheritance \"" + inherit + "\" is not supported; using normal");
            if (const json* ir = member(b, "inheritRotation"); ir && ir->is_boolean() && !ir->get<bool>())
                warnOnce("inheritRotation false is not supported");
            if (const json* is = member(b, "inheritScale"); is && is->is_boolean() && !is->get<bool>())
                warnOnce("inheritScale false is not supported");
            data_.bones.push_back(std::move(bone));
        }
        if (const json* slots = member(root, "slots"); slots && slots->is_array()) {
            for (const json& s : *slots) {
                SlotData slot;
                slot.name = str(s, "name");
                // A slot must have a bone to follow, so an unknown one ends the load, unlike the
                // skins and animations below, where an unknown name is skipped.
                slot.bone = data_.findBone(str(s, "bone"));
                if (slot.bone < 0) return "slot " + slot.name + " names an unknown bone";
                // The name is given an id even though no skin has been read yet; it may turn out
                // that no skin has an attachment of that name.
                if (std::string att = str(s, "attachment"); !att.empty()) slot.attachment = nameId(att);
                if (auto c = parseHexColor(str(s, "color", "ffffffff"))) slot.color = *c;
                std::string blend = str(s, "blend", "normal");
                // An unrecognised blend name falls back to Normal without a warning.
                slot.blend = blend == "additive"   ? SlotBlend::Additive
                             : blend == "multiply" ? SlotBlend::Multiply
                             : blend == "screen"   ? SlotBlend::Screen
                                                   : SlotBlend::Normal;
                // The position in this list is the slot's index and also its place in the setup
                // draw order, which loadDrawOrder relies on.
                data_.slots.push_back(std::move(slot));
            }
        }
        if (const json* skins = member(root, "skins")) {
            if (skins->is_array()) { // 3.8 and later: [{"name", "attachments"}]
                for (const json& s : *skins)
                    loadSkin(str(s, "name"), member(s, "attachments"));
            } else if (skins->is_object()) { // up to 3.7: {"name": {slot: {...}}}
                // The json type keeps object keys sorted, so skins in this form are stored in name
                // order, not in file order. The same holds for the animations below.
                for (auto it = skins->begin(); it != skins->end(); ++it)
                    loadSkin(it.key(), &it.value());
            }
        }
        // Animations come last because their timelines look up bones, slots and the attachments of
        // skins.
        if (const json* anims = member(root, "animations"); anims && anims->is_object()) {
            for (auto it = anims->begin(); it != anims->end(); ++it)
                loadAnimation(it.key(), it.value());
        }
        return {};
    }

    // Stores a skin even when slotsObj is null or holds nothing usable, so its name can still be
    // found. A skin without a name becomes "default".
    void loadSkin(const std::string& name, const json* slotsObj) {
        Skin skin;
        skin.name = name.empty() ? "default" : name;
        if (slotsObj && slotsObj->is_object()) {
            for (auto s = slotsObj->begin(); s != slotsObj->end(); ++s) {
                int slot = data_.findSlot(s.key());
                if (slot < 0) {
                    warnOnce("skin " + skin.name + " names an unknown slot " + s.key());
                    continue;
                }
                if (!s->is_object()) continue;
                for (auto a = s->begin(); a != s->end(); ++a) {
                    // Entries are keyed by slot index and by the id of the name under which the
                    // skin lists them, not by the image path. Names of attachments that were
                    // skipped get no id here.
                    if (auto att = loadAttachment(a.key(), a.value()))
                        skin.attachments.emplace(std::pair{slot, nameId(a.key())}, std::move(*att));
                }
            }
        }
        data_.skins.push_back(std::move(skin));
    }

    // Builds one region attachment, or returns nothing after a warning when its type is
    // unsupported or its image is missing from the atlas. Without a type it counts as a region.
    std::optional<RegionAttachment> loadAttachment(const std::string& key, const json& a) {
        std::string type = str(a, "type", "region");
        if (type != "region") {
            warnOnce("attachments of type " + type + " are not supported; skipped");
            return std::nullopt;
        }
        RegionAttachment att;
        att.name = key;
        // The atlas image comes from "path", then "name", then the key itself, so several skins
        // can use one key for different images.
        att.path = str(a, "path", str(a, "name", key));
        att.x = num(a, "x", 0) * scale_;
        att.y = num(a, "y", 0) * scale_;
        att.rotation = num(a, "rotation", 0);
        att.scaleX = num(a, "scaleX", 1);
        att.scaleY = num(a, "scaleY", 1);
        att.width = num(a, "width", 32) * scale_;
        att.height = num(a, "height", 32) * scale_;
        if (auto c = parseHexColor(str(a, "color", "ffffffff"))) att.color = *c;

        std::string setupPath = att.path;
        std::vector<std::string> framePaths;
        int setupFrame = 0;
        if (const json* seq = member(a, "sequence"); seq && seq->is_object()) {
            const float count = num(*seq, "count", 0), start = num(*seq, "start", 1),
                        digits = num(*seq, "digits", 0), setup = num(*seq, "setup", 0);
            // count, start and digits are checked as floats before they are cast, since casting a
            // float that does not fit an int is undefined. The whole test is negated so that a
            // value failing any comparison, even NaN, lands in the warning branch.
            if (!(count >= 1 && count <= maxSequenceFrames && start >= 0 && start <= 1e6f && digits >= 0 &&
                  digits <= 9)) {
                warnOnce("attachment " + key + " has a sequence that cannot be read; drawn as one region");
            } else {
                // Builds one image name per frame, padded with zeros to the given width: path
                // "run", start 9, count 3 and digits 2 give run09, run10 and run11. Longer numbers
                // are not cut.
                for (int i = 0; i < static_cast<int>(count); ++i) {
                    std::string n = std::to_string(static_cast<int>(start) + i);
                    if (n.size() < static_cast<size_t>(digits))
                        n.insert(0, static_cast<size_t>(digits) - n.size(), '0');
                    framePaths.push_back(att.path + n);
                }
                // The setup frame counts from 0 within the sequence, independent of start, and is
                // clamped: setup 7 with 3 frames shows frame 2.
                setupFrame = std::clamp(static_cast<int>(setup), 0, static_cast<int>(count) - 1);
                setupPath = framePaths[static_cast<size_t>(setupFrame)];
            }
        }
        // Without an atlas no region is found and the attachment is skipped. Past the check below
        // atlas_ is therefore set, which the loop over framePaths depends on.
        const AtlasRegion* region = atlas_ ? atlas_->find(setupPath) : nullptr;
        if (!region) {
            warnOnce("region " + setupPath + " is not in the atlas; attachment " + key + " skipped");
            return std::nullopt;
        }
        // Fills just the RegionFrame part of the attachment, with the setup image. It must happen
        // before the loop, which copies this part for frames that are missing.
        static_cast<RegionFrame&>(att) = frameOf(att, *region);
        for (const std::string& path : framePaths) {
            const AtlasRegion* r = atlas_->find(path);
            if (!r)
                warnOnce("region " + path + " is not in the atlas; the sequence of " + key +
                         " shows its setup frame there");
            // A missing frame still takes its place in the list, so frame numbers keep matching
            // and the length stays equal to count. An empty sequence marks an attachment that has
            // none.
            att.sequence.push_back(r ? frameOf(att, *r) : static_cast<const RegionFrame&>(att));
        }
        return att;
    }

    // The bone-space quad of `att` showing `r`.
    static RegionFrame frameOf(const RegionAttachment& att, const AtlasRegion& r) {
        RegionFrame f;
        // Points into the atlas without owning it. The atlas stays alive through data_.atlas, and
        // withPageSizes turns this pointer back into an index.
        f.region = &r;
        f.page = r.page;
        float w = att.width * att.scaleX, h = att.height * att.scaleY;
        // Falling back to 1 avoids dividing by zero when the atlas gives no original size.
        float origW = r.originalWidth > 0 ? float(r.originalWidth) : 1,
              origH = r.originalHeight > 0 ? float(r.originalHeight) : 1;
        float px = w / origW, py = h / origH; // skeleton units per atlas pixel
        // The attachment's size describes the untrimmed image, so a trimmed region covers part of
        // it. With width 100, original width 50, offsetX 5 and region width 40, px is 2, left is
        // -50 + 10 = -40 and right is -40 + 80 = 40.
        float left = -w / 2 + r.offsetX * px, bottom = -h / 2 + r.offsetY * py;
        float right = left + r.width * px, top = bottom + r.height * py;
        float rad = att.rotation * 3.14159265358979f / 180.0f, cs = std::cos(rad), sn = std::sin(rad);
        // Corners run bottom left, top left, top right, bottom right and are stored as x, y pairs.
        // Rotation comes before the shift by att.x and att.y, so the image turns about its own
        // centre: at 90 degrees the corner (-40, -10) goes to (10, -40) before the shift.
        const float corners[4][2] = {{left, bottom}, {left, top}, {right, top}, {right, bottom}};
        for (int i = 0; i < 4; ++i) {
            f.offsets[i * 2] = corners[i][0] * cs - corners[i][1] * sn + att.x;
            f.offsets[i * 2 + 1] = corners[i][0] * sn + corners[i][1] * cs + att.y;
        }
        f.uvs = r.uvs;
        return f;
    }

    // One key's curve toward the next; `channels` values each.
    Curve readCurve(const json& k, int channels) {
        // Reads the three ways a curve may be written: the word "stepped", a number with sibling
        // keys, or an array. When none applies the default curve is returned, which is drawn
        // linear.
        Curve c;
        const json* curve = member(k, "curve");
        if (!curve) return c;
        if (curve->is_string()) {
            if (curve->get<std::string>() == "stepped") c.type = CurveType::Stepped;
            return c;
        }
        if (curve->is_number()) { // 3.8: curve = cx1 with siblings c2, c3, c4
            c.type = CurveType::Bezier;
            c.points = {curve->get<float>(), num(k, "c2", 0), num(k, "c3", 1), num(k, "c4", 1)};
            return c;
        }
        if (!curve->is_array()) return c;
        std::vector<float> pts;
        for (const json& v : *curve)
            if (v.is_number()) pts.push_back(v.get<float>());
        // From version 4 each channel has its own four numbers, two control points given in real
        // time and value units, so a four-channel colour needs 16. Before that, one set of four
        // numbers between 0 and 1 in time is shared by the channels. The absolute flag tells
        // sampleCurve which of the two it has.
        if (data_.versionMajor >= 4) {
            if (pts.size() < static_cast<size_t>(4 * channels)) {
                warnOnce("a curve with too few control points; drawn linear");
                return c;
            }
            c.type = CurveType::Bezier;
            c.absolute = true;
            std::copy_n(pts.begin(), 4 * channels, c.points.begin());
        } else if (pts.size() >= 4) {
            c.type = CurveType::Bezier;
            std::copy_n(pts.begin(), 4, c.points.begin());
        }
        return c;
    }

    // Appends one Key per array element, in file order; the rotate branch relies on that to match
    // keys with their JSON by index. names must hold at least tl.channels entries. defaultValue
    // stands for a missing channel and is scaled as well.
    void readKeys(Timeline& tl, const json& keys, const char* const names[], float defaultValue,
                  float valueScale) {
        for (const json& k : keys) {
            Key key;
            key.time = num(k, "time", 0);
            for (int c = 0; c < tl.channels; ++c)
                key.values[c] = num(k, names[c], defaultValue) * valueScale;
            key.curve = readCurve(k, tl.channels);
            // Absolute control points carry values at offsets 1 and 3 of each group of four, and
            // these must be scaled like the keys: at scale 0.5, a key value of 80 becomes 40 and a
            // control value of 60 becomes 30. Offsets 0 and 2 are times and stay. Relative curves
            // hold fractions and need no scaling.
            if (key.curve.absolute)
                for (int c = 0; c < tl.channels; ++c)
                    key.curve.points[c * 4 + 1] *= valueScale, key.curve.points[c * 4 + 3] *= valueScale;
            tl.keys.push_back(key);
        }
    }

    // Counterpart of readKeys for slot colours, which are hex strings except for Alpha, a plain
    // number. An unreadable colour counts as opaque white. For Rgb all four values are filled, but
    // tl.channels limits the curve to three.
    void readColorKeys(Timeline& tl, const json& keys) {
        for (const json& k : keys) {
            Key key;
            key.time = num(k, "time", 0);
            if (tl.kind == TimelineKind::Alpha) {
                key.values[0] = num(k, "value", 1);
            } else {
                Rgba c = parseHexColor(str(k, "color", "ffffffff")).value_or(Rgba{1, 1, 1, 1});
                key.values = {c.r, c.g, c.b, c.a};
            }
            key.curve = readCurve(k, tl.channels);
            tl.keys.push_back(key);
        }
    }

    void loadAnimation(const std::string& name, const json& a) {
        Animation anim;
        anim.name = name;
        anim.duration = maxKeyTime(a);
        const bool v4 = data_.versionMajor >= 4;
        static const char* const xy[] = {"x", "y"};
        static const char* const value[] = {"value"};
        if (const json* bones = member(a, "bones"); bones && bones->is_object()) {
            for (auto b = bones->begin(); b != bones->end(); ++b) {
                int bone = data_.findBone(b.key());
                if (bone < 0 || !b->is_object()) {
                    warnOnce("animation " + name + " names an unknown bone " + b.key());
                    continue;
                }
                for (auto t = b->begin(); t != b->end(); ++t) {
                    // Dropping empty arrays means that a stored bone timeline has at least one
                    // key.
                    if (!t->is_array() || t->empty()) continue;
                    const std::string& kind = t.key();
                    Timeline tl;
                    tl.target = bone;
                    if (kind == "rotate") {
                        tl.kind = TimelineKind::Rotate;
                        readKeys(tl, *t, value, 0, 1);
                        // Overwrites the values readKeys just stored, because it looks for "value"
                        // alone. Times and curves from that call are kept.
                        for (size_t i = 0; i < tl.keys.size(); ++i) // 3.x writes "angle", 4.x "value"
                            tl.keys[i].values[0] = num((*t)[i], "value", num((*t)[i], "angle", 0));
                        // Each key is rebuilt from the one before it, already unwrapped, so the
                        // loop must run forward: 170, -170 becomes 170, 190, a turn of 20 degrees
                        // instead of 340. From version 4 the angles are literal, and a key pair 0,
                        // 360 means a full spin.
                        if (!v4) // the short way round: unwrap so the sampler can be literal
                            for (size_t i = 1; i < tl.keys.size(); ++i)
                                tl.keys[i].values[0] =
                                    tl.keys[i - 1].values[0] +
                                    wrap180(tl.keys[i].values[0] - tl.keys[i - 1].values[0]);
                    } else if (kind == "translate" || kind == "scale" || kind == "shear") {
                        tl.kind = kind == "translate" ? TimelineKind::Translate
                                  : kind == "scale"   ? TimelineKind::Scale
                                                      : TimelineKind::Shear;
                        tl.channels = 2;
                        // A missing axis means no change: 1 for scale, 0 for translate and shear.
                        // Translation alone is a distance and takes the load scale.
                        readKeys(tl, *t, xy, kind == "scale" ? 1 : 0, kind == "translate" ? scale_ : 1);
                    } else if (kind == "translatex" || kind == "translatey" || kind == "scalex" ||
                               kind == "scaley" || kind == "shearx" || kind == "sheary") {
                        static const std::pair<const char*, TimelineKind> axes[] = {
                            {"translatex", TimelineKind::TranslateX},
                            {"translatey", TimelineKind::TranslateY},
                            {"scalex", TimelineKind::ScaleX},
                            {"scaley", TimelineKind::ScaleY},
                            {"shearx", TimelineKind::ShearX},
                            {"sheary", TimelineKind::ShearY}};
                        for (auto& [n, k] : axes)
                            if (kind == n) tl.kind = k;
                        // Tells the six names apart by letter: 'c' as second letter occurs just in
                        // "scalex" and "scaley", and a first 't' just in the two translate names.
                        // Another name added to this branch has to keep both tests true.
                        bool isScale = kind[1] == 'c';
                        readKeys(tl, *t, value, isScale ? 1 : 0, kind[0] == 't' ? scale_ : 1);
                    } else {
                        warnOnce("bone timelines of type " + kind + " are not supported; skipped");
                        continue;
                    }
                    anim.timelines.push_back(std::move(tl));
                }
            }
        }
        if (const json* slots = member(a, "slots"); slots && slots->is_object()) {
            for (auto s = slots->begin(); s != slots->end(); ++s) {
                int slot = data_.findSlot(s.key());
                if (slot < 0 || !s->is_object()) {
                    warnOnce("animation " + name + " names an unknown slot " + s.key());
                    continue;
                }
                for (auto t = s->begin(); t != s->end(); ++t) {
                    if (!t->is_array()) continue;
                    const std::string& kind = t.key();
                    if (kind == "attachment") {
                        AttachmentTimeline at;
                        at.slot = slot;
                        for (const json& k : *t) {
                            const json* n = member(k, "name");
                            // A key whose name is null or missing gets -1, meaning that the slot
                            // shows nothing from then on.
                            at.keys.push_back(
                                {.time = num(k, "time", 0),
                                 .attachment = n && n->is_string() ? nameId(n->get<std::string>()) : -1});
                        }
                        anim.attachmentTimelines.push_back(std::move(at));
                        continue;
                    }
                    Timeline tl;
                    tl.target = slot;
                    if (kind == "color" || kind == "rgba") {
                        tl.kind = TimelineKind::Rgba;
                        tl.channels = 4;
                    } else if (kind == "rgb") {
                        tl.kind = TimelineKind::Rgb;
                        tl.channels = 3;
                    } else if (kind == "alpha") {
                        tl.kind = TimelineKind::Alpha;
                    } else {
                        warnOnce("slot timelines of type " + kind + " are not supported; skipped");
                        continue;
                    }
                    readColorKeys(tl, *t);
                    anim.timelines.push_back(std::move(tl));
                }
            }
        }
        // Both spellings are accepted, and the break keeps a file that has both from adding its
        // keys twice.
        for (const char* key : {"drawOrder", "draworder"})
            if (const json* order = member(a, key); order && order->is_array()) {
                loadDrawOrder(name, *order, anim);
                break;
            }
        if (const json* atts = member(a, "attachments"); atts && atts->is_object())
            loadAttachmentTimelines(name, *atts, anim);
        // These groups are skipped, yet their key times still count towards the duration taken
        // above. The text does not name the animation, so each type is reported once for the whole
        // file.
        for (const char* skipped : {"ik", "transform", "path", "deform", "events", "physics"})
            if (member(a, skipped))
                warnOnce(std::string("animation timelines of type ") + skipped +
                         " are not supported; skipped");
        data_.animations.push_back(std::move(anim));
    }

    // Offsets move listed slots from their setup place; the rest keep their order in the places
    // left. A key that lists a slot twice, out of order or beyond either end is skipped.
    void loadDrawOrder(const std::string& name, const json& keys, Animation& anim) {
        const int slotCount = static_cast<int>(data_.slots.size());
        for (const json& k : keys) {
            DrawOrderKey key;
            key.time = num(k, "time", 0);
            const json* offsets = member(k, "offsets");
            // A key without offsets is kept with an empty order, which means a return to the setup
            // order.
            if (offsets && offsets->is_array() && !offsets->empty()) {
                // order[i] is the slot drawn at place i, with -1 for a place still free; unchanged
                // collects the slots not listed. With four slots and slot 1 moved by +2, order
                // starts as -1, -1, -1, 1 and unchanged is 0, 2, 3, so the result is 0, 2, 3, 1.
                std::vector<int> order(static_cast<size_t>(slotCount), -1), unchanged;
                int original = 0;
                bool ok = true;
                for (const json& o : *offsets) {
                    const int slot = data_.findSlot(str(o, "slot"));
                    const float offset = num(o, "offset", 0);
                    const float target = static_cast<float>(slot) + offset;
                    // original is the next slot not yet handled, so the first test catches an
                    // unknown slot (-1), a repeated one and one out of order. The range test must
                    // come before the lookup in order, which then catches two slots sent to one
                    // place.
                    if (slot < original || !(target >= 0 && target < static_cast<float>(slotCount)) ||
                        order[static_cast<size_t>(target)] != -1) {
                        ok = false;
                        break;
                    }
                    while (original < slot)
                        unchanged.push_back(original++);
                    order[static_cast<size_t>(target)] = original++;
                }
                if (!ok) {
                    warnOnce("animation " + name + " has a draw-order key that cannot be read; skipped");
                    continue;
                }
                while (original < slotCount)
                    unchanged.push_back(original++);
                // Filling from the back pairs the last free place with the last unlisted slot,
                // which keeps their relative order. Every slot is either placed or in unchanged,
                // so there are exactly as many free places as slots left and back() has an element
                // each time.
                for (int i = slotCount - 1; i >= 0; --i)
                    if (order[static_cast<size_t>(i)] == -1) {
                        order[static_cast<size_t>(i)] = unchanged.back();
                        unchanged.pop_back();
                    }
                key.order = std::move(order);
            }
            anim.drawOrder.push_back(std::move(key));
        }
        // Sorting by time lets playback search the keys; being stable, it keeps keys of equal time
        // in file order.
        std::stable_sort(anim.drawOrder.begin(), anim.drawOrder.end(),
                         [](const DrawOrderKey& x, const DrawOrderKey& y) { return x.time < y.time; });
    }

    // 4.x: attachments.{skin}.{slot}.{attachment}.{sequence|deform}.
    void loadAttachmentTimelines(const std::string& name, const json& skins, Animation& anim) {
        static const std::pair<const char*, SequenceMode> modes[] = {
            {"hold", SequenceMode::Hold},
            {"once", SequenceMode::Once},
            {"loop", SequenceMode::Loop},
            {"pingpong", SequenceMode::Pingpong},
            {"onceReverse", SequenceMode::OnceReverse},
            {"loopReverse", SequenceMode::LoopReverse},
            {"pingpongReverse", SequenceMode::PingpongReverse}};
        for (auto sk = skins.begin(); sk != skins.end(); ++sk) {
            // May be null for an unknown skin. That is reported further down, once a sequence
            // timeline asks for it.
            const Skin* skin = data_.findSkin(sk.key());
            if (!sk->is_object()) continue;
            for (auto sl = sk->begin(); sl != sk->end(); ++sl) {
                const int slot = data_.findSlot(sl.key());
                if (!sl->is_object()) continue;
                for (auto at = sl->begin(); at != sl->end(); ++at) {
                    if (!at->is_object()) continue;
                    for (auto t = at->begin(); t != at->end(); ++t) {
                        if (t.key() != "sequence") {
                            warnOnce("attachment timelines of type " + t.key() +
                                     " are not supported; skipped");
                            continue;
                        }
                        // Looks the name up without adding it, unlike nameId, since a name no skin
                        // uses cannot have a sequence.
                        const int id = data_.findAttachmentName(at.key());
                        const RegionAttachment* att =
                            skin && slot >= 0 && id >= 0 ? skin->find(slot, id) : nullptr;
                        // Past this check the sequence has at least one frame, so the clamp of
                        // key.index below has a valid upper bound.
                        if (!att || att->sequence.empty() || !t->is_array()) {
                            warnOnce("animation " + name + " plays a sequence of " + at.key() +
                                     ", which has none; skipped");
                            continue;
                        }
                        SequenceTimeline tl{.slot = slot,
                                            .attachment = id,
                                            .frames = static_cast<int>(att->sequence.size()),
                                            .keys = {}};
                        for (const json& k : *t) {
                            SequenceKey key{.time = num(k, "time", 0), .delay = num(k, "delay", 0)};
                            const std::string mode = str(k, "mode", "hold");
                            bool known = false;
                            for (const auto& [n, m] : modes)
                                if (mode == n) key.mode = m, known = true;
                            if (!known) warnOnce("sequence mode " + mode + " is unknown; held");
                            // Clamped as a float before the cast: with 6 frames an index of 9
                            // becomes 5 and a negative one becomes 0.
                            key.index =
                                static_cast<int>(std::clamp(num(k, "index", 0), 0.0f, float(tl.frames - 1)));
                            tl.keys.push_back(key);
                        }
                        std::stable_sort(
                            tl.keys.begin(), tl.keys.end(),
                            [](const SequenceKey& x, const SequenceKey& y) { return x.time < y.time; });
                        anim.sequenceTimelines.push_back(std::move(tl));
                    }
                }
            }
        }
    }

    std::shared_ptr<const Atlas> atlas_;
    // Skeleton units per unit in the file, applied while reading; the finished data needs no
    // further scaling.
    float scale_;
    SkeletonData data_;
    std::vector<std::string> warnings_;
    // Lines already warned about, without the "skeleton: " prefix that warnings_ carries.
    std::set<std::string> warned_;
};

} // namespace

// The result points into this skin's map and stays valid as long as the entry does; null means the
// skin has nothing under that name for the slot.
const RegionAttachment* Skin::find(int slot, int attachment) const {
    auto it = attachments.find({slot, attachment});
    return it == attachments.end() ? nullptr : &it->second;
}

// Returns the index of the first bone with this name, or -1. It is a linear search, better done
// once and the index kept than repeated per frame.
int SkeletonData::findBone(std::string_view name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int SkeletonData::findSlot(std::string_view name) const {
    for (size_t i = 0; i < slots.size(); ++i)
        if (slots[i].name == name) return static_cast<int>(i);
    return -1;
}

// Points into the skins vector, so adding a skin may invalidate it. During a load it is called
// once all skins are in place.
const Skin* SkeletonData::findSkin(std::string_view name) const {
    for (const Skin& s : skins)
        if (s.name == name) return &s;
    return nullptr;
}

const Animation* SkeletonData::findAnimation(std::string_view name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Read-only partner of nameId: -1 means that no slot, skin or attachment timeline mentioned the
// name.
int SkeletonData::findAttachmentName(std::string_view name) const {
    for (size_t i = 0; i < attachmentNames.size(); ++i)
        if (attachmentNames[i] == name) return static_cast<int>(i);
    return -1;
}

// Gives the frame to show `elapsed` seconds after a key, within 0..frames - 1. key.index is added
// to the steps taken, so it shifts where the playback starts; a delay of 0 holds that position.
int sequenceFrame(const SequenceKey& key, float elapsed, int frames) {
    // Besides being the plain answer, this keeps period below from being 0, which the remainder in
    // pingpong could not take.
    if (frames <= 1) return 0;
    // Whole frames since the key; a hair of tolerance so a key time plus n delays lands on frame n.
    const double steps = key.delay > 0 && elapsed > 0 ? std::floor(elapsed / key.delay + 1e-4) : 0;
    // The cap keeps the cast within int64_t when a tiny delay makes the number of steps huge.
    const int64_t n = static_cast<int64_t>(std::min(steps, 1e12)) + key.index;
    const int64_t last = frames - 1, period = 2 * last;
    // Runs up and back without showing either end twice: with 4 frames last is 3 and period 6, so
    // n = 0..6 gives 0, 1, 2, 3, 2, 1, 0.
    const auto pingpong = [&] {
        const int64_t p = n % period;
        return p <= last ? p : period - p;
    };
    int64_t f = key.index;
    switch (key.mode) {
    case SequenceMode::Hold:
        break;
    case SequenceMode::Once:
        f = std::min(n, last);
        break;
    case SequenceMode::Loop:
        f = n % frames;
        break;
    case SequenceMode::Pingpong:
        f = pingpong();
        break;
    case SequenceMode::OnceReverse:
        // The reverse modes count from the last frame, so with 4 frames an index of 1 starts at
        // frame 2, and playback stops at 0.
        f = std::max<int64_t>(last - n, 0);
        break;
    case SequenceMode::LoopReverse:
        f = last - n % frames;
        break;
    case SequenceMode::PingpongReverse:
        f = last - pingpong();
        break;
    }
    // Hold uses key.index unchecked above, so the clamp covers keys whose index does not fit
    // `frames`.
    return static_cast<int>(std::clamp<int64_t>(f, 0, last));
}

// Supplies texture sizes, in page order, for atlas pages that came without them, and recomputes
// the texture coordinates that depend on them. The input is shared and const, so it is returned as
// it is when there is nothing to fill in, and otherwise a changed copy is returned.
std::shared_ptr<const SkeletonData> withPageSizes(std::shared_ptr<const SkeletonData> data,
                                                  const std::vector<std::pair<int, int>>& sizes) {
    if (!data || !data->atlas) return data;
    const Atlas& old = *data->atlas;
    bool missing = false;
    for (size_t i = 0; i < old.pages.size() && i < sizes.size(); ++i)
        if ((old.pages[i].width <= 0 || old.pages[i].height <= 0) && sizes[i].first > 0 &&
            sizes[i].second > 0)
            missing = true;
    if (!missing) return data;
    // Copying keeps the order of the regions, and the index arithmetic in rebind depends on that.
    auto atlas = std::make_shared<Atlas>(old);
    for (size_t i = 0; i < atlas->pages.size() && i < sizes.size(); ++i) {
        AtlasPage& page = atlas->pages[i];
        if (page.width > 0 && page.height > 0) continue;
        page.width = sizes[i].first;
        page.height = sizes[i].second;
    }
    for (AtlasRegion& r : atlas->regions)
        computeRegionUvs(r, atlas->pages[static_cast<size_t>(r.page)]);
    SkeletonData copy = *data;
    // Attachments point into the atlas they were loaded with: point them at the new one.
    const auto rebind = [&](RegionFrame& f) {
        if (!f.region) return;
        // The distance from the start of the old array is the region's index, which picks the same
        // region in the new atlas. The quad's offsets stay, as they come from the region's pixel
        // size and not from the page size.
        f.region = &atlas->regions[static_cast<size_t>(f.region - old.regions.data())];
        f.uvs = f.region->uvs;
    };
    for (Skin& skin : copy.skins)
        for (auto& [key, att] : skin.attachments) {
            rebind(att);
            // Sequence frames hold their own region pointers and coordinates, so rebinding the
            // attachment alone would leave them on the old atlas.
            for (RegionFrame& f : att.sequence)
                rebind(f);
        }
    // Comes after the rebinding, which still uses atlas. Moving the shared_ptr does not move the
    // Atlas, so the new region pointers stay valid.
    copy.atlas = std::move(atlas);
    return std::make_shared<const SkeletonData>(std::move(copy));
}

// Gives one channel's value at `time` between two neighbouring keys. The curve belongs to the
// earlier key, k0, and covers the stretch up to k1.
float sampleCurve(const Key& k0, const Key& k1, float time, int channel) {
    const float v0 = k0.values[channel], v1 = k1.values[channel];
    const float span = k1.time - k0.time;
    // Holds v0 until k1 is reached. Keys at the same time also end here, which keeps the division
    // below away from a zero span.
    if (k0.curve.type == CurveType::Stepped || span <= 0) return time >= k1.time ? v1 : v0;
    float f = std::clamp((time - k0.time) / span, 0.0f, 1.0f);
    if (k0.curve.type == CurveType::Linear) return v0 + (v1 - v0) * f;
    const auto& p = k0.curve.points;
    if (k0.curve.absolute) {
        // In absolute form each channel has its own group of four: time, value, time, value. x is
        // solved against the real time, and the y result is already the value.
        const float* c = &p[channel * 4];
        float s = solveX(k0.time, c[0], c[2], k1.time, time);
        return bezier(v0, c[1], c[3], v1, s);
    }
    // In relative form the curve runs from (0, 0) to (1, 1) and serves every channel, so its y is
    // a fraction of the way: from 10 to 30, a y of 0.25 gives 15.
    float s = solveX(0, p[0], p[2], 1, f);
    return v0 + (v1 - v0) * bezier(0, p[1], p[3], 1, s);
}

SkeletonLoadResult parseSkeleton(std::string_view text, std::shared_ptr<const Atlas> atlas, float scale) {
    return Loader(std::move(atlas), scale).run(text);
}

// Loads the atlas first, since attachments are resolved against it while the JSON is parsed. Atlas
// errors are passed on as they are; errors from parsing get the JSON path added.
SkeletonLoadResult loadSkeleton(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    auto atlas = loadAtlas(atlasPath);
    if (!atlas.atlas) return {.error = atlas.error};
    auto text = files::readFile(jsonPath);
    if (!text) return {.error = "skeleton: cannot read " + jsonPath};
    auto result = parseSkeleton(*text, std::make_shared<const Atlas>(std::move(*atlas.atlas)), scale);
    if (!result.data) result.error += " (" + jsonPath + ")";
    // Puts the atlas warnings first, in the order the files were read, and does so even when
    // parsing failed.
    result.warnings.insert(result.warnings.begin(), atlas.warnings.begin(), atlas.warnings.end());
    return result;
}

} // namespace engine::effects
