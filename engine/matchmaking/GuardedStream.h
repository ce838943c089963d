#pragma once
// A connection's bytes as httplib reads them, read ahead into a buffer: the head is checked
// before httplib parses it, and no read waits past the request's deadline. Where the bytes come
// from is the subclass's: a socket, or a request handed over in process. Internal to the
// matchmaking module.
#include "matchmaking/GuardedHttpServer.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace Engine::Matchmaking
{
class GuardedStream : public httplib::Stream
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Head
    {
        Ready,
        Closed,
        TimedOut,
        TooLarge,
    };

    explicit GuardedStream(const ConnectionLimits& limits) : m_Limits(limits) {}

    // Whether the server still serves this connection.
    virtual bool Serving() const = 0;
    // Waits for the first byte of the next request; false when the connection idles out or closes.
    bool WaitForRequest();
    // Reads ahead until the whole head is buffered, within the limits.
    Head ReadHead();
    // The value of a header of the buffered head, lower-cased; empty when absent.
    std::string HeaderValue(std::string_view name) const;
    // Drops what the finished request consumed, keeping what a pipelining client sent after it.
    void FinishRequest();

    bool is_readable() const override;
    ssize_t read(char* ptr, size_t size) override;

protected:
    // Appends what has arrived, waiting until `until` at most; false on timeout, close or stop.
    // likelyWaiting: the bytes are probably there already, so try before waiting.
    virtual bool Fill(std::string& buffer, Clock::time_point until, bool likelyWaiting) = 0;
    // Whether bytes beyond the buffer arrive before `until`.
    virtual bool Arriving(Clock::time_point until) const = 0;

    const ConnectionLimits& m_Limits;

private:
    bool Fill(Clock::time_point until, bool likelyWaiting = true)
    {
        return Fill(m_Buffer, until, likelyWaiting);
    }

    std::string m_Buffer;
    std::size_t m_Position = 0;
    std::size_t m_BodyStart = 0;
    std::string m_Head;
    Clock::time_point m_Deadline = Clock::now();
};

// Why the request being served on this thread was cut short.
RequestCut CurrentRequestCut();
void SetCurrentCut(RequestCut cut);

// Seconds from now on the stream's clock.
GuardedStream::Clock::time_point After(double seconds);
} // namespace Engine::Matchmaking
