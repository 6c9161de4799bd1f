/*
 * Works out pitches for chords and melodies. Chords become pitch classes from 0 to 11, which are
 * matched against a MIDI range to give playable notes for both the voicing search and the melody.
 * The melody takes two stages: each section() call lays out rhythm and pitches the anchor notes at
 * once, passing its last anchor on to the next call, and finish() then fills the weak notes
 * between anchors. All sections must therefore be written before finish(), and the order of calls
 * affects the tune through the shared random generator.
 */
#include "audio/compose.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace assetgen::audio {

// Tones keep the order root, third, fifth, seventh after wrapping, so the result is not sorted: G7
// gives 7, 11, 2, 5. voiceLead() relies on this order.
std::vector<int> chordPitchClasses(const Chord& chord) {
    std::vector<int> steps;
    switch (chord.quality) {
    case Quality::Major:
        steps = {0, 4, 7};
        break;
    case Quality::Minor:
        steps = {0, 3, 7};
        break;
    case Quality::Dominant7:
        steps = {0, 4, 7, 10};
        break;
    case Quality::Major7:
        steps = {0, 4, 7, 11};
        break;
    case Quality::Minor7:
        steps = {0, 3, 7, 10};
        break;
    }
    for (int& s : steps)
        s = (chord.root + s) % 12;
    return steps;
}

// Treats the score as a loop: with 32 beats in all, beat 33 looks up beat 1 and beat -1 looks up
// beat 31. The chord list must not be empty.
const Chord& Score::chordAt(double beat) const {
    const double total = beats();
    double b = std::fmod(beat, total);
    if (b < 0) b += total;
    // The tolerance shifts both ends of the span, so a beat that rounding left just short of a
    // chord change gets the new chord. A beat that no span covers falls through to the last chord.
    for (const Chord& c : chords)
        if (b >= c.beat - 1e-9 && b < c.beat + c.beats - 1e-9) return c;
    return chords.back();
}

namespace compose {

namespace {

int pitchClass(int pitch) {
    return ((pitch % 12) + 12) % 12;
}

constexpr std::array<int, 7> kMajor{0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor{0, 2, 3, 5, 7, 8, 10};

} // namespace

bool contains(const std::vector<int>& pitchClasses, int pitch) {
    return std::find(pitchClasses.begin(), pitchClasses.end(), pitchClass(pitch)) != pitchClasses.end();
}

// Replaces notes in place, so the scale keeps seven entries but may end up out of order. In A
// minor over E major, tone 8 is missing; its upper neighbour 9 is the tonic and stays, so the
// lower one, 7, becomes 8.
std::vector<int> scaleFor(const Key& key, const Chord& chord) {
    std::vector<int> scale;
    for (int s : key.minor ? kMinor : kMajor)
        scale.push_back((key.tonic + s) % 12);
    for (int tone : chordPitchClasses(chord)) {
        if (contains(scale, tone)) continue;
        // The neighbour above gives way first (B flat for B), never the tonic.
        for (int neighbour : {tone + 1, tone + 11}) {
            auto it = std::find(scale.begin(), scale.end(), pitchClass(neighbour));
            if (it != scale.end() && *it != key.tonic) {
                *it = tone;
                break;
            }
        }
    }
    return scale;
}

std::vector<int> chordPitches(const Chord& chord, int low, int high) {
    const auto classes = chordPitchClasses(chord);
    std::vector<int> out;
    for (int p = low; p <= high; ++p)
        if (contains(classes, p)) out.push_back(p);
    return out;
}

int nearestChordTone(int pitch, const Chord& chord, int low, int high) {
    int best = pitch, bestDistance = 1000;
    for (int p : chordPitches(chord, low, high))
        if (std::abs(p - pitch) < bestDistance) best = p, bestDistance = std::abs(p - pitch);
    return best;
}

// Tries the ascending combinations of candidates and keeps the cheapest, so the work grows quickly
// with range and voices. Voices are compared by position, lowest with lowest, so previous should
// be ascending too.
std::vector<int> voiceLead(const std::vector<int>& previous, const Chord& chord, int low, int high,
                           int voices) {
    const auto candidates = chordPitches(chord, low, high);
    const auto classes = chordPitchClasses(chord);
    std::vector<int> best;
    double bestCost = 1e9;
    std::vector<int> pick;
    const double middle = (low + high) / 2.0;
    std::function<void(size_t)> walk = [&](size_t from) {
        if (int(pick.size()) == voices) {
            auto has = [&](int pc) {
                return std::any_of(pick.begin(), pick.end(), [&](int p) { return pitchClass(p) == pc; });
            };
            if (!has(classes[0]) || !has(classes[1])) return;
            double cost = 0;
            // Without a previous voicing of the same size, as for a first chord, the voices are
            // drawn towards the middle of the range.
            if (int(previous.size()) == voices) {
                for (int v = 0; v < voices; ++v)
                    cost += std::abs(pick[size_t(v)] - previous[size_t(v)]);
            } else {
                for (int p : pick)
                    cost += std::abs(p - middle) * 0.5;
            }
            for (size_t v = 1; v < pick.size(); ++v)
                if (pick[v] - pick[v - 1] < 3) cost += 4; // no seconds inside the voicing
            if (cost < bestCost) bestCost = cost, best = pick;
            return;
        }
        for (size_t i = from; i < candidates.size(); ++i) {
            pick.push_back(candidates[i]);
            walk(i + 1);
            pick.pop_back();
        }
    };
    walk(0);
    // No combination held both root and third, as when the range is too narrow. The lowest
    // candidates stand in, perhaps fewer than asked for.
    if (best.empty())
        best = std::vector<int>(candidates.begin(),
                                candidates.begin() + std::min<long>(voices, long(candidates.size())));
    return best;
}

// Settles the rhythm of the whole section first, because later bars may copy earlier ones, then
// pitches the anchors phrase by phrase. Weak slots keep pitch -1 until finish(). phraseBars must
// be positive.
void MelodyWriter::section(int firstBar, int bars, const MelodySpec& shape) {
    specs_.push_back(shape);
    // Slots refer to their spec by index, since a pointer would dangle when specs_ grows.
    const size_t si = specs_.size() - 1;
    const int perBar = score_.beatsPerBar;
    std::vector<Rhythm> rhythm(static_cast<size_t>(bars));
    for (int b = 0; b < bars; ++b) {
        const int inPhrase = b % shape.phraseBars;
        const bool answer = (b / shape.phraseBars) % 2 == 1;
        auto& r = rhythm[size_t(b)];
        // Endings are tested before reuse, so a copied bar cannot replace a cadence. The bar one
        // phrase back always exists for an answer, because the first phrase is never one.
        if (b == bars - 1 && !shape.lastBar.empty())
            r = shape.lastBar;
        else if (inPhrase == shape.phraseBars - 1 || b == bars - 1)
            r = rng_.pick(shape.cadences);
        else if (answer && rng_.chance(0.6))
            r = rhythm[size_t(b - shape.phraseBars)];
        else if (inPhrase == 2 && rng_.chance(0.5))
            r = rhythm[size_t(b - 2)];
        else
            r = rng_.pick(shape.rhythms);
    }
    auto strong = [&](double at) {
        return std::any_of(score_.strongBeats.begin(), score_.strongBeats.end(),
                           [&](double s) { return std::abs(s - at) < 1e-6; });
    };
    for (int ps = 0; ps < bars; ps += shape.phraseBars) {
        const int count = std::min(shape.phraseBars, bars - ps);
        const bool answer = (ps / shape.phraseBars) % 2 == 1;
        // The phrase's contour: up to a peak, then down; an answering phrase comes to rest lower.
        const double start = shape.centre + rng_.range(-3, 2), peak = shape.centre + rng_.range(3, 7);
        // Stays away from 0 and 1, since the contour divides by both peakAt and 1 - peakAt.
        const double peakAt = rng_.uniform(0.35, 0.75);
        const double end = answer ? shape.centre - rng_.range(2, 5) : shape.centre + rng_.range(-1, 2);
        const double phraseBeat = double((firstBar + ps) * perBar), phraseLength = double(count * perBar);
        std::vector<Slot> phrase;
        for (int b = ps; b < ps + count; ++b) {
            const size_t firstOfBar = phrase.size();
            for (const Cell& cell : rhythm[size_t(b)])
                phrase.push_back({.beat = double((firstBar + b) * perBar) + cell.at,
                                  .len = cell.len,
                                  .anchor = strong(cell.at) || cell.len >= shape.longNote - 1e-9,
                                  .shape = si});
            // Every bar holds one chord tone at least: its longest note.
            if (phrase.size() > firstOfBar && std::none_of(phrase.begin() + long(firstOfBar), phrase.end(),
                                                           [](const Slot& s) { return s.anchor; }))
                std::max_element(phrase.begin() + long(firstOfBar), phrase.end(),
                                 [](const Slot& a, const Slot& b) { return a.len < b.len; })
                    ->anchor = true;
        }
        size_t lastAnchor = 0;
        for (size_t i = 0; i < phrase.size(); ++i)
            if (phrase[i].anchor) lastAnchor = i;
        for (size_t i = 0; i < phrase.size(); ++i) {
            Slot& slot = phrase[i];
            if (!slot.anchor) continue;
            // Position in the phrase, from 0 towards 1. Eight beats into a 16-beat phrase, t is
            // 0.5; with a peak of 77 at 0.4 and an end of 71, the target is 77 - 6 * 0.1 / 0.6 =
            // 76.
            const double t = (slot.beat - phraseBeat) / phraseLength;
            double target = t < peakAt ? start + (peak - start) * t / peakAt
                                       : peak + (end - peak) * (t - peakAt) / (1 - peakAt);
            // The range must span at least four semitones, or the bounds of the clamp would cross.
            target = std::clamp(target, double(shape.low + 2), double(shape.high - 2));
            const int cadence = i == lastAnchor ? (answer ? 2 : 1) : 0;
            slot.pitch = pickAnchor(slot, target, last_, cadence);
            last_ = slot.pitch;
        }
        slots_.insert(slots_.end(), phrase.begin(), phrase.end());
    }
}

// Takes the cheapest chord tone in range, or returns -1 when the range holds none.
int MelodyWriter::pickAnchor(const Slot& slot, double target, int previous, int cadence) {
    const MelodySpec& shape = specs_[slot.shape];
    const Chord& chord = score_.chordAt(slot.beat);
    int best = -1;
    double bestCost = 1e9;
    for (int p : chordPitches(chord, shape.low, shape.high)) {
        double cost = std::abs(p - target);
        // Moves of up to four semitones cost nothing extra; an octave costs 0.5 * 8 + 4 = 8, and a
        // repeated note 2.5. The first anchor has no previous pitch and skips this.
        if (previous >= 0) {
            const int leap = std::abs(p - previous);
            cost += 0.5 * std::max(0, leap - 4) + (leap > 9 ? 4 : 0) + (leap == 0 ? 2.5 : 0);
        }
        const bool root = pitchClass(p) == chord.root;
        if (cadence == 2 && root) cost -= 3;    // a phrase that answers comes home to the root
        if (cadence == 1 && !root) cost -= 1.5; // one that asks stays open
        cost += rng_.uniform(0, 1.5);
        if (cost < bestCost) bestCost = cost, best = p;
    }
    return best;
}

int MelodyWriter::fillPassing(const Slot& slot, int previous, int next) {
    const MelodySpec& shape = specs_[slot.shape];
    const Chord& chord = score_.chordAt(slot.beat);
    const auto scale = scaleFor(key_, chord);
    const auto tones = chordPitchClasses(chord);
    // Finds the next scale note in one direction. It ignores the melody's range, so the result is
    // checked against it afterwards.
    auto step = [&](int from, int direction) {
        for (int p = from + direction;; p += direction)
            if (contains(scale, p)) return p;
    };
    const int d = next - previous;
    int pitch;
    if (std::abs(d) >= 3) {
        pitch = step(previous, d > 0 ? 1 : -1); // a passing tone on the way
    } else if (d == 0) {
        pitch = step(previous, rng_.chance(0.5) ? 1 : -1); // a neighbour
    } else {
        // Only one or two semitones apart: the note anticipates, overshoots or turns back. From 72
        // to 74 over C major, turning back aims at 69 and lands on 67.
        const double r = rng_.uniform();
        if (r < 0.4)
            pitch = next; // an anticipation
        else if (r < 0.7)
            pitch = step(next, d > 0 ? 1 : -1); // approached from beyond
        else
            pitch = nearestChordTone(previous - (d > 0 ? 3 : -3), chord, shape.low, shape.high);
    }
    if (pitch < shape.low || pitch > shape.high) pitch = next;
    // A weak note longer than an eighth does not rub a semitone against the chord.
    if (slot.len > 0.5 + 1e-9 && !contains(tones, pitch)) {
        // A difference of 11 is also a semitone, across the octave: B (11) against C (0).
        for (int t : tones)
            if (std::abs(pitchClass(pitch) - t) == 1 || std::abs(pitchClass(pitch) - t) == 11)
                return nearestChordTone(pitch, chord, shape.low, shape.high);
    }
    return pitch;
}

std::vector<Note> MelodyWriter::finish() {
    // Sections may be written out of order, but the neighbour lookups below need time order.
    std::sort(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) { return a.beat < b.beat; });
    std::vector<size_t> anchors;
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].anchor) anchors.push_back(i);
    if (anchors.empty()) return {};
    size_t nextAnchor = 0;
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        while (nextAnchor < anchors.size() && anchors[nextAnchor] <= i)
            ++nextAnchor;
        if (slot.anchor) continue;
        // A line that opens on a weak note continues from the last anchor, as if the loop had just
        // come round.
        const int previous = i > 0 ? slots_[i - 1].pitch : slots_[anchors.back()].pitch;
        // After the loop's last chord tone the line leads into its first.
        const int next = slots_[nextAnchor < anchors.size() ? anchors[nextAnchor] : anchors.front()].pitch;
        slot.pitch = fillPassing(slot, previous, next);
    }
    std::vector<Note> notes;
    for (const Slot& s : slots_) {
        const MelodySpec& shape = specs_[s.shape];
        // The accent follows the place in the bar, not the anchor flag: a long note off the strong
        // beats is also softened, from 0.8 to 0.68.
        const double inBar = std::fmod(s.beat, double(score_.beatsPerBar));
        const bool strong = std::any_of(score_.strongBeats.begin(), score_.strongBeats.end(),
                                        [&](double b) { return std::abs(b - inBar) < 1e-6; });
        notes.push_back({.beat = s.beat,
                         .beats = s.len,
                         .pitch = s.pitch,
                         .velocity = shape.velocity * (strong ? 1.0 : 0.85),
                         .part = shape.part,
                         .instrument = shape.instrument});
    }
    return notes;
}

} // namespace compose

} // namespace assetgen::audio
