// The HUD's and the result screens' icons: white shapes with grey shading, so a widget's
// colour tints them (the health icon turns to the shield's colour, the shell to its weapon's).
#include "Images.h"
#include "Shapes.h"

#include <algorithm>
#include <cmath>

namespace ImageGen
{
namespace
{
using namespace Shapes;

// White shape with a thin dark rim, readable over sand and snow alike.
Rgba Rimmed(float d, float shade = 1)
{
    // Fill(d - 0.06f) covers the shape grown by 0.06, so taking the body away leaves only a ring
    // around it. At d = 0.03 the body is 0 and the rim 1, which gives an opaque grey of 0.12.
    float body = Fill(d), rim = Fill(d - 0.06f) - body;
    float v = shade * body + 0.12f * rim;
    float a = body + rim;
    // The value so far is weighted by coverage, so it is divided by the alpha to get the plain
    // grey back. Far outside the shape both are 0, and the test avoids 0 / 0.
    return Grey(a > 0 ? v / a : 0, a);
}

// The icon shapes combine distances: min joins two shapes, max keeps their overlap, and max with a
// negated distance cuts one out of the other.
float Heart(float x, float y)
{
    // Raising y moves the drawing down by 0.1. The point, at -0.55 / 0.7 = -0.79 in shifted
    // coordinates, therefore lands at about -0.89 in the image.
    y += 0.1f;
    float lobes = std::min(Circle(x - 0.36f, y - 0.28f, 0.42f), Circle(x + 0.36f, y - 0.28f, 0.42f));
    // The point: a triangle below the lobes.
    float tri = std::max(-y * 0.7f + std::abs(x) * 0.78f - 0.55f, y - 0.3f);
    return std::min(lobes, tri);
}

float Shield(float x, float y)
{
    float top = Box(x, y - 0.35f, 0.7f, 0.45f);
    // Scaling x by 0.9 widens the circle to 0.75 / 0.9 = 0.83 on each side, past the 0.7 of the
    // upper plate.
    float bottom = Circle(x * 0.9f, y + 0.05f, 0.75f);
    float body = std::max(std::min(top, bottom), y - 0.8f);
    return std::max(body, -(y + 0.85f) - std::abs(x) * 0.2f);
}

float Shell(float x, float y)
{
    // Upright round: body, pointed nose, rim at the base.
    float body = Box(x, y + 0.2f, 0.32f, 0.55f);
    float nose = std::max(Circle(x, y - 0.25f, 0.32f), -(y - 0.25f));
    // The taper has a half width of (0.85 - y) / 2: 0.3 at y = 0.25, close to the body's 0.32, and
    // 0 at the tip, y = 0.85.
    nose = std::min(nose, std::max(std::abs(x) - (0.85f - y) * 0.5f, -(y - 0.25f)));
    float rim = Box(x, y + 0.8f, 0.4f, 0.08f);
    return std::min(std::min(body, std::max(nose, y - 0.9f)), rim);
}

float Bolt(float x, float y)
{
    // A lightning bolt of two slanted bars joined in the middle.
    float upper = std::max(Segment(x, y, 0.25f, 0.9f, -0.25f, 0.0f) - 0.17f, -(y + 0.05f) - 0.05f);
    // The same bar as the upper one, 0.9 lower. The upper is cut off below y = -0.1 and this one
    // above y = 0.1, so they overlap just where the crossbar lies.
    float lower = std::max(Segment(x, y, 0.25f, 0.0f, -0.25f, -0.9f) - 0.17f, y - 0.05f - 0.05f);
    // The half width of 0.42 is the bars' offset of 0.25 plus their thickness of 0.17, so the
    // crossbar reaches their outer edges.
    float bar = Box(x, y, 0.42f, 0.1f);
    return std::min(std::min(upper, lower), bar);
}

float Skull(float x, float y)
{
    float cranium = Circle(x, y - 0.15f, 0.62f);
    float jaw = Box(x, y + 0.5f, 0.32f, 0.22f) - 0.05f;
    float head = std::min(cranium, jaw);
    float eyes = std::min(Circle(x - 0.24f, y - 0.1f, 0.17f), Circle(x + 0.24f, y - 0.1f, 0.17f));
    float nose = std::max(std::abs(x) - (y + 0.15f) * 0.4f - 0.02f, -(y + 0.32f));
    nose = std::max(nose, y + 0.12f);
    // The slots to cut out repeat every 0.2 and spare a strip of 0.06 between them; those strips
    // are what is seen as teeth. Adding 1.05 keeps the argument of fmod positive over the whole
    // square, as a negative one would break the pattern.
    float teeth =
        std::max(Box(x, y + 0.58f, 0.3f, 0.12f), -std::abs(std::fmod(x + 1.05f, 0.2f) - 0.1f) + 0.03f);
    return std::max(std::max(std::max(head, -eyes), -nose), -teeth);
}

float Trophy(float x, float y)
{
    float cup = std::max(Circle(x, y - 0.3f, 0.55f), y - 0.75f);
    cup = std::min(cup, Box(x, y - 0.6f, 0.55f, 0.15f));
    // Taking |x| draws both handles at once. The second term keeps only what lies beyond 0.55, so
    // the rings don't show inside the cup.
    float handles =
        std::max(std::abs(Circle(std::abs(x) - 0.55f, y - 0.35f, 0.22f)) - 0.07f, 0.55f - std::abs(x));
    float stem = Box(x, y + 0.4f, 0.09f, 0.25f);
    float base = Box(x, y + 0.75f, 0.42f, 0.1f);
    return std::min(std::min(cup, handles), std::min(stem, base));
}

float Gift(float x, float y)
{
    float box = Box(x, y + 0.2f, 0.7f, 0.55f) - 0.03f;
    float lid = Box(x, y - 0.42f, 0.8f, 0.14f) - 0.02f;
    float bow = std::min(Circle(x - 0.22f, y - 0.7f, 0.18f), Circle(x + 0.22f, y - 0.7f, 0.18f));
    return std::min(std::min(box, lid), bow);
}

// Each name becomes the PNG's file name and is what --only matches, so it has to be unique in the
// whole catalogue, not just here.
const ImageSpec kIcons[] = {
    {"IconHeart", 64, [](float x, float y) { return Rimmed(Heart(x, y)); }, "health icon of the HUD"},
    {"IconShield", 64,
     [](float x, float y)
     {
         float d = Shield(x, y);
         // A darker band down the middle gives the plate some relief.
         float shade = std::abs(x) < 0.08f ? 0.8f : 1.0f;
         return Rimmed(d, shade);
     },
     "shield pick-up and overlay"},
    {"IconShell", 64,
     [](float x, float y)
     {
         // A highlight left of the centre: full white at x = -0.12, falling to 0.75 at a distance
         // of 0.4 on either side.
         float shade = 0.75f + 0.25f * Clamp01(1 - std::abs(x + 0.12f) * 2.5f);
         return Rimmed(Shell(x, y), shade);
     },
     "special ammunition"},
    {"IconNitro", 64, [](float x, float y) { return Rimmed(Bolt(x * 1.15f, y * 1.15f)); }, "nitro gauge"},
    {"IconPause", 64,
     [](float x, float y)
     {
         // Subtracting 0.03 from a box distance grows the box by that much and rounds its corners,
         // here to half sizes of 0.15 and 0.48.
         float bars = std::min(Box(x - 0.25f, y, 0.12f, 0.45f), Box(x + 0.25f, y, 0.12f, 0.45f)) - 0.03f;
         return Rimmed(bars);
     },
     "pause button"},
    {"IconPlay", 64,
     [](float x, float y)
     {
         float tri = std::max(std::max(-x - 0.4f, std::abs(y) * 1.2f + x * 0.7f - 0.45f), 0.0f - 1.0f);
         return Rimmed(tri);
     },
     "return to the game"},
    {"IconExit", 64,
     [](float x, float y)
     {
         // A door frame open on the right with an arrow leaving through it.
         float frame = std::max(std::abs(Box(x + 0.2f, y, 0.5f, 0.7f)) - 0.08f,
                                -(x - 0.1f) * 10 + (std::abs(y) < 0.35f ? 10.0f : -10.0f));
         float shaft = Box(x - 0.15f, y, 0.45f, 0.08f);
         // The head is 0.44 high on each side at x = 0.45 and closes at x = 0.85; the shaft runs
         // on to 0.6, so the two join without a gap.
         float head = std::max(std::abs(y) + (x - 0.85f) * 1.1f, 0.45f - x);
         return Rimmed(std::min(frame, std::min(shaft, head)));
     },
     "leave the match"},
    {"IconSettings", 64,
     [](float x, float y)
     {
         float r = std::hypot(x, y), angle = std::atan2(y, x);
         // The cosine peaks eight times per turn, which gives eight teeth between radius 0.68 and
         // 0.86. Smooth slopes their flanks instead of stepping.
         float teeth = 0.68f + 0.18f * Smooth(-0.2f, 0.2f, std::cos(angle * 8));
         return Rimmed(std::max(r - teeth, 0.3f - r));
     },
     "settings cog"},
    {"PadRing", 128,
     [](float x, float y)
     {
         float r = std::hypot(x, y);
         float ring = Fill(std::abs(r - 0.88f) - 0.06f, 0.015f);
         float inner = 0.22f * (1 - Smooth(0.0f, 0.86f, r)) + 0.1f * Fill(r - 0.86f, 0.015f);
         // Four arrow ticks hint at the directions.
         float ticks = 0;
         for (float a : {0.0f, kPi / 2, kPi, 3 * kPi / 2})
         {
             // Turns the point into the tick's own axes, u outwards along its direction and v
             // across it, so one triangle formula serves all four.
             float u = x * std::cos(a) + y * std::sin(a), v = -x * std::sin(a) + y * std::cos(a);
             ticks = std::max(ticks, Fill(std::max(std::abs(v) - (0.74f - u) * 0.9f, 0.6f - u), 0.015f));
         }
         // The strongest layer wins; adding them would brighten the places where they overlap.
         return White(std::max(std::max(ring, inner), ticks * 0.8f));
     },
     "virtual pad ring"},
    {"PadKnob", 128,
     [](float x, float y)
     {
         float r = std::hypot(x, y);
         float body = Fill(r - 0.9f, 0.02f);
         // Lit from the top left, a soft rim below.
         float light = 0.78f + 0.22f * Clamp01(1 - std::hypot(x + 0.3f, y - 0.3f));
         float rim = Fill(std::abs(r - 0.82f) - 0.06f, 0.02f);
         return Grey(light - 0.25f * rim, body);
     },
     "virtual pad knob"},
    {"IconStar", 64,
     [](float x, float y)
     {
         float d = Star(x, y + 0.05f, 5, 0.42f, 0.95f);
         // Full white from the middle up, so a tint shows its own colour at the centre.
         return Rimmed(d, 0.88f + 0.12f * Clamp01(y + 1.0f));
     },
     "result medal star"},
    {"IconSkull", 64, [](float x, float y) { return Rimmed(Skull(x, y)); }, "kill feed"},
    {"IconTrophy", 64, [](float x, float y) { return Rimmed(Trophy(x, y)); }, "match winner"},
    {"IconGift", 128,
     [](float x, float y)
     {
         // The ribbon is only a shade of 0.7 on the gift's own surface, a vertical band and a
         // horizontal one around y = -0.42, so it can't change the outline.
         float ribbon = std::abs(x) < 0.1f || std::abs(y + 0.42f) < 0.07f ? 0.7f : 1.0f;
         return Rimmed(Gift(x, y), ribbon);
     },
     "shooting-range prize"},
    {"IconCross", 64,
     [](float x, float y)
     {
         float d =
             std::min(Segment(x, y, -0.6f, -0.6f, 0.6f, 0.6f), Segment(x, y, -0.6f, 0.6f, 0.6f, -0.6f)) -
             0.16f;
         return Rimmed(d);
     },
     "objective failed"},
};
} // namespace

std::vector<ImageSpec> IconImages()
{
    // Every call builds a new vector, so the caller may move the entries out of it.
    return {std::begin(kIcons), std::end(kIcons)};
}
} // namespace ImageGen
