#pragma once
// A port nothing is bound to at the moment of asking (bound, read, released).
#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Engine::Testing
{
// type: SOCK_STREAM or SOCK_DGRAM; address in host order.
inline uint16_t FreePort(int type, uint32_t address = INADDR_LOOPBACK)
{
    int s = socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}
} // namespace Engine::Testing
