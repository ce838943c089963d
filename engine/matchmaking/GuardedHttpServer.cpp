#include "matchmaking/GuardedHttpServer.h"

#include "matchmaking/GrowingThreadPool.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>

namespace Engine::Matchmaking
{
namespace
{
using Clock = std::chrono::steady_clock;
// Waits are cut in slices this long so a stopping server is noticed soon.
constexpr int SLICE_MS = 100;
constexpr std::size_t READ_CHUNK = 4096;
constexpr int LISTEN_BACKLOG = 1024;
// Chunk-size lines and their line ends around a body of at most the limit.
constexpr std::size_t CHUNK_FRAMING_ALLOWANCE = 1024;

thread_local RequestCut t_Cut = RequestCut::None;

Clock::time_point After(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

int MillisecondsUntil(Clock::time_point when)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, SLICE_MS));
}

void AddressOf(socket_t sock, bool peer, std::string& ip, int& port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    int got = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&address), &length)
                   : getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    char host[NI_MAXHOST] = "";
    char service[NI_MAXSERV] = "";
    if (got != 0 || getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, service,
                                sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return;
    ip = host;
    port = std::atoi(service);
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// A connection's bytes, read ahead into a buffer: the head is checked before httplib parses it,
// and no read waits past the request's deadline.
class GuardedStream final : public httplib::Stream
{
public:
    GuardedStream(socket_t sock, const ConnectionLimits& limits, const httplib::Server& server)
        : m_Socket(sock), m_Limits(limits), m_Server(server)
    {
    }

    enum class Head
    {
        Ready,
        Closed,
        TimedOut,
        TooLarge,
    };

    // Waits for the first byte of the next request; false when the connection idles out or closes.
    bool WaitForRequest()
    {
        if (m_Position < m_Buffer.size())
            return true;
        // Right after an answer the next request has rarely arrived: wait for it at once.
        return Fill(After(m_Limits.idleSeconds), false);
    }

    // Reads ahead until the whole head is buffered, within the limits.
    Head ReadHead()
    {
        m_Deadline = After(m_Limits.requestDeadlineSeconds);
        t_Cut = RequestCut::None;
        for (;;)
        {
            std::string_view pending(m_Buffer.data() + m_Position, m_Buffer.size() - m_Position);
            std::size_t end = pending.find("\r\n\r\n");
            std::size_t headBytes = end == std::string_view::npos ? pending.size() : end + 4;
            std::size_t lines = static_cast<std::size_t>(
                std::count(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(headBytes), '\n'));
            // The request line and the empty line end are not header lines.
            if (headBytes > m_Limits.maxHeadBytes || lines > m_Limits.maxHeaderLines + 2)
                return Head::TooLarge;
            if (end != std::string_view::npos)
            {
                m_Head = pending.substr(0, end + 4);
                m_BodyStart = m_Position + end + 4;
                return Head::Ready;
            }
            if (!Fill(m_Deadline))
                return Clock::now() >= m_Deadline ? Head::TimedOut : Head::Closed;
        }
    }

    // The value of a header of the buffered head, lower-cased; empty when absent.
    std::string HeaderValue(std::string_view name) const
    {
        std::string_view head = m_Head;
        for (std::size_t line = head.find("\r\n"); line != std::string_view::npos && line + 2 < head.size();
             line = head.find("\r\n", line + 2))
        {
            std::string_view rest = head.substr(line + 2);
            if (rest.size() <= name.size() || rest[name.size()] != ':' ||
                strncasecmp(rest.data(), name.data(), name.size()) != 0)
                continue;
            std::string_view value = rest.substr(name.size() + 1, rest.find("\r\n") - name.size() - 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
                value.remove_suffix(1);
            return Lower(value);
        }
        return {};
    }

    bool is_readable() const override
    {
        if (m_Position < m_Buffer.size())
            return true;
        pollfd pfd{m_Socket, POLLIN, 0};
        return ::poll(&pfd, 1, MillisecondsUntil(m_Deadline)) > 0;
    }

    bool is_writable() const override
    {
        pollfd pfd{m_Socket, POLLOUT, 0};
        return ::poll(&pfd, 1, static_cast<int>(m_Limits.requestDeadlineSeconds * 1000)) > 0;
    }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_Position >= m_Buffer.size() && !Fill(m_Deadline))
        {
            if (Clock::now() >= m_Deadline)
                t_Cut = RequestCut::DeadlinePassed;
            return -1;
        }
        // The head is known to fit; what follows it is the body, chunk framing included.
        std::size_t bodyRead = m_Position > m_BodyStart ? m_Position - m_BodyStart : 0;
        if (m_Position >= m_BodyStart && bodyRead >= m_Limits.maxBodyBytes + CHUNK_FRAMING_ALLOWANCE)
        {
            t_Cut = RequestCut::BodyTooLarge;
            return -1;
        }
        std::size_t count = std::min(size, m_Buffer.size() - m_Position);
        std::copy_n(m_Buffer.data() + m_Position, count, ptr);
        m_Position += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // Send at once when the socket takes it; wait for room only when it does not.
        for (;;)
        {
            ssize_t sent = ::send(m_Socket, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return sent;
            if (errno != EINTR && !is_writable())
                return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        AddressOf(m_Socket, true, ip, port);
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        AddressOf(m_Socket, false, ip, port);
    }
    socket_t socket() const override { return m_Socket; }

    // Drops what the finished request consumed, keeping what a pipelining client sent after it.
    void FinishRequest()
    {
        m_Buffer.erase(0, m_Position);
        m_Position = 0;
        m_BodyStart = 0;
        m_Head.clear();
    }

private:
    // Reads what has arrived, waiting until `until` at most; false on timeout, close or stop.
    // likelyWaiting: the bytes are probably there already, so try before polling.
    bool Fill(Clock::time_point until, bool likelyWaiting = true)
    {
        char chunk[READ_CHUNK];
        if (likelyWaiting)
        {
            ssize_t waiting = ::recv(m_Socket, chunk, sizeof chunk, MSG_DONTWAIT);
            if (waiting > 0)
            {
                m_Buffer.append(chunk, static_cast<std::size_t>(waiting));
                return true;
            }
            if (waiting == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return false;
        }
        for (;;)
        {
            if (!m_Server.is_running())
                return false;
            pollfd pfd{m_Socket, POLLIN, 0};
            int ready = ::poll(&pfd, 1, MillisecondsUntil(until));
            if (ready > 0)
            {
                ssize_t got = ::recv(m_Socket, chunk, sizeof chunk, 0);
                if (got <= 0)
                    return false;
                m_Buffer.append(chunk, static_cast<std::size_t>(got));
                return true;
            }
            if (ready < 0 && errno != EINTR)
                return false;
            if (Clock::now() >= until)
                return false;
        }
    }

    socket_t m_Socket;
    const ConnectionLimits& m_Limits;
    const httplib::Server& m_Server;
    std::string m_Buffer;
    std::size_t m_Position = 0;
    std::size_t m_BodyStart = 0;
    std::string m_Head;
    Clock::time_point m_Deadline = Clock::now();
};

// A Content-Length above the limit; a malformed one is left for httplib to refuse.
bool DeclaresMoreThan(const std::string& length, std::size_t limit)
{
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos)
        return false;
    return length.size() > 12 || std::stoull(length) > limit;
}

void WriteRefusal(socket_t sock, int status, const char* reason, const std::string& message)
{
    std::string body = "{\"error\":\"" + message + "\"}";
    std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL);
}

} // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : m_Limits(limits)
{
    new_task_queue = [max = static_cast<std::size_t>(std::max(1, m_Limits.maxThreads))]
    { return new GrowingThreadPool(max); };
    set_payload_max_length(m_Limits.maxBodyBytes);
}

RequestCut GuardedHttpServer::CurrentCut()
{
    return t_Cut;
}

void GuardedHttpServer::WidenBacklog()
{
    // httplib listens with a backlog of 5: a burst of connections beyond it waits out SYN
    // retries of a second and more. Listening again on the bound socket widens it.
    socket_t sock = svr_sock_.load();
    if (sock != INVALID_SOCKET)
        ::listen(sock, LISTEN_BACKLOG);
}

void GuardedHttpServer::CloseUnservedSocket()
{
    socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET)
        ::close(sock);
}

bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    std::string address;
    int port = 0;
    AddressOf(sock, true, address, port);
    if (Admit(address))
    {
        ServeConnection(sock);
        Leave(address);
    }
    else
    {
        WriteRefusal(sock, 429, "Too Many Requests",
                     "too many open connections from this address (at most " +
                         std::to_string(m_Limits.maxConnectionsPerAddress) + ")");
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

void GuardedHttpServer::ServeConnection(socket_t sock)
{
    GuardedStream stream(sock, m_Limits, *this);
    for (std::size_t served = 0; served < m_Limits.keepAliveRequests && is_running(); ++served)
    {
        if (!stream.WaitForRequest())
            return;
        switch (stream.ReadHead())
        {
        case GuardedStream::Head::Closed:
            return;
        case GuardedStream::Head::TimedOut:
            return WriteRefusal(sock, 408, "Request Timeout", "the request did not arrive in time");
        case GuardedStream::Head::TooLarge:
            return WriteRefusal(sock, 431, "Request Header Fields Too Large",
                                "the request head is larger than " + std::to_string(m_Limits.maxHeadBytes) +
                                    " bytes or has more than " + std::to_string(m_Limits.maxHeaderLines) +
                                    " header lines");
        case GuardedStream::Head::Ready:
            break;
        }
        std::string encoding = stream.HeaderValue("Content-Encoding");
        if (!encoding.empty() && encoding != "identity")
            return WriteRefusal(sock, 415, "Unsupported Media Type",
                                "compressed request bodies are not accepted; send the body as it is");
        if (DeclaresMoreThan(stream.HeaderValue("Content-Length"), m_Limits.maxBodyBytes))
            return WriteRefusal(sock, 413, "Payload Too Large",
                                "the request body is larger than " + std::to_string(m_Limits.maxBodyBytes) +
                                    " bytes");
        bool closed = false;
        bool last = served + 1 == m_Limits.keepAliveRequests;
        bool answered = process_request(stream, last, closed, nullptr);
        stream.FinishRequest();
        if (!answered || closed || t_Cut != RequestCut::None)
            return;
    }
}

bool GuardedHttpServer::Admit(const std::string& address)
{
    std::lock_guard lock(m_AddressesMutex);
    int& open = m_OpenByAddress[address];
    if (open >= m_Limits.maxConnectionsPerAddress)
        return false;
    ++open;
    return true;
}

void GuardedHttpServer::Leave(const std::string& address)
{
    std::lock_guard lock(m_AddressesMutex);
    auto it = m_OpenByAddress.find(address);
    if (it != m_OpenByAddress.end() && --it->second <= 0)
        m_OpenByAddress.erase(it);
}
} // namespace Engine::Matchmaking
