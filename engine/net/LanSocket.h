#pragma once
// A non-blocking UDP socket for local-network discovery, joined to (or sending to) one
// multicast group on every IPv4 interface that can carry it, loopback included.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Engine::Net::Lan
{
struct LanConfig
{
    std::string group = "239.255.77.77";
    uint16_t port = 47777;
};

struct Datagram
{
    uint32_t address = 0; // IPv4, host order
    uint16_t port = 0;
    // The size the datagram had on the wire, even when more than was kept.
    size_t size = 0;
    std::vector<uint8_t> bytes;
};

class LanSocket
{
public:
    LanSocket() = default;
    ~LanSocket();
    LanSocket(const LanSocket&) = delete;
    LanSocket& operator=(const LanSocket&) = delete;

    // Listening on the group's port beside other hosts of this machine. Throws std::runtime_error.
    void OpenListener(const LanConfig& config);
    // On a free port, for queries to the group. Throws std::runtime_error.
    void OpenSender(const LanConfig& config);
    void Close();
    bool open() const { return m_Fd >= 0; }

    // The next waiting datagram, keeping at most keep bytes of it.
    std::optional<Datagram> Receive(size_t keep);
    void SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes);
    // Once through each interface.
    void SendToGroup(std::span<const uint8_t> bytes);

    static std::string AddressText(uint32_t address);

private:
    void Create();
    // Checks the group and opens the socket.
    void Begin(const LanConfig& config);

    int m_Fd = -1;
    uint32_t m_Group = 0;
    uint16_t m_Port = 0;
    std::vector<uint32_t> m_Interfaces;
};
} // namespace Engine::Net::Lan
