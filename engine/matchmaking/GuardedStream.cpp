/*
 * Buffers a connection's bytes so that a request's head can be checked before httplib parses it.
 * ReadHead looks at the head without moving m_Position, so read later hands out the same bytes
 * from the start, followed by the body. The calls go in a circle: WaitForRequest, ReadHead, the
 * reads, then FinishRequest. One deadline, set in ReadHead, covers head and body, and a
 * thread-local value records why a body read was cut.
 */
#include "matchmaking/GuardedStream.h"

#include <strings.h>

#include <algorithm>

namespace Engine::Matchmaking
{
namespace
{
// Chunk-size lines and their line ends around a body of at most the limit.
constexpr std::size_t CHUNK_FRAMING_ALLOWANCE = 1024;

// One value per thread is enough because a connection is served from start to end on a single
// thread, handlers included.
thread_local RequestCut t_Cut = RequestCut::None;

std::string Lower(std::string_view text)
{
    std::string out(text);
    // The unsigned char parameter matters: tolower is undefined for negative values, which bytes
    // above 127 can be as plain char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
} // namespace

RequestCut CurrentRequestCut()
{
    return t_Cut;
}

void SetCurrentCut(RequestCut cut)
{
    t_Cut = cut;
}

GuardedStream::Clock::time_point After(double seconds)
{
    using Clock = GuardedStream::Clock;
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool GuardedStream::WaitForRequest()
{
    // Bytes left over from the previous read are the start of a pipelined request, so there is
    // nothing to wait for.
    if (m_Position < m_Buffer.size())
        return true;
    // Right after an answer the next request has rarely arrived: wait for it at once.
    return Fill(After(m_Limits.idleSeconds), false);
}

GuardedStream::Head GuardedStream::ReadHead()
{
    // The clock starts once the request has begun to arrive, so idle time before it does not
    // count. The cut is cleared because the thread may still hold one from an earlier request.
    m_Deadline = After(m_Limits.requestDeadlineSeconds);
    SetCurrentCut(RequestCut::None);
    for (;;)
    {
        // The view is made anew on each pass, since Fill may reallocate the buffer. An unfinished
        // head is measured by all that has arrived, so an endless one is refused without waiting
        // for its end.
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

// Returns the first match, trimmed and in lower case; an absent header and an empty one look the
// same. The search starts at the first line end, which skips the request line.
std::string GuardedStream::HeaderValue(std::string_view name) const
{
    std::string_view head = m_Head;
    for (std::size_t line = head.find("\r\n"); line != std::string_view::npos && line + 2 < head.size();
         line = head.find("\r\n", line + 2))
    {
        std::string_view rest = head.substr(line + 2);
        if (rest.size() <= name.size() || rest[name.size()] != ':' ||
            strncasecmp(rest.data(), name.data(), name.size()) != 0)
            continue;
        // For "Content-Length: 5" the colon is at 14 and the line end at 17, so 17 - 14 - 1 = 2
        // characters, " 5", are cut out and then trimmed.
        std::string_view value = rest.substr(name.size() + 1, rest.find("\r\n") - name.size() - 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
            value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
            value.remove_suffix(1);
        return Lower(value);
    }
    return {};
}

void GuardedStream::FinishRequest()
{
    // Only consumed bytes go; a pipelined request behind them moves to the front. The positions
    // are offsets into the buffer and must be reset with it.
    m_Buffer.erase(0, m_Position);
    m_Position = 0;
    m_BodyStart = 0;
    m_Head.clear();
}

bool GuardedStream::is_readable() const
{
    return m_Position < m_Buffer.size() || Arriving(m_Deadline);
}

ssize_t GuardedStream::read(char* ptr, size_t size)
{
    if (m_Position >= m_Buffer.size() && !Fill(m_Deadline))
    {
        // Only a passed deadline is recorded as a cut; a peer that closed early also gets -1 but
        // leaves the cut at None.
        if (Clock::now() >= m_Deadline)
            SetCurrentCut(RequestCut::DeadlinePassed);
        return -1;
    }
    // The head is known to fit; what follows it is the body, chunk framing included.
    std::size_t bodyRead = m_Position > m_BodyStart ? m_Position - m_BodyStart : 0;
    // While httplib is still reading the head, m_Position is below m_BodyStart and nothing is
    // counted. A limit of 16384 lets 17408 raw bytes through before the next read fails, which
    // also stops chunked bodies that declare no length.
    if (m_Position >= m_BodyStart && bodyRead >= m_Limits.maxBodyBytes + CHUNK_FRAMING_ALLOWANCE)
    {
        SetCurrentCut(RequestCut::BodyTooLarge);
        return -1;
    }
    std::size_t count = std::min(size, m_Buffer.size() - m_Position);
    std::copy_n(m_Buffer.data() + m_Position, count, ptr);
    m_Position += count;
    return static_cast<ssize_t>(count);
}
} // namespace Engine::Matchmaking
