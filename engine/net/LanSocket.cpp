/*
 * Opens an IPv4 UDP socket in one of two forms: a listener bound to the group's port and joined on
 * the usable interfaces, or a sender on a port the system picks. Both go through Begin, which
 * checks the group, and Create, which replaces an earlier socket and lists the interfaces.
 * Addresses and ports are held in host order and converted where they enter or leave a system
 * structure.
 */
#include "net/LanSocket.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace Engine::Net::Lan
{
namespace
{
// Reads errno, so it must follow the failing call before another system call can overwrite it.
[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error("local-network discovery: " + what + ": " + std::strerror(errno));
}

// Loopback first, so two programs on one machine always hear each other.
std::vector<uint32_t> MulticastInterfaces()
{
    std::vector<uint32_t> found{INADDR_LOOPBACK};
    ifaddrs* list = nullptr;
    // Without the system's list, loopback alone still serves programs on this machine.
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* i = list; i; i = i->ifa_next)
    {
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read. Loopback is skipped because the list already starts with it.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            !(i->ifa_flags & IFF_MULTICAST) || (i->ifa_flags & IFF_LOOPBACK))
            continue;
        uint32_t address = ntohl(reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        if (std::find(found.begin(), found.end(), address) == found.end())
            found.push_back(address);
    }
    freeifaddrs(list);
    return found;
}

sockaddr_in Address(uint32_t address, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}
} // namespace

LanSocket::~LanSocket()
{
    Close();
}

void LanSocket::Close()
{
    if (m_Fd >= 0)
        close(m_Fd);
    // open() tests for this value, and it makes a second Close harmless, as when the destructor
    // follows an explicit Close.
    m_Fd = -1;
}

void LanSocket::Create()
{
    Close();
    m_Fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_Fd < 0)
        Fail("socket");
    m_Interfaces = MulticastInterfaces();
}

void LanSocket::Begin(const LanConfig& config)
{
    in_addr group{};
    // Checked before Create closes anything, so a bad group throws with an earlier socket still in
    // place.
    if (inet_pton(AF_INET, config.group.c_str(), &group) != 1 || !IN_MULTICAST(ntohl(group.s_addr)))
        throw std::runtime_error("local-network discovery: '" + config.group + "' is not a multicast group");
    Create();
    m_Group = ntohl(group.s_addr);
    m_Port = config.port;
}

void LanSocket::OpenListener(const LanConfig& config)
{
    Begin(config);
    int on = 1;
    // Both options must be set before bind, or a second host on this machine could not share the
    // port.
    setsockopt(m_Fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(m_Fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on);
    sockaddr_in any = Address(INADDR_ANY, config.port);
    if (bind(m_Fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        Fail("bind to port " + std::to_string(config.port));
    int joined = 0;
    for (uint32_t interface : m_Interfaces)
    {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(m_Group);
        request.imr_interface.s_addr = htonl(interface);
        // Adds 1 for each join that succeeds; an interface that refuses is tolerated as long as
        // another one joins.
        joined += setsockopt(m_Fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0;
    }
    // With no join at all, the last setsockopt failed, so errno still holds its reason.
    if (joined == 0)
        Fail("joining " + config.group);
}

void LanSocket::OpenSender(const LanConfig& config)
{
    Begin(config);
    // Loop delivers the queries to hosts on this same machine; a TTL of 1 keeps routers from
    // forwarding them beyond the local network.
    unsigned char loop = 1, ttl = 1;
    setsockopt(m_Fd, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop);
    setsockopt(m_Fd, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl);
    // Port 0 lets the system choose. Hosts answer to the source port of the query, so the same
    // socket receives the replies.
    sockaddr_in any = Address(INADDR_ANY, 0);
    if (bind(m_Fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
        Fail("bind");
}

std::optional<Datagram> LanSocket::Receive(size_t keep)
{
    if (m_Fd < 0)
        return std::nullopt;
    Datagram d;
    d.bytes.resize(keep);
    sockaddr_in from{};
    socklen_t length = sizeof from;
    // MSG_TRUNC makes recvfrom return the full wire length: a 600-byte datagram with keep 512
    // gives size 600 and 512 bytes, which lets callers spot the cut.
    ssize_t got = recvfrom(m_Fd, d.bytes.data(), d.bytes.size(), MSG_TRUNC,
                           reinterpret_cast<sockaddr*>(&from), &length);
    // An empty queue and a real error look the same to the caller. A zero-length datagram is
    // neither and comes back with size 0.
    if (got < 0)
        return std::nullopt;
    d.size = static_cast<size_t>(got);
    d.bytes.resize(std::min(d.size, keep));
    d.address = ntohl(from.sin_addr.s_addr);
    d.port = ntohs(from.sin_port);
    return d;
}

void LanSocket::SendTo(uint32_t address, uint16_t port, std::span<const uint8_t> bytes)
{
    if (m_Fd < 0)
        return;
    sockaddr_in to = Address(address, port);
    // A full send buffer loses a datagram, as the network may: the next round asks again.
    sendto(m_Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void LanSocket::SendToGroup(std::span<const uint8_t> bytes)
{
    for (uint32_t interface : m_Interfaces)
    {
        in_addr via{};
        via.s_addr = htonl(interface);
        // Selects the outgoing interface for the send that follows; one that has gone away since
        // opening is skipped. A host reachable through two interfaces can get the query twice.
        if (setsockopt(m_Fd, IPPROTO_IP, IP_MULTICAST_IF, &via, sizeof via) == 0)
            SendTo(m_Group, m_Port, bytes);
    }
}

std::string LanSocket::AddressText(uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}
} // namespace Engine::Net::Lan
