#pragma once
// Small procedural synthesiser: oscillators, envelopes, noise and one-pole filters
// on mono float buffers at one fixed rate.
#include <cstdint>
#include <vector>

namespace SoundGen
{
constexpr int RATE = 44100;
using Signal = std::vector<float>;

int Frames(double seconds);
Signal Silence(double seconds);
double NoteHz(int midiNote);

// Deterministic generator so every build writes the same files.
class Rng
{
public:
    explicit Rng(uint64_t seed) : m_State(seed * 0x9E3779B97F4A7C15ull + 1) {}
    float Bipolar(); // -1..1
    float Unit();    // 0..1

private:
    uint64_t m_State;
};

enum class Wave
{
    Sine,
    Square,
    Saw,
    Triangle,
};

struct Envelope
{
    double attack = 0.005; // seconds to full level
    double decayTau = 0;   // exponential decay time constant; 0 sustains
    double release = 0.01; // linear fade to exactly zero at the end of the note
};

struct Tone
{
    double start = 0;    // seconds into the signal
    double duration = 0; // seconds
    double fromHz = 440;
    double toHz = 0; // glide target (exponential); 0 keeps fromHz
    float amplitude = 0.5f;
    Wave wave = Wave::Sine;
    Envelope envelope;
    double vibratoHz = 0;
    double vibratoDepth = 0; // fraction of the frequency
};

// Band-limited waveform at `phase` cycles, with harmonics kept below the Nyquist limit for `hz`.
float Oscillator(Wave wave, double phase, double hz);
void AddTone(Signal& dst, const Tone& tone);

struct Noise
{
    double start = 0;
    double duration = 0;
    float amplitude = 0.5f;
    Envelope envelope;
    float lowPassHz = 0;  // 0: none
    float highPassHz = 0; // 0: none
};
void AddNoise(Signal& dst, const Noise& noise, Rng& rng);

float EnvelopeAt(const Envelope& env, double t, double duration);
void LowPass(Signal& s, float hz);
void HighPass(Signal& s, float hz);
// Filters as if the signal repeated forever, so a looping signal stays continuous at the seam.
void LowPassCircular(Signal& s, float hz);
void HighPassCircular(Signal& s, float hz);
void Normalise(Signal& s, float peak);
void Scale(Signal& s, float gain);
void Mix(Signal& dst, const Signal& src, float gain = 1.0f, int offsetFrames = 0);
} // namespace SoundGen
