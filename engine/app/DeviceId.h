#pragma once
#include <string>

namespace Engine::App
{
// A stable identifier of this device: a random UUID-form id ("8-4-4-4-12" lower-case hex,
// ASCII) made on first use and kept in "device_id" in the data directory, so it is the
// same at every start. Anything enciphered with a key derived from it depends on that file.
std::string DeviceId();
} // namespace Engine::App
