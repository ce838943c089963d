/*
 * Keeps the current GL context generation and one queue of dead object names, shared by the whole
 * program.
 */
#include "render/GpuGarbage.h"

namespace Engine::Render
{
namespace
{
uint32_t s_Generation = 0;
} // namespace

uint32_t GpuGeneration()
{
    return s_Generation;
}
void SetGpuGeneration(uint32_t generation)
{
    s_Generation = generation;
}
GpuGarbage& PendingGpuGarbage()
{
    static GpuGarbage s_Garbage;
    return s_Garbage;
}
} // namespace Engine::Render
