/*
 * Serves HTTP connections under per-address, size and time limits, leaving parsing and routing to
 * httplib. A pool thread enters at process_and_close_socket, which admits the address, runs the
 * request loop and closes the socket; Answer takes the same route with bytes from memory. For each
 * request the loop waits, buffers the whole head, refuses what the head already shows to be
 * unacceptable, and only then lets process_request read the same bytes through the stream. The
 * count of open connections per address is shared between threads under m_AddressesMutex.
 */
#include "matchmaking/GuardedHttpServer.h"

#include "matchmaking/GrowingThreadPool.h"
#include "matchmaking/GuardedStream.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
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
using Clock = GuardedStream::Clock;
// Waits are cut in slices this long so a stopping server is noticed soon.
constexpr int SLICE_MS = 100;
constexpr std::size_t READ_CHUNK = 4096;
constexpr int LISTEN_BACKLOG = 1024;

// Gives a poll timeout between 0 and one slice: 2 s left gives 100, 30 ms left gives 30, a moment
// already past gives 0. Callers with a longer wait must loop and check the clock themselves.
int MillisecondsUntil(Clock::time_point when)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, SLICE_MS));
}

// On failure ip and port keep the values the caller put in them. The numeric flags avoid a name
// lookup, which could block the thread.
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

// A client's connection.
class SocketStream final : public GuardedStream
{
public:
    // The stream keeps a reference to the server and does not close the socket;
    // process_and_close_socket does that after the last write.
    SocketStream(socket_t sock, const ConnectionLimits& limits, const httplib::Server& server)
        : GuardedStream(limits), m_Socket(sock), m_Server(server)
    {
    }

    bool Serving() const override { return m_Server.is_running(); }

    bool is_writable() const override
    {
        pollfd pfd{m_Socket, POLLOUT, 0};
        // Waits for room up to the full request deadline in one poll, so 10 s becomes 10000 ms.
        return ::poll(&pfd, 1, static_cast<int>(m_Limits.requestDeadlineSeconds * 1000)) > 0;
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        // Send at once when the socket takes it; wait for room only when it does not.
        for (;;)
        {
            // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE
            // that would end the process. The send may take only part of the bytes; the caller
            // gets the count.
            ssize_t sent = ::send(m_Socket, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
                return sent;
            // An interrupted send is simply tried again; a full socket buffer ends in -1 if no
            // room appears in time.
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

private:
    bool Arriving(Clock::time_point until) const override
    {
        // One poll of at most a slice, so false means nothing arrived in that time, not that the
        // deadline has passed.
        pollfd pfd{m_Socket, POLLIN, 0};
        return ::poll(&pfd, 1, MillisecondsUntil(until)) > 0;
    }

    // Appends at most one chunk to the buffer. False covers a closed peer, a socket error, a
    // stopping server and a passed deadline alike; the caller looks at the clock to tell the
    // deadline from the rest.
    bool Fill(std::string& buffer, Clock::time_point until, bool likelyWaiting) override
    {
        char chunk[READ_CHUNK];
        if (likelyWaiting)
        {
            // When data is probably there already, a recv that does not block saves the poll. A
            // result of 0 means the peer has closed its side, while EAGAIN or EINTR falls through
            // to the waiting loop.
            ssize_t waiting = ::recv(m_Socket, chunk, sizeof chunk, MSG_DONTWAIT);
            if (waiting > 0)
            {
                buffer.append(chunk, static_cast<std::size_t>(waiting));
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
                buffer.append(chunk, static_cast<std::size_t>(got));
                return true;
            }
            // An interrupted poll is no failure; it goes on to the deadline check and round again.
            if (ready < 0 && errno != EINTR)
                return false;
            if (Clock::now() >= until)
                return false;
        }
    }

    socket_t m_Socket;
    const httplib::Server& m_Server;
};

// Bytes handed over in process, read as a socket's would be, a chunk at a time; the connection
// closes after them.
class MemoryStream final : public GuardedStream
{
public:
    // Input is only viewed, not copied, so the caller's bytes must outlive the stream.
    MemoryStream(std::string_view input, std::string address, const ConnectionLimits& limits)
        : GuardedStream(limits), m_Input(input), m_Address(std::move(address))
    {
    }

    bool Serving() const override { return true; }
    bool is_writable() const override { return true; }
    ssize_t write(const char* ptr, size_t size) override
    {
        m_Output.append(ptr, size);
        return static_cast<ssize_t>(size);
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_Address;
        port = 0;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = "127.0.0.1";
        port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    std::string TakeOutput() { return std::move(m_Output); }

private:
    // Nothing can arrive later: once the buffer and the input are used up, the stream counts as
    // closed.
    bool Arriving(Clock::time_point) const override { return false; }
    bool Fill(std::string& buffer, Clock::time_point, bool) override
    {
        if (m_Input.empty())
            return false;
        // An input of 10000 bytes is handed over as 4096, 4096 and 1808, so the head and body
        // limits are applied step by step as on a socket.
        std::size_t count = std::min(m_Input.size(), READ_CHUNK);
        buffer.append(m_Input.substr(0, count));
        m_Input.remove_prefix(count);
        return true;
    }

    std::string_view m_Input;
    std::string m_Address;
    std::string m_Output;
};

// A Content-Length above the limit; a malformed one is left for httplib to refuse.
bool DeclaresMoreThan(const std::string& length, std::size_t limit)
{
    if (length.empty() || length.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The length test comes first so that stoull never sees more than 12 digits and cannot
    // overflow. With a limit of 16384, "16384" passes and "16385" is refused.
    return length.size() > 12 || std::stoull(length) > limit;
}

// The message goes into the JSON unescaped, so it must hold no quotes, backslashes or control
// characters. Each caller stops serving the connection afterwards, as the Connection header
// announces.
void WriteRefusal(httplib::Stream& stream, int status, const char* reason, const std::string& message)
{
    std::string body = "{\"error\":\"" + message + "\"}";
    std::string answer =
        "HTTP/1.1 " + std::to_string(status) + " " + reason +
        "\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    stream.write(answer.data(), answer.size());
}

} // namespace

GuardedHttpServer::GuardedHttpServer(ConnectionLimits limits) : m_Limits(limits)
{
    // httplib calls this when it starts to listen and owns the pool it gets. At least one thread
    // is needed, or no job would ever run; a negative limit would turn into a huge size_t.
    new_task_queue = [max = static_cast<std::size_t>(std::max(1, m_Limits.maxThreads))]
    { return new GrowingThreadPool(max); };
    set_payload_max_length(m_Limits.maxBodyBytes);
    // httplib binds with SO_REUSEPORT, so a second server on a taken port binds too and the
    // kernel shares the connections out between them. Only a quick rebind after a restart.
    set_socket_options(
        [](socket_t sock)
        {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
}

RequestCut GuardedHttpServer::CurrentCut()
{
    return CurrentRequestCut();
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
    // The exchange hands the descriptor to one caller only; calling again finds INVALID_SOCKET and
    // closes nothing.
    socket_t sock = svr_sock_.exchange(INVALID_SOCKET);
    if (sock != INVALID_SOCKET)
        ::close(sock);
}

// Runs on a pool thread and holds it until the connection ends. Leave must follow only a
// successful Admit, otherwise a refused connection would lower the count of those still open.
bool GuardedHttpServer::process_and_close_socket(socket_t sock)
{
    std::string address;
    int port = 0;
    AddressOf(sock, true, address, port);
    SocketStream stream(sock, m_Limits, *this);
    if (Admit(address))
    {
        ServeConnection(stream);
        Leave(address);
    }
    else
    {
        WriteRefusal(stream, 429, "Too Many Requests",
                     "too many open connections from this address (at most " +
                         std::to_string(m_Limits.maxConnectionsPerAddress) + ")");
    }
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

// Runs the bytes through the same loop as a connection and returns all answers joined together. An
// address at its limit gets an empty string here, not a 429.
std::string GuardedHttpServer::Answer(std::string_view requests, const std::string& address)
{
    MemoryStream stream(requests, address, m_Limits);
    if (Admit(address))
    {
        ServeConnection(stream);
        Leave(address);
    }
    return stream.TakeOutput();
}

void GuardedHttpServer::ServeConnection(GuardedStream& stream)
{
    // The limit counts requests per connection, and Serving is asked again before each one so that
    // a stopping server ends kept-alive connections.
    for (std::size_t served = 0; served < m_Limits.keepAliveRequests && stream.Serving(); ++served)
    {
        if (!stream.WaitForRequest())
            return;
        switch (stream.ReadHead())
        {
        case GuardedStream::Head::Closed:
            return;
        case GuardedStream::Head::TimedOut:
            return WriteRefusal(stream, 408, "Request Timeout", "the request did not arrive in time");
        case GuardedStream::Head::TooLarge:
            return WriteRefusal(stream, 431, "Request Header Fields Too Large",
                                "the request head is larger than " + std::to_string(m_Limits.maxHeadBytes) +
                                    " bytes or has more than " + std::to_string(m_Limits.maxHeaderLines) +
                                    " header lines");
        case GuardedStream::Head::Ready:
            break;
        }
        // HeaderValue returns lower case, so "Identity" passes too. An absent header gives an
        // empty string and is accepted.
        std::string encoding = stream.HeaderValue("Content-Encoding");
        if (!encoding.empty() && encoding != "identity")
            return WriteRefusal(stream, 415, "Unsupported Media Type",
                                "compressed request bodies are not accepted; send the body as it is");
        if (DeclaresMoreThan(stream.HeaderValue("Content-Length"), m_Limits.maxBodyBytes))
            return WriteRefusal(stream, 413, "Payload Too Large",
                                "the request body is larger than " + std::to_string(m_Limits.maxBodyBytes) +
                                    " bytes");
        bool closed = false;
        // Tells httplib to close after the final allowed request: with a limit of 1000 that is the
        // one where served is 999.
        bool last = served + 1 == m_Limits.keepAliveRequests;
        bool answered = process_request(stream, last, closed, nullptr);
        stream.FinishRequest();
        // After a cut, part of the body may still be on its way, and reading on would take those
        // bytes for the next request's head.
        if (!answered || closed || CurrentRequestCut() != RequestCut::None)
            return;
    }
}

bool GuardedHttpServer::Admit(const std::string& address)
{
    std::lock_guard lock(m_AddressesMutex);
    // An unknown address starts at 0 here. With a limit of 32 the 32nd connection raises the count
    // to 32 and the next is turned away.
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
    // Erasing at zero keeps addresses without open connections from piling up in the map.
    if (it != m_OpenByAddress.end() && --it->second <= 0)
        m_OpenByAddress.erase(it);
}
} // namespace Engine::Matchmaking
