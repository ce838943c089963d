/*
 * Synthesises the game's sound effects and music from tones and seeded noise. Most effects go
 * through Clip, which hands a silent buffer to a drawing function and then scales the result to a
 * set peak, so the amplitudes inside one effect only matter relative to each other. Loops take
 * extra care at the seam: whole-hertz frequencies, circular filters or notes that end in time.
 * Music is drawn as separate mono parts, which Stereo pans and interleaves. Each random generator
 * is local with a fixed seed, and layers that share one depend on the order of their calls.
 * Catalogue ties the functions to names, lengths and channel counts.
 */
#include "Sounds.h"

#include "Synth.h"

#include <cmath>
#include <span>

namespace SoundGen
{
namespace
{
constexpr double TWO_PI = 6.283185307179586;
// Given to the tones that run through a whole loop, where a fade at either end would be heard on
// every repeat.
constexpr Envelope FLAT{0, 0, 0};

// Amplitude pulsing at a whole number of hertz, so a one-second loop stays seamless.
void Pulse(Signal& s, int hz, float depth)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        // Squaring the sine doubles its rate, hence the factor 0.5: at 12 Hz the sine makes 6
        // cycles a second and its square 12 pulses. An odd rate such as 25 also closes after one
        // second, as half a cycle more only flips the sign.
        double p = std::sin(TWO_PI * 0.5 * hz * static_cast<double>(i) / RATE);
        // The gain runs from 1 - depth up to 1, so a depth of 0.45 never takes the sound below
        // 0.55. Each pulse starts at the low end.
        s[i] *= static_cast<float>(1.0 - depth + depth * p * p);
    }
}

Signal LoopNoise(double seconds, uint64_t seed, float lowPassHz, float highPassHz)
{
    Rng rng(seed);
    Signal s = Silence(seconds);
    for (float& x : s)
        x = rng.Bipolar();
    // A cut-off of 0 leaves the filter out. The circular filters are used because the noise is
    // meant for loops: a filter starting from rest at the first sample would leave a jump at the
    // seam.
    if (lowPassHz > 0)
        LowPassCircular(s, lowPassHz);
    if (highPassHz > 0)
        HighPassCircular(s, highPassHz);
    return s;
}

// A mono clip: `draw` fills `seconds` of silence, then the result is brought to `peak`.
template <class Draw> Signal Clip(double seconds, float peak, Draw draw)
{
    Signal s = Silence(seconds);
    draw(s, seconds);
    // Comes after all drawing, so layers may add up to more than full scale on the way. It also
    // means that making one layer louder makes the others quieter in the result.
    Normalise(s, peak);
    return s;
}

// Plays `tone` once per note, each `step` seconds after the one before.
void AddNotes(Signal& s, std::span<const int> midiNotes, double step, Tone tone)
{
    // Kept apart because tone.start is overwritten for each note. The tone is passed by value, so
    // the caller's copy is untouched.
    const double start = tone.start;
    int i = 0;
    for (int note : midiNotes)
    {
        // With a step of 0 all notes start together and form a chord; with 0.13 they start at 0,
        // 0.13 and 0.26 seconds after the first.
        tone.start = start + step * i++;
        tone.fromHz = NoteHz(note);
        AddTone(s, tone);
    }
}

// An engine loop: a sawtooth hum with its octave, chugging at `pulseHz`, plus rumble.
Signal EngineLoop(int baseHz, int pulseHz, float rumbleHz, uint64_t seed)
{
    // The pitch is a whole number of hertz and the clip lasts one second, so both tones complete
    // whole cycles and meet their own start.
    return Clip(1.0, 0.6f,
                [=](Signal& s, double seconds)
                {
                    AddTone(s, {.duration = seconds,
                                .fromHz = double(baseHz),
                                .amplitude = 0.5f,
                                .wave = Wave::Saw,
                                .envelope = FLAT});
                    AddTone(s, {.duration = seconds,
                                .fromHz = 2.0 * baseHz,
                                .amplitude = 0.2f,
                                .wave = Wave::Square,
                                .envelope = FLAT});
                    Signal rumble = LoopNoise(seconds, seed, rumbleHz, 0);
                    // Filtering changes the noise's level by an amount that depends on the
                    // cut-off. Bringing it to a fixed peak first keeps the balance with the hum
                    // the same for every engine.
                    Normalise(rumble, 0.35f);
                    Mix(s, rumble);
                    // Applied after the mix so that hum and rumble chug together, and before the
                    // low-pass, which then softens the whole.
                    Pulse(s, pulseHz, 0.45f);
                    LowPassCircular(s, 1400);
                });
}

Signal EngineIdle()
{
    return EngineLoop(32, 12, 300, 11);
}
// Pitch, pulse rate and rumble cut-off all lie above those of the idle loop; the separate seed
// gives a different rumble.
Signal EngineDriving()
{
    return EngineLoop(48, 20, 600, 12);
}

// Builds on a finished engine loop, already scaled to 0.6, and adds a high tone and a hiss. These
// move the peak, so the sum is scaled once more, to 0.65.
Signal NitroDriving()
{
    Signal s = EngineLoop(60, 25, 900, 13);
    AddTone(s, {.duration = 1.0, .fromHz = 1200, .amplitude = 0.08f, .envelope = FLAT});
    // The 0 leaves out the low-pass, so only the part above 3000 Hz remains. One second is the
    // length of the engine loop, so the hiss closes on itself at the same point.
    Signal hiss = LoopNoise(1.0, 14, 0, 3000);
    Normalise(hiss, 0.18f);
    Mix(s, hiss);
    Normalise(s, 0.65f);
    return s;
}

// Bridges the two engine loops: the saw glides from the idle loop's 32 Hz to the driving loop's 48
// Hz, with the square an octave above it. The pulse of 16 Hz lies halfway between their 12 and 20.
Signal EngineStartDriving()
{
    return Clip(0.8, 0.6f,
                [](Signal& s, double seconds)
                {
                    const Envelope env{0.03, 0, 0.08};
                    AddTone(s, {.duration = seconds,
                                .fromHz = 32,
                                .toHz = 48,
                                .amplitude = 0.5f,
                                .wave = Wave::Saw,
                                .envelope = env});
                    AddTone(s, {.duration = seconds,
                                .fromHz = 64,
                                .toHz = 96,
                                .amplitude = 0.25f,
                                .wave = Wave::Square,
                                .envelope = env});
                    Rng rng(15);
                    AddNoise(s, {.duration = seconds, .amplitude = 0.3f, .envelope = env, .lowPassHz = 500},
                             rng);
                    Pulse(s, 16, 0.45f);
                    // The plain filter will do here, since this clip plays once and has no seam.
                    LowPass(s, 1600);
                });
}

// Three layers: a burst of noise over the full length, a very short bright crack on top of it, and
// a tone falling from 110 to 40 Hz for the thump.
Signal Shot()
{
    return Clip(
        0.45, 0.9f,
        [](Signal& s, double seconds)
        {
            Rng rng(21);
            AddNoise(
                s,
                {.duration = seconds, .amplitude = 1.0f, .envelope = {0.002, 0.07, 0.05}, .lowPassHz = 4000},
                rng);
            // Goes on with the same generator, so changing or moving the burst above also changes
            // this crack.
            AddNoise(
                s, {.duration = 0.04, .amplitude = 0.5f, .envelope = {0.001, 0.01, 0.01}, .highPassHz = 2500},
                rng);
            AddTone(s, {.duration = seconds,
                        .fromHz = 110,
                        .toHz = 40,
                        .amplitude = 0.9f,
                        .envelope = {0.002, 0.1, 0.05}});
        });
}

// Two tones an octave apart rise by two octaves together, so the interval between them holds all
// the way.
Signal Charge()
{
    return Clip(
        1.2, 0.7f,
        [](Signal& s, double seconds)
        {
            const Envelope env{0.1, 0, 0.1};
            AddTone(s, {.duration = seconds,
                        .fromHz = 220,
                        .toHz = 880,
                        .amplitude = 0.5f,
                        .wave = Wave::Triangle,
                        .envelope = env,
                        .vibratoHz = 7,
                        .vibratoDepth = 0.02});
            AddTone(s,
                    {.duration = seconds, .fromHz = 440, .toHz = 1760, .amplitude = 0.15f, .envelope = env});
        });
}

struct Blast
{
    // Sets the clip's length and also the length listed in the catalogue. The boom and the pops
    // scale with it.
    double seconds;
    // Gives each variant its own noise and its own pattern of pops.
    uint64_t seed;
    float brightnessHz; // cut-off of the main burst
    // Pitch at which the boom starts; it falls to 45 per cent of that, for instance from 70 to
    // 31.5 Hz.
    double boomHz;
    float crackle;  // density of crackling pops, per second
    double attack;  // snow is softer at the start
    double tailTau; // how long the roar rings on
};

Signal Explosion(const Blast& b)
{
    // Capturing the blast by reference works because Clip runs the function before it returns.
    return Clip(b.seconds, 0.9f,
                [&b](Signal& s, double seconds)
                {
                    Rng rng(b.seed);
                    AddNoise(s,
                             {.duration = seconds,
                              .amplitude = 1.0f,
                              .envelope = {b.attack, b.tailTau, 0.3},
                              .lowPassHz = b.brightnessHz},
                             rng);
                    // A deeper layer that comes in at half the speed and rings 1.6 times as long,
                    // so the blast ends in a low rumble once the bright part has gone.
                    AddNoise(s,
                             {.duration = seconds,
                              .amplitude = 0.8f,
                              .envelope = {b.attack * 2, b.tailTau * 1.6, 0.4},
                              .lowPassHz = 220},
                             rng);
                    AddTone(s, {.duration = seconds * 0.7,
                                .fromHz = b.boomHz,
                                .toHz = b.boomHz * 0.45,
                                .amplitude = 0.9f,
                                .envelope = {0.004, 0.22, 0.1}});
                    // Rounds down: 8 pops per second over 1.6 seconds give 12.8, so 12 are drawn.
                    const int pops = static_cast<int>(b.crackle * seconds);
                    for (int i = 0; i < pops; ++i)
                    {
                        // Pops thin out as the blast fades.
                        double at = seconds * 0.7 * rng.Unit() * rng.Unit();
                        // A pop's level follows the roar: one at tailTau seconds starts at 0.6 /
                        // e, about 0.22. Pops start within the first 70 per cent of the clip, so
                        // the last one has room to end.
                        AddNoise(s,
                                 {.start = at,
                                  .duration = 0.012,
                                  .amplitude = 0.6f * float(std::exp(-at / b.tailTau)),
                                  .envelope = {0.0005, 0.003, 0.004},
                                  .highPassHz = 1500},
                                 rng);
                    }
                });
}

// Two square tones, about a major third apart. Both sag by some 3.5 per cent, so they drift
// together and the interval stays.
Signal Horn()
{
    return Clip(0.45, 0.7f,
                [](Signal& s, double seconds)
                {
                    const Envelope env{0.01, 0, 0.06};
                    AddTone(s, {.duration = seconds,
                                .fromHz = 415,
                                .toHz = 400,
                                .amplitude = 0.35f,
                                .wave = Wave::Square,
                                .envelope = env});
                    AddTone(s, {.duration = seconds,
                                .fromHz = 523,
                                .toHz = 505,
                                .amplitude = 0.3f,
                                .wave = Wave::Square,
                                .envelope = env});
                    LowPass(s, 3000);
                });
}

// A shell glancing off the ground: a dull metal knock with a short scrape.
Signal ShellBounce()
{
    return Clip(
        0.35, 0.7f,
        [](Signal& s, double seconds)
        {
            Rng rng(404);
            AddTone(s, {.duration = seconds,
                        .fromHz = 330,
                        .toHz = 180,
                        .amplitude = 0.6f,
                        .wave = Wave::Triangle,
                        .envelope = {0.002, 0.08, 0.05}});
            // A quieter, much higher partial that stops after 60 per cent of the clip; it gives
            // the knock its metallic edge.
            AddTone(s, {.duration = seconds * 0.6,
                        .fromHz = 1240,
                        .toHz = 1100,
                        .amplitude = 0.15f,
                        .envelope = {0.001, 0.04, 0.03}});
            // The scrape lasts only 0.12 seconds, so the knock rings out alone.
            AddNoise(
                s, {.duration = 0.12, .amplitude = 0.35f, .envelope = {0.001, 0.03, 0.04}, .lowPassHz = 2500},
                rng);
        });
}

Signal Pickup()
{
    return Clip(0.45, 0.7f,
                [](Signal& s, double seconds)
                {
                    const int notes[] = {76, 81, 88};
                    for (int i = 0; i < 3; ++i)
                    {
                        // Notes enter 0.07 seconds apart and each lasts to the end of the clip, so
                        // the later ones sound over the earlier. The duration shrinks by the start
                        // time to stay within the buffer.
                        double start = 0.07 * i;
                        AddTone(s, {.start = start,
                                    .duration = seconds - start,
                                    .fromHz = NoteHz(notes[i]),
                                    .amplitude = 0.4f,
                                    .wave = Wave::Triangle,
                                    .envelope = {0.004, 0.09, 0.03}});
                    }
                });
}

Signal UIClick()
{
    return Clip(
        0.06, 0.6f,
        [](Signal& s, double seconds)
        {
            AddTone(s, {.duration = seconds,
                        .fromHz = 1800,
                        .toHz = 900,
                        .amplitude = 0.6f,
                        .envelope = {0.0005, 0.012, 0.01}});
            // Only the first 0.01 seconds get noise, which sharpens the start of the falling tone.
            Rng rng(31);
            AddNoise(
                s,
                {.duration = 0.01, .amplitude = 0.3f, .envelope = {0.0005, 0.002, 0.003}, .highPassHz = 2000},
                rng);
        });
}

// The second note enters at 0.08, just before the first ends at 0.09, so there is no gap between
// them. It ends at 0.08 + 0.37 = 0.45, the clip's length; the times are absolute, so a new length
// means changing them too.
Signal Coin()
{
    return Clip(0.45, 0.6f,
                [](Signal& s, double)
                {
                    AddTone(s, {.duration = 0.09,
                                .fromHz = 988,
                                .amplitude = 0.4f,
                                .wave = Wave::Square,
                                .envelope = {0.002, 0, 0.01}});
                    AddTone(s, {.start = 0.08,
                                .duration = 0.37,
                                .fromHz = 1319,
                                .amplitude = 0.4f,
                                .wave = Wave::Square,
                                .envelope = {0.002, 0.12, 0.05}});
                    LowPass(s, 6000);
                });
}

// A short wooden tick for each step of a counting number.
Signal CountTick()
{
    return Clip(0.05, 0.45f,
                [](Signal& s, double seconds)
                {
                    AddTone(s, {.duration = seconds,
                                .fromHz = 2400,
                                .toHz = 1500,
                                .amplitude = 0.5f,
                                .wave = Wave::Triangle,
                                .envelope = {0.0005, 0.008, 0.01}});
                });
}

// A bright two-note chime with a shimmer, for a medal or star landing.
Signal Medal()
{
    return Clip(0.9, 0.65f,
                [](Signal& s, double)
                {
                    AddTone(s, {.duration = 0.5,
                                .fromHz = NoteHz(88),
                                .amplitude = 0.35f,
                                .envelope = {0.002, 0.18, 0.05}});
                    // Seven semitones above the first note, a fifth, and entering while that one
                    // still rings. It ends at 0.89, just inside the clip.
                    AddTone(s, {.start = 0.09,
                                .duration = 0.8,
                                .fromHz = NoteHz(95),
                                .amplitude = 0.35f,
                                .envelope = {0.002, 0.3, 0.1},
                                .vibratoHz = 7,
                                .vibratoDepth = 0.003});
                    Rng rng(47);
                    // Starts together with the second note, so the shimmer marks the higher one.
                    AddNoise(s,
                             {.start = 0.09,
                              .duration = 0.4,
                              .amplitude = 0.08f,
                              .envelope = {0.002, 0.1, 0.05},
                              .highPassHz = 6000},
                             rng);
                });
}

Signal Victory()
{
    return Clip(
        2.2, 0.75f,
        [](Signal& s, double)
        {
            // The run's last note ends at 0.26 + 0.14 = 0.4, just where the chord comes in. The
            // chord repeats the run's three notes and adds the octave.
            const int run[] = {72, 76, 79}, chord[] = {72, 76, 79, 84};
            AddNotes(
                s, run, 0.13,
                {.duration = 0.14, .amplitude = 0.35f, .wave = Wave::Square, .envelope = {0.005, 0, 0.03}});
            // A step of 0 starts all four notes at once. They last to 0.4 + 1.8 = 2.2, the end of
            // the clip.
            AddNotes(s, chord, 0,
                     {.start = 0.4,
                      .duration = 1.8,
                      .amplitude = 0.22f,
                      .wave = Wave::Saw,
                      .envelope = {0.01, 0.7, 0.3},
                      .vibratoHz = 5,
                      .vibratoDepth = 0.004});
            LowPass(s, 5000);
        });
}

Signal Failure()
{
    return Clip(
        2.2, 0.7f,
        [](Signal& s, double)
        {
            // Three notes falling by semitones, 0.45 seconds apart and 0.42 long, which leaves a
            // short gap after each.
            const int fall[] = {67, 66, 65};
            AddNotes(s, fall, 0.45,
                     {.duration = 0.42, .amplitude = 0.4f, .wave = Wave::Saw, .envelope = {0.02, 0, 0.06}});
            // The fourth step of the same fall, at 3 * 0.45 = 1.35. It is a separate tone because
            // it alone slides down a further semitone, wavers and is held to the end at 2.2.
            AddTone(s, {.start = 1.35,
                        .duration = 0.85,
                        .fromHz = NoteHz(64),
                        .toHz = NoteHz(63),
                        .amplitude = 0.4f,
                        .wave = Wave::Saw,
                        .envelope = {0.02, 0, 0.3},
                        .vibratoHz = 6,
                        .vibratoDepth = 0.012});
            LowPass(s, 2200);
        });
}

Signal RoundStart()
{
    return Clip(1.5, 0.7f,
                [](Signal& s, double)
                {
                    // Three equal beeps at 0, 0.35 and 0.7 seconds.
                    for (int i = 0; i < 3; ++i)
                        AddTone(s, {.start = 0.35 * i,
                                    .duration = 0.12,
                                    .fromHz = 660,
                                    .amplitude = 0.4f,
                                    .wave = Wave::Square,
                                    .envelope = {0.003, 0, 0.02}});
                    // Falls on the next step of the same count, 3 * 0.35 = 1.05, an octave higher
                    // and held longer.
                    AddTone(s, {.start = 1.05,
                                .duration = 0.45,
                                .fromHz = 1320,
                                .amplitude = 0.45f,
                                .wave = Wave::Square,
                                .envelope = {0.003, 0.25, 0.08}});
                    LowPass(s, 6000);
                });
}

// Two mono parts placed left and right; every note is enveloped to silence inside
// the loop, so the loop starts and ends at zero and repeats without a click.
struct Stereo
{
    // Both sides are created with the same length, which Interleaved relies on when it indexes
    // them together.
    Signal left, right;
    explicit Stereo(double seconds) : left(Silence(seconds)), right(Silence(seconds)) {}
    void Add(const Signal& part, float pan) // -1 left .. 1 right
    {
        // Equal-power panning: the squares of the two gains add up to 1, so a part keeps its
        // loudness wherever it is placed. The centre gives 0.71 on both sides, and 0.3 gives 0.59
        // left and 0.81 right. A pan outside -1..1 would take the root of a negative number.
        Mix(left, part, float(std::sqrt(0.5 * (1.0 - pan))));
        Mix(right, part, float(std::sqrt(0.5 * (1.0 + pan))));
    }
    std::vector<float> Interleaved(float peak)
    {
        // One peak is taken over both sides and one gain applied to both; scaling them separately
        // would undo the panning.
        float max = 0;
        for (size_t i = 0; i < left.size(); ++i)
            max = std::max({max, std::fabs(left[i]), std::fabs(right[i])});
        // A silent mix has a peak of 0 and keeps a gain of 1 instead of dividing by it.
        const float gain = max > 0 ? peak / max : 1.0f;
        std::vector<float> out(left.size() * 2);
        for (size_t i = 0; i < left.size(); ++i)
        {
            // Left and right alternate, so the result holds two floats per moment in time.
            out[2 * i] = left[i] * gain;
            out[2 * i + 1] = right[i] * gain;
        }
        return out;
    }
};

// Has to match the four bars of four beats that both tunes write: 16 * 0.5 = 8. Changing the
// length or the beat alone would leave a silent tail or push notes past the end.
constexpr double MUSIC_SECONDS = 8.0;
constexpr double BEAT = 0.5; // 120 beats per minute, 16 beats per loop

std::vector<float> MusicMenu()
{
    Stereo mix(MUSIC_SECONDS);
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}; // C Am F G
    // One signal per instrument, because panning works on whole parts.
    Signal pad = Silence(MUSIC_SECONDS), bass = Silence(MUSIC_SECONDS), lead = Silence(MUSIC_SECONDS),
           hats = Silence(MUSIC_SECONDS);
    for (int bar = 0; bar < 4; ++bar)
    {
        // Start of the bar in seconds: 0, 2, 4 and 6.
        const double at = bar * 4 * BEAT;
        // The three chord notes start together and last the full bar. The last pad therefore ends
        // at 8 seconds, on the seam, and depends on its envelope to fade out by then.
        AddNotes(pad, chords[bar], 0,
                 {.start = at,
                  .duration = 4 * BEAT,
                  .amplitude = 0.12f,
                  .wave = Wave::Triangle,
                  .envelope = {0.25, 0, 0.35}});
        // Two bass notes per bar, two octaves below the chord's root, the second a fifth higher:
        // 36 and 43 for the first chord. The last one ends at 7.9 seconds.
        for (int half = 0; half < 2; ++half)
            AddTone(bass, {.start = at + half * 2 * BEAT,
                           .duration = 1.8 * BEAT,
                           .fromHz = NoteHz(chords[bar][0] - 24 + (half ? 7 : 0)),
                           .amplitude = 0.3f,
                           .wave = Wave::Triangle,
                           .envelope = {0.01, 0.5, 0.08}});
    }
    // One note per beat, so the array needs 16 entries to fill the loop. The last note starts at
    // 7.5 and ends at 7.95.
    const int melody[16] = {76, 79, 81, 79, 76, 72, 74, 76, 77, 76, 74, 72, 74, 71, 72, 74};
    AddNotes(lead, melody, BEAT,
             {.duration = 0.9 * BEAT,
              .amplitude = 0.18f,
              .envelope = {0.01, 0.25, 0.06},
              .vibratoHz = 5,
              .vibratoDepth = 0.003});
    Rng rng(41);
    // Placed half a beat after each beat, from 0.25 to 7.75 seconds.
    for (int i = 0; i < 16; ++i)
        AddNoise(hats,
                 {.start = i * BEAT + BEAT / 2,
                  .duration = 0.05,
                  .amplitude = 0.08f,
                  .envelope = {0.001, 0.015, 0.01},
                  .highPassHz = 6000},
                 rng);
    // Pad and lead are set on opposite sides to keep them apart, with the bass in the middle.
    mix.Add(pad, 0.3f);
    mix.Add(bass, 0.0f);
    mix.Add(lead, -0.3f);
    mix.Add(hats, 0.5f);
    return mix.Interleaved(0.7f);
}

std::vector<float> MusicLevel()
{
    Stereo mix(MUSIC_SECONDS);
    const int roots[4] = {57, 53, 60, 55}; // Am F C G
    Signal bass = Silence(MUSIC_SECONDS), drums = Silence(MUSIC_SECONDS), lead = Silence(MUSIC_SECONDS),
           hats = Silence(MUSIC_SECONDS);
    // Drums and hats draw from this one generator in turn, so adding or removing a hit changes the
    // noise of the hits after it.
    Rng rng(51);
    for (int bar = 0; bar < 4; ++bar)
    {
        const double at = bar * 4 * BEAT;
        // Eight short notes per bar, two octaves below the root; the fourth and the eighth jump up
        // an octave.
        for (int eighth = 0; eighth < 8; ++eighth)
            AddTone(bass, {.start = at + eighth * BEAT / 2,
                           .duration = 0.45 * BEAT,
                           .fromHz = NoteHz(roots[bar] - 24 + (eighth % 4 == 3 ? 12 : 0)),
                           .amplitude = 0.3f,
                           .wave = Wave::Saw,
                           .envelope = {0.005, 0.15, 0.03}});
    }
    for (int beat = 0; beat < 16; ++beat)
    {
        const double at = beat * BEAT;
        // A kick on every beat: a tone dropping quickly from 150 to 45 Hz.
        AddTone(drums, {.start = at,
                        .duration = 0.3,
                        .fromHz = 150,
                        .toHz = 45,
                        .amplitude = 0.7f,
                        .envelope = {0.002, 0.09, 0.05}});
        // Beats count from 0, so the odd ones are the second and fourth of each bar, where the
        // snare falls. Using both cut-offs keeps a band of the noise, above the kick.
        if (beat % 2 == 1)
            AddNoise(drums,
                     {.start = at,
                      .duration = 0.2,
                      .amplitude = 0.4f,
                      .envelope = {0.001, 0.06, 0.04},
                      .lowPassHz = 5000,
                      .highPassHz = 300},
                     rng);
        // Two hats per beat, the one between the beats almost twice as loud as the one that falls
        // together with the kick.
        for (int half = 0; half < 2; ++half)
            AddNoise(hats,
                     {.start = at + half * BEAT / 2,
                      .duration = 0.04,
                      .amplitude = half ? 0.09f : 0.05f,
                      .envelope = {0.001, 0.01, 0.01},
                      .highPassHz = 7000},
                     rng);
    }
    const int riff[8] = {69, 72, 76, 74, 72, 71, 67, 69};
    // Plays the eight-note riff twice. The first pass adds 12 and takes 12 away, so it sounds as
    // written; the second sounds an octave lower. Every fourth note is held for nearly the whole
    // beat.
    for (int i = 0; i < 16; ++i)
        AddTone(lead, {.start = i * BEAT,
                       .duration = (i % 4 == 3 ? 0.95 : 0.45) * BEAT,
                       .fromHz = NoteHz(riff[i % 8] + (i >= 8 ? 0 : 12) - 12),
                       .amplitude = 0.14f,
                       .wave = Wave::Square,
                       .envelope = {0.005, 0.3, 0.04}});
    LowPass(bass, 900); // a one-pole tail after the last note is below a thousandth of full scale
    mix.Add(bass, 0.0f);
    mix.Add(drums, 0.0f);
    mix.Add(lead, -0.35f);
    mix.Add(hats, 0.45f);
    return mix.Interleaved(0.7f);
}

// The length given here is not taken from the function, so it has to be kept equal to the one used
// inside it.
SoundSpec Mono(std::string name, double seconds, bool loops, Signal (*make)())
{
    return {std::move(name), seconds, loops, 1, make};
}

SoundSpec BlastSpec(std::string name, const Blast& blast)
{
    // Takes the length from the blast itself, so the two can't differ. The lambda keeps its own
    // copy, as the argument is a temporary that is gone by the time the sound is made.
    return {std::move(name), blast.seconds, false, 1, [blast] { return Explosion(blast); }};
}
} // namespace

const std::vector<SoundSpec>& Catalogue()
{
    // Built on the first call. An entry stores only how to make its sound, so listing the
    // catalogue synthesises nothing. The numbers in a blast entry follow the order of the fields
    // of Blast, so a field added in the middle would shift them.
    static const std::vector<SoundSpec> catalogue = {
        Mono("EngineIdle", 1.0, true, EngineIdle),
        Mono("EngineDriving", 1.0, true, EngineDriving),
        Mono("EngineStartDriving", 0.8, false, EngineStartDriving),
        Mono("NitroDriving", 1.0, true, NitroDriving),
        Mono("Shot", 0.45, false, Shot),
        Mono("Charge", 1.2, false, Charge),
        BlastSpec("ExplosionDefault1", {1.4, 101, 3000, 70, 30, 0.004, 0.35}),
        BlastSpec("ExplosionDefault2", {1.7, 102, 2600, 60, 40, 0.004, 0.45}),
        BlastSpec("ExplosionDefault3", {2.0, 103, 2200, 50, 50, 0.005, 0.55}),
        BlastSpec("ExplosionDesert1", {1.2, 201, 5000, 80, 80, 0.002, 0.28}),
        BlastSpec("ExplosionDesert2", {1.5, 202, 4500, 70, 100, 0.002, 0.35}),
        BlastSpec("ExplosionDesert3", {1.8, 203, 4000, 60, 120, 0.003, 0.42}),
        BlastSpec("ExplosionSnow1", {1.6, 301, 1200, 60, 8, 0.03, 0.45}),
        BlastSpec("ExplosionSnow2", {1.9, 302, 1000, 50, 10, 0.04, 0.55}),
        BlastSpec("ExplosionSnow3", {2.2, 303, 900, 45, 12, 0.05, 0.65}),
        Mono("Horn", 0.45, false, Horn),
        Mono("Pickup", 0.45, false, Pickup),
        Mono("ShellBounce", 0.35, false, ShellBounce),
        Mono("UIClick", 0.06, false, UIClick),
        Mono("Coin", 0.45, false, Coin),
        Mono("CountTick", 0.05, false, CountTick),
        Mono("Medal", 0.9, false, Medal),
        Mono("Victory", 2.2, false, Victory),
        Mono("Failure", 2.2, false, Failure),
        Mono("RoundStart", 1.5, false, RoundStart),
        {"MusicMenu", MUSIC_SECONDS, true, 2, MusicMenu},
        {"MusicLevel", MUSIC_SECONDS, true, 2, MusicLevel},
    };
    return catalogue;
}
} // namespace SoundGen
