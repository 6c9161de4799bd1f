// music.cpp — plays a score (audio/score.h) into a seamless stereo loop and masters it.
//
// Every instrument renders into its own buffer, a little longer than the loop; a shared reverb
// takes a send of each. The part past the loop's end (the last notes' release, the reverb's
// tail) is folded back onto the start, so the loop played twice in a row is one piece of music.
// Mastering then works on the loop as a circle: the bass tamed (a phone's speaker cannot play it),
// a gentle compressor, and the loudness brought to its target on the phone band under a peak
// ceiling. The first and last 3 ms are faded, so a track cut short or followed by the other one
// does not click.
#include "audio/dynamics.h"
#include "audio/effects.h"
#include "audio/levels.h"
#include "audio/score.h"

#include "core/rng.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace assetgen::audio {

namespace {

// Room past the loop's end for the last notes to ring. renderLoop cuts every dry buffer at the
// loop's length plus this, so a note whose release ran longer would be chopped before it could be
// folded back.
constexpr double kTailSeconds = 5.0;

// The length puts the start of the release at 92% of the written note and the end 0.09 s later: a
// 0.5 s note holds to 0.46 s and is silent at 0.55 s, which leaves a small gap or overlap with the
// next one.
void flute(Mono& m, double t, double dur, double hz, double v) {
    const double len = dur * 0.92 + 0.09;
    const Envelope env{.attack = 0.045, .decay = 0.6, .sustain = 0.8, .release = 0.09};
    addTone(m, {.start = t,
                .length = len,
                .hz = hz,
                .gain = 0.26 * v,
                .env = env,
                .vibratoHz = 5.2,
                .vibratoDepth = 0.12});
    addTone(m, {.start = t, .length = len, .hz = 2 * hz, .gain = 0.05 * v, .env = env});
    addTone(m, {.start = t, .length = len, .hz = 3 * hz, .gain = 0.025 * v, .env = env});
    // Breath noise at the onset, at most 0.25 s of it. addNoise tests lowHz only for being above
    // zero, which selects its band-pass output; highHz then places the band, here a little over an
    // octave above the note. The seed comes from the start time in milliseconds, so the same score
    // renders the same breath.
    addNoise(m, {.start = t,
                 .length = std::min(len, 0.25),
                 .gain = 0.05 * v,
                 .lowHz = 1,
                 .highHz = std::min(2.2 * hz, 6000.0),
                 .env = {.attack = 0.015, .decay = 0.05, .sustain = 0.25, .release = 0.05},
                 .seed = std::uint64_t(t * 1000)});
}

// A struck bar dies away by itself, so long notes are capped: a 2 s note still stops at 1.1 s,
// where a decay of 0.32 s has brought the level down to about 3%.
void marimba(Mono& m, double t, double dur, double hz, double v) {
    const double len = std::clamp(dur + 0.35, 0.3, 1.1);
    addTone(m, {.start = t,
                .length = len,
                .hz = hz,
                .gain = 0.32 * v,
                .env = {.attack = 0.002, .decay = 0.32, .sustain = 0, .release = 0.06}});
    // The bar's inharmonic overtone. It decays about nine times faster than the fundamental, so it
    // colours the strike and not the ring.
    addTone(m, {.start = t,
                .length = 0.2,
                .hz = 3.93 * hz,
                .gain = 0.09 * v,
                .env = {.attack = 0.001, .decay = 0.035, .sustain = 0, .release = 0.05}});
}

// Three layers that die at different speeds: the fundamental settles at a held 0.35, the octave
// fades within the note, and the seventh harmonic is gone almost at once and is heard as the
// hammer's tick.
void electricPiano(Mono& m, double t, double dur, double hz, double v) {
    const double len = dur + 0.12;
    addTone(m, {.start = t,
                .length = len,
                .hz = hz,
                .gain = 0.12 * v,
                .env = {.attack = 0.003, .decay = 1.0, .sustain = 0.35, .release = 0.1}});
    // By 0.6 s the 0.18 s decay has left under 4% of the octave, so longer notes need no more of
    // it.
    addTone(m, {.start = t,
                .length = std::min(len, 0.6),
                .hz = 2 * hz,
                .gain = 0.05 * v,
                .env = {.attack = 0.002, .decay = 0.18, .sustain = 0, .release = 0.08}});
    addTone(m, {.start = t,
                .length = 0.08,
                .hz = 7 * hz,
                .gain = 0.012 * v,
                .env = {.attack = 0.001, .decay = 0.015, .sustain = 0, .release = 0.03}});
}

void fingerBass(Mono& m, double t, double dur, double hz, double v) {
    // Little fundamental, many harmonics: the line is heard on a phone, and its peaks stay low.
    addPluck(m, t, hz, 0.2 * v, 0.5, dur + 0.04, 28);
    // brightness is a share of addTone's 16000 Hz partial limit, so 1400 / 16000 keeps the
    // harmonics up to 1400 Hz: a 100 Hz note gets 14 of them.
    addTone(m, {.start = t,
                .length = dur + 0.04,
                .hz = hz,
                .wave = Wave::Saw,
                .gain = 0.05 * v,
                .env = {.attack = 0.004, .decay = 0.2, .sustain = 0.3, .release = 0.04},
                .brightness = 1400.0 / 16000.0});
}

// The body glides from 115 to 50 Hz over 0.22 s while the level decays much faster: after about
// 0.06 s the level is near 37% and the pitch still near 92 Hz, so the upper part of the glide is
// what is mostly heard.
void kick(Mono& m, double t, double v) {
    addTone(m, {.start = t,
                .length = 0.22,
                .hz = 115,
                .hzEnd = 50,
                .gain = 0.26 * v,
                .env = {.attack = 0.002, .decay = 0.06, .sustain = 0, .release = 0.05}});
    // The beater's knock, which a phone plays where it cannot play the thump.
    addTone(m, {.start = t,
                .length = 0.05,
                .hz = 240,
                .hzEnd = 160,
                .wave = Wave::Triangle,
                .gain = 0.1 * v,
                .env = {.attack = 0.001, .decay = 0.015, .sustain = 0, .release = 0.02}});
    // An 18 ms click on top for the attack. Its envelope is far shorter than those of the other
    // two layers, so it adds an edge without adding a pitch.
    addTone(m, {.start = t,
                .length = 0.018,
                .hz = 1400,
                .hzEnd = 700,
                .wave = Wave::Triangle,
                .gain = 0.08 * v,
                .env = {.attack = 0.0005, .decay = 0.005, .sustain = 0, .release = 0.006}});
}

// A short tone gives the hit its body and a noise burst around 2300 Hz its crack. The caller
// passes a new seed for each hit, so repeated hits are not identical copies.
void rim(Mono& m, double t, double v, std::uint64_t seed) {
    addTone(m, {.start = t,
                .length = 0.05,
                .hz = 430,
                .gain = 0.12 * v,
                .env = {.attack = 0.0008, .decay = 0.018, .sustain = 0, .release = 0.02}});
    addNoise(m, {.start = t,
                 .length = 0.07,
                 .gain = 0.22 * v,
                 .lowHz = 1,
                 .highHz = 2300,
                 .env = {.attack = 0.0008, .decay = 0.02, .sustain = 0, .release = 0.03},
                 .seed = seed});
}

// The 10 ms attack is slow for a drum on purpose of the sound: the grains swell up where the rim
// starts with a knock.
void shaker(Mono& m, double t, double v, std::uint64_t seed) {
    addNoise(m, {.start = t,
                 .length = 0.07,
                 .gain = 0.13 * v,
                 .lowHz = 1,
                 .highHz = 7500,
                 .env = {.attack = 0.01, .decay = 0.022, .sustain = 0, .release = 0.03},
                 .seed = seed});
}

// The longest of the noise drums: a 0.09 s decay with a 0.1 s release lets it ring into the next
// hit, where the shaker has stopped after 0.07 s.
void openHat(Mono& m, double t, double v, std::uint64_t seed) {
    addNoise(m, {.start = t,
                 .length = 0.28,
                 .gain = 0.08 * v,
                 .lowHz = 6500,
                 .highHz = 9500,
                 .env = {.attack = 0.002, .decay = 0.09, .sustain = 0, .release = 0.1},
                 .seed = seed});
}

// The square wave has odd harmonics only, which gives the hollow reed sound, and brightness stops
// them at 3000 Hz: a 440 Hz note sounds harmonics 1, 3 and 5, since the seventh would be at 3080
// Hz.
void clarinet(Mono& m, double t, double dur, double hz, double v) {
    addTone(m, {.start = t,
                .length = dur * 0.97 + 0.07,
                .hz = hz,
                .wave = Wave::Square,
                .gain = 0.13 * v,
                .env = {.attack = 0.05, .decay = 0.5, .sustain = 0.75, .release = 0.08},
                .vibratoHz = 4.6,
                .vibratoDepth = 0.08,
                .brightness = 3000.0 / 16000.0});
}

// Takes no duration: the bell rings for its own 0.88 s (1.6 times the ring of 0.55) whatever the
// written length.
void musicBox(Mono& m, double t, double hz, double v) {
    addBell(m, t, hz, 0.2 * v, 0.55, 0.55);
}

// The string is left to ring for 2 s whatever the written length, so the notes of an arpeggio
// overlap into a chord.
void harp(Mono& m, double t, double hz, double v) {
    addPluck(m, t, hz, 0.2 * v, 0.8, 2.0);
}

// Two saws 7 cents either side of the pitch beat slowly against each other and sound like several
// players: at 440 Hz they lie near 438.2 and 441.8 Hz and beat about 3.6 times a second. The
// release starts 0.2 s before the written end, so a note shorter than 0.75 s begins to fade before
// its attack is complete and never reaches full level.
void strings(Mono& m, double t, double dur, double hz, double v) {
    for (double cents : {-7.0, 7.0})
        addTone(m, {.start = t,
                    .length = dur + 0.5,
                    .hz = hz * std::pow(2.0, cents / 1200),
                    .wave = Wave::Saw,
                    .gain = 0.035 * v,
                    .env = {.attack = 0.55, .decay = 0, .sustain = 1, .release = 0.7},
                    .vibratoHz = 5.0,
                    .vibratoDepth = 0.05,
                    .brightness = 1800.0 / 16000.0});
}

// The same pluck as the harp, but with a much shorter ring and fewer harmonics, and stopped after
// 0.9 s, three times its ring.
void pizzicato(Mono& m, double t, double hz, double v) {
    addPluck(m, t, hz, 0.2 * v, 0.3, 0.9, 20);
}

void boom(Mono& m, double t, double v) {
    // A soft mallet on a low drum: the felt's thud carries it on a phone.
    addTone(m, {.start = t,
                .length = 0.4,
                .hz = 80,
                .hzEnd = 58,
                .gain = 0.15 * v,
                .env = {.attack = 0.004, .decay = 0.12, .sustain = 0, .release = 0.12}});
    addTone(m, {.start = t,
                .length = 0.25,
                .hz = 165,
                .hzEnd = 130,
                .wave = Wave::Triangle,
                .gain = 0.12 * v,
                .env = {.attack = 0.003, .decay = 0.06, .sustain = 0, .release = 0.08}});
    // No seed is passed in here, so the start time supplies one: hits at different times get
    // different noise, and every render gets the same.
    addNoise(m, {.start = t,
                 .length = 0.08,
                 .gain = 0.08 * v,
                 .highHz = 900,
                 .env = {.attack = 0.002, .decay = 0.02, .sustain = 0, .release = 0.03},
                 .seed = std::uint64_t(t * 977)});
}

void brush(Mono& m, double t, double v, std::uint64_t seed) {
    addNoise(m, {.start = t,
                 .length = 0.14,
                 .gain = 0.1 * v,
                 .lowHz = 1,
                 .highHz = 4500,
                 .env = {.attack = 0.012, .decay = 0.045, .sustain = 0, .release = 0.05},
                 .seed = seed});
}

// The pitch is fixed and the note's own is ignored. The highest partial, 5.4 times 2637 Hz, is
// about 14240 Hz and so still passes addBell's 16000 Hz limit.
void triangle(Mono& m, double t, double v) {
    addBell(m, t, 2637.0, 0.05 * v, 0.7, 0.6);
}

// Takes the onset t and the length dur in seconds, already converted from beats. Drums ignore the
// pitch, and only the noise drums without a seed of their own use the one given. A new Instrument
// needs a case here, or its notes are silent, and a Seat in soundOf, or it gets the default one.
void play(Mono& m, const Note& n, double t, double dur, double v, std::uint64_t seed) {
    const double hz = noteHz(n.pitch);
    switch (n.instrument) {
    case Instrument::Flute:
        return flute(m, t, dur, hz, v);
    case Instrument::Marimba:
        return marimba(m, t, dur, hz, v);
    case Instrument::ElectricPiano:
        return electricPiano(m, t, dur, hz, v);
    case Instrument::FingerBass:
        return fingerBass(m, t, dur, hz, v);
    case Instrument::Kick:
        return kick(m, t, v);
    case Instrument::Rim:
        return rim(m, t, v, seed);
    case Instrument::Shaker:
        return shaker(m, t, v, seed);
    case Instrument::OpenHat:
        return openHat(m, t, v, seed);
    case Instrument::Clarinet:
        return clarinet(m, t, dur, hz, v);
    case Instrument::MusicBox:
        return musicBox(m, t, hz, v);
    case Instrument::Harp:
        return harp(m, t, hz, v);
    case Instrument::Strings:
        return strings(m, t, dur, hz, v);
    case Instrument::Pizzicato:
        return pizzicato(m, t, hz, v);
    case Instrument::Boom:
        return boom(m, t, v);
    case Instrument::Brush:
        return brush(m, t, v, seed);
    case Instrument::Triangle:
        return triangle(m, t, v);
    }
}

// Where each instrument sits: its pan, its level in the mix and its send to the reverb.
struct Seat {
    // pan runs from -1 (left) to 1 (right). send is taken after gain, so turning an instrument
    // down lowers its reverb too. These defaults also serve an instrument that a track's map does
    // not list.
    double pan = 0, gain = 1, send = 0.2;
};

struct TrackSound {
    std::map<Instrument, Seat> seats;
    Reverb reverb;
    double lowShelfDb = -4; // under 200 Hz
    Compressor compressor;
};

// Track 2 has its own sound, and every other number gets the one below. Both reverbs have dry = 0
// because renderLoop has already mixed the direct sound; a dry part here would add it a second
// time, without its panning.
TrackSound soundOf(int track) {
    if (track == 2)
        return {.seats = {{Instrument::Clarinet, {.pan = 0.1, .gain = 1.0, .send = 0.35}},
                          {Instrument::MusicBox, {.pan = 0.2, .gain = 0.9, .send = 0.45}},
                          {Instrument::Harp, {.pan = -0.35, .gain = 0.9, .send = 0.4}},
                          {Instrument::Strings, {.pan = 0.25, .gain = 0.8, .send = 0.5}},
                          {Instrument::Pizzicato, {.pan = -0.05, .gain = 0.9, .send = 0.25}},
                          {Instrument::Boom, {.pan = 0, .gain = 0.8, .send = 0.3}},
                          {Instrument::Brush, {.pan = 0.3, .gain = 0.8, .send = 0.35}},
                          {Instrument::Triangle, {.pan = -0.4, .gain = 0.7, .send = 0.5}}},
                .reverb = {.wet = 0.5, .dry = 0, .decay = 2.4, .damp = 0.45},
                .lowShelfDb = -6,
                .compressor = {.thresholdDb = -24, .ratio = 2.0, .attack = 0.03, .release = 0.35}};
    // Bass and kick stay in the centre with a send of only 0.05, so the low end is equal on both
    // sides and is not blurred by the reverb.
    return {.seats = {{Instrument::Flute, {.pan = 0.12, .gain = 1.0, .send = 0.25}},
                      {Instrument::Marimba, {.pan = -0.25, .gain = 1.0, .send = 0.22}},
                      {Instrument::ElectricPiano, {.pan = -0.3, .gain = 0.85, .send = 0.2}},
                      {Instrument::FingerBass, {.pan = 0, .gain = 0.85, .send = 0.05}},
                      {Instrument::Kick, {.pan = 0, .gain = 0.85, .send = 0.05}},
                      {Instrument::Rim, {.pan = 0.15, .gain = 1.1, .send = 0.2}},
                      {Instrument::Shaker, {.pan = 0.4, .gain = 0.8, .send = 0.1}},
                      {Instrument::OpenHat, {.pan = -0.35, .gain = 0.7, .send = 0.1}}},
            .reverb = {.wet = 0.45, .dry = 0, .decay = 1.1, .damp = 0.5},
            .lowShelfDb = -4,
            .compressor = {.thresholdDb = -22, .ratio = 2.0, .attack = 0.02, .release = 0.25}};
}

Stereo renderLoop(const Score& score, const TrackSound& sound, std::uint64_t seed) {
    const double spb = score.secondsPerBeat();
    // The loop is a whole number of samples, and span is computed back from it, so the fold point
    // and the buffers agree. For example, 8 bars of 4 beats at 100 bpm are 32 * 0.6 = 19.2 s.
    const size_t loop = size_t(std::lround(score.seconds() * kRate));
    const double span = double(loop) / kRate + kTailSeconds;
    std::map<Instrument, Mono> buffers;
    // One generator serves all notes in score order, two draws each. Inserting or moving a note
    // therefore changes the timing and loudness of every note after it, though the same score and
    // seed repeat exactly.
    Rng human(seed);
    for (size_t i = 0; i < score.notes.size(); ++i) {
        const Note& n = score.notes[i];
        Mono& m = buffers[n.instrument];
        ensureLength(m, span);
        // A player's small unevenness: a few ms late, a few per cent softer or louder.
        const double late = human.uniform(0, n.part == Part::Drums ? 0.003 : 0.007);
        // A velocity of 0.8 ends up between about 0.75 and 0.85. The shift in time is only ever a
        // delay, so a note on beat 0 cannot fall before the start of the buffer.
        const double v = n.velocity * human.uniform(0.94, 1.06);
        // Adding the index gives each note in the score its own noise seed: in track 1, note 3
        // gets 7919 + 3 = 7922.
        play(m, n, n.beat * spb + late, n.beats * spb, v, seed * 7919 + i);
    }
    Stereo out;
    Mono send(sampleAt(span), 0.0f);
    for (auto& [instrument, m] : buffers) {
        // The send loop below reads m at every index of send, so both must have the same length.
        // Notes that made the buffer longer than span are cut here.
        m.resize(send.size(), 0.0f);
        const auto it = sound.seats.find(instrument);
        const Seat seat = it == sound.seats.end() ? Seat{} : it->second;
        mixPanned(out, m, seat.pan, seat.gain);

        for (size_t i = 0; i < send.size(); ++i)
            send[i] += float(m[i] * seat.send * seat.gain);
    }
    // Both sides start from the same mono send. The right one runs with longer delays (spread =
    // 37), so its echoes fall at other times than the left's, and that difference makes the reverb
    // wide.
    Mono wetLeft = send, wetRight = send;
    reverb(wetLeft, sound.reverb);
    Reverb right = sound.reverb;
    right.spread = 37;
    reverb(wetRight, right);
    // The reverb only lengthens its buffer, so this resize extends the dry mix with silence and
    // never cuts it.
    for (Mono* ch : {&out.left, &out.right})
        ch->resize(std::max(wetLeft.size(), wetRight.size()), 0.0f);
    for (size_t i = 0; i < wetLeft.size(); ++i)
        out.left[i] += wetLeft[i];
    for (size_t i = 0; i < wetRight.size(); ++i)
        out.right[i] += wetRight[i];
    // Folding has to wait until the reverb is mixed in, or the tail past the loop's end would not
    // reach the start.
    foldInto(out.left, loop);
    foldInto(out.right, loop);
    return out;
}

// The order matters: the bass is cut before anything is measured or compressed, so it does not
// drive the compressor, and the final loudness is set after compression, which changes it.
void master(Stereo& io, const TrackSound& sound) {
    for (Mono* ch : {&io.left, &io.right}) {
        highPass(*ch, 50, Wrap::Loop);
        lowShelf(*ch, 200, sound.lowShelfDb, Wrap::Loop);
    }
    // The compressor's threshold follows the mix's own level, so it always works the same amount.
    const double gain = std::pow(10.0, (-20 - phoneLoudness(io)) / 20);
    // A mix measured at -26 is raised by 6 dB, a factor of about 2, to reach -20, the level the
    // thresholds in soundOf are set against. Both sides get the same gain, which keeps the
    // panning.
    scale(io.left, gain);
    scale(io.right, gain);
    compress(io, sound.compressor, Wrap::Loop);
    normaliseLoudness(io, levels::kMusic, levels::kMusicCeiling, Wrap::Loop);

    // The fades come last, so no later step can lift the ends again: the first and the last sample
    // are exactly zero.
    fadeEnds(io.left, 0.003, 0.003);
    fadeEnds(io.right, 0.003, 0.003);
}

} // namespace

// The track number is also the random seed, so a track gets the same player's unevenness on every
// run, and the two tracks get different ones.
Stereo renderMusic(int track) {
    const Score score = musicScore(track);
    const TrackSound sound = soundOf(track);
    Stereo out = renderLoop(score, sound, std::uint64_t(track));
    master(out, sound);
    return out;
}

} // namespace assetgen::audio
