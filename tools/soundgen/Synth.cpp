/*
 * Renders tones and filtered noise into mono buffers and supplies the filters, gain and mixing to
 * finish them. AddTone and AddNoise add to what the buffer already holds and drop whatever runs
 * past its end, so it must be sized first, for example with Silence. The Rng passed in is the only
 * state that lives between calls, so the order of noise calls decides which values each burst
 * gets.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>

namespace SoundGen
{
namespace
{
constexpr double TWO_PI = 6.283185307179586;

// Fraction of the gap to the input that a filter closes per sample. At 1000 Hz it is 1 -
// exp(-0.1425), about 0.133.
float OnePoleCoefficient(float hz)
{
    return 1.0f - std::exp(static_cast<float>(-TWO_PI * hz / RATE));
}
} // namespace

int Frames(double seconds)
{
    // Rounding keeps a product that lands just under a whole number from losing a frame.
    return static_cast<int>(std::lround(seconds * RATE));
}
Signal Silence(double seconds)
{
    return Signal(static_cast<size_t>(Frames(seconds)), 0.0f);
}
double NoteHz(int midiNote)
{
    return 440.0 * std::pow(2.0, (midiNote - 69) / 12.0);
}

float Rng::Unit()
{
    // xorshift64*
    m_State ^= m_State >> 12;
    m_State ^= m_State << 25;
    m_State ^= m_State >> 27;
    uint64_t v = m_State * 0x2545F4914F6CDD1Dull;
    // The top 24 bits fit a float exactly, so the largest result is just under 1 and 1 itself is
    // never returned.
    return static_cast<float>((v >> 40) / 16777216.0);
}

float Rng::Bipolar()
{
    return Unit() * 2.0f - 1.0f;
}

float Oscillator(Wave wave, double phase, double hz)
{
    if (wave == Wave::Sine)
        return static_cast<float>(std::sin(TWO_PI * phase));
    // At 2000 Hz this gives 8 harmonics, at 440 Hz the cap of 24. Above 16000 Hz the quotient is 0
    // and the clamp keeps the fundamental.
    const int harmonics = std::clamp(static_cast<int>(16000.0 / std::max(hz, 1.0)), 1, 24);
    double sum = 0;
    for (int k = 1; k <= harmonics; ++k)
    {
        double s = std::sin(TWO_PI * phase * k);
        switch (wave)
        {
        case Wave::Square:
            if (k % 2 == 1)
                sum += s / k;
            break;
        case Wave::Saw:
            sum += s / k;
            break;
        case Wave::Triangle:
            // Odd harmonics alternate in sign: k = 1 adds, 3 subtracts, 5 adds.
            if (k % 2 == 1)
                sum += ((k / 2) % 2 == 0 ? 1.0 : -1.0) * s / (static_cast<double>(k) * k);
            break;
        case Wave::Sine:
            break;
        }
    }
    switch (wave)
    {
    case Wave::Square:
        return static_cast<float>(sum * 4.0 / 3.14159265358979 * 0.8);
    case Wave::Saw:
        return static_cast<float>(sum * 2.0 / 3.14159265358979 * 0.8);
    case Wave::Triangle:
        return static_cast<float>(sum * 8.0 / (3.14159265358979 * 3.14159265358979));
    case Wave::Sine:
        break;
    }
    return 0.0f;
}

// Attack, decay and release multiply, so short notes may never reach full level: with the defaults
// and a duration of 0.01 s, the peak is 0.5 at 0.005 s.
float EnvelopeAt(const Envelope& env, double t, double duration)
{
    if (t < 0 || t > duration)
        return 0.0f;
    double level = env.attack > 0 ? std::min(1.0, t / env.attack) : 1.0;
    if (env.decayTau > 0)
        level *= std::exp(-t / env.decayTau);
    const double remaining = duration - t;
    if (env.release > 0 && remaining < env.release)
        level *= remaining / env.release;
    return static_cast<float>(level);
}

void AddTone(Signal& dst, const Tone& tone)
{
    const int first = Frames(tone.start);
    const int count = Frames(tone.duration);
    const double toHz = tone.toHz > 0 ? tone.toHz : tone.fromHz;
    double phase = 0;
    for (int i = 0; i < count; ++i)
    {
        const size_t index = static_cast<size_t>(first + i);
        if (index >= dst.size())
            break;
        const double t = static_cast<double>(i) / RATE;
        // The glide is even in pitch: from 440 to 880 Hz, the halfway point is about 622 Hz.
        double hz = tone.fromHz * std::pow(toHz / tone.fromHz, t / tone.duration);
        if (tone.vibratoHz > 0)
            hz *= 1.0 + tone.vibratoDepth * std::sin(TWO_PI * tone.vibratoHz * t);
        dst[index] +=
            tone.amplitude * EnvelopeAt(tone.envelope, t, tone.duration) * Oscillator(tone.wave, phase, hz);
        // Summing the phase step by step keeps the wave continuous while hz changes; computing it
        // as hz * t would bend the pitch.
        phase += hz / RATE;
    }
}

void AddNoise(Signal& dst, const Noise& noise, Rng& rng)
{
    Signal burst(static_cast<size_t>(Frames(noise.duration)));
    // Draws cover the full duration, even samples that Mix later drops, so the generator advances
    // equally whatever the size of dst.
    for (float& s : burst)
        s = rng.Bipolar();
    // Filtering the separate burst leaves the layers already in dst untouched.
    if (noise.lowPassHz > 0)
        LowPass(burst, noise.lowPassHz);
    if (noise.highPassHz > 0)
        HighPass(burst, noise.highPassHz);
    // The envelope goes last so the filters' ringing cannot outlast it.
    for (size_t i = 0; i < burst.size(); ++i)
        burst[i] *=
            noise.amplitude * EnvelopeAt(noise.envelope, static_cast<double>(i) / RATE, noise.duration);
    Mix(dst, burst, 1.0f, Frames(noise.start));
}

void LowPass(Signal& s, float hz)
{
    const float a = OnePoleCoefficient(hz);
    float y = 0;
    for (float& x : s)
        x = y += a * (x - y);
}

void HighPass(Signal& s, float hz)
{
    const float a = OnePoleCoefficient(hz);
    float low = 0;
    for (float& x : s)
    {
        low += a * (x - low);
        x -= low;
    }
}

void LowPassCircular(Signal& s, float hz)
{
    const float a = OnePoleCoefficient(hz);
    float y = 0;
    // The loop copies each x, so this lap changes only y. The leftover start-up error shrinks by
    // exp(-2 pi * hz * seconds), about 0.0000035 for 20 Hz over 0.1 s.
    for (float x : s) // settle the state on one lap, then filter for real
        y += a * (x - y);
    for (float& x : s)
        x = y += a * (x - y);
}

void HighPassCircular(Signal& s, float hz)
{
    const float a = OnePoleCoefficient(hz);
    float low = 0;
    for (float x : s)
        low += a * (x - low);
    for (float& x : s)
    {
        low += a * (x - low);
        x -= low;
    }
}

void Normalise(Signal& s, float peak)
{
    float max = 0;
    for (float x : s)
        max = std::max(max, std::fabs(x));
    // A silent or empty signal stays as it is, which avoids dividing by zero.
    if (max > 0)
        Scale(s, peak / max);
}

void Scale(Signal& s, float gain)
{
    for (float& x : s)
        x *= gain;
}

void Mix(Signal& dst, const Signal& src, float gain, int offsetFrames)
{
    for (size_t i = 0; i < src.size(); ++i)
    {
        const size_t index = static_cast<size_t>(offsetFrames) + i;
        if (index >= dst.size())
            break;
        dst[index] += gain * src[i];
    }
}
} // namespace SoundGen
