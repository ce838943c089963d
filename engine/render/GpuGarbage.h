#pragma once
// GL objects owned by CPU-side meshes and textures are freed by the backend on its
// own schedule: destructors queue the names here, the backend deletes them with its
// context current. Names made under an older context (generation) are just dropped.
#include <cstdint>
#include <vector>

namespace Engine::Render
{
struct GpuGarbage
{
    std::vector<uint32_t> vertexArrays, buffers, textures, framebuffers, renderbuffers;
};

// 0 while no GL context exists.
uint32_t GpuGeneration();
void SetGpuGeneration(uint32_t generation);
GpuGarbage& PendingGpuGarbage();
} // namespace Engine::Render
