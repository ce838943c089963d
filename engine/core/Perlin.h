#pragma once
// Smooth 2-D gradient noise.
namespace Engine::Mathf
{
// Deterministic noise in 0..1 that varies smoothly with x and y; 0.5 on whole-number coordinates.
// Repeats every 256 units on each axis.
float PerlinNoise(float x, float y);
} // namespace Engine::Mathf
