/*
 * Runs Redis commands over a shared set of idle connections. A call takes the newest idle
 * connection that still looks open, or connects anew, and puts it back once a full reply has been
 * read; a connection that failed is closed instead. Failures leave as StoreUnavailableError, and a
 * shared flag remembers whether the server is down. Threads may call at once, since each holds its
 * own connection and the lock covers only the idle list.
 */
#include "matchmaking/RedisConnectionPool.h"

#include "core/Log.h"
#include "matchmaking/MatchStore.h"

#include <hiredis/hiredis.h>
#include <poll.h>

#include <cmath>

namespace Engine::Matchmaking
{
namespace
{
// Idle connections kept for later calls; more are made while many requests run at once.
constexpr std::size_t MAX_IDLE = 64;

timeval ToTimeval(double seconds)
{
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
    return tv;
}

// An idle connection has nothing to read; if it has, the server closed it (a restart).
bool LooksClosed(const redisContext* context)
{
    // A timeout of 0 makes this a check without waiting; a failed poll returns -1 and counts as
    // closed too.
    pollfd pfd{context->fd, POLLIN | POLLRDHUP, 0};
    return ::poll(&pfd, 1, 0) != 0;
}
} // namespace

void RedisReplyFree::operator()(redisReply* reply) const
{
    freeReplyObject(reply);
}

void RedisConnectionPool::ContextFree::operator()(redisContext* context) const
{
    redisFree(context);
}

RedisConnectionPool::RedisConnectionPool(RedisAddress address, double timeoutSeconds)
    : m_Address(std::move(address)), m_TimeoutSeconds(timeoutSeconds)
{
}

RedisConnectionPool::~RedisConnectionPool() = default;

RedisReply RedisConnectionPool::Command(const std::vector<std::string>& args, std::string_view retryPrefix)
{
    Context context = Borrow();
    // Passing pointers with lengths sends each argument whole, spaces and zero bytes included; the
    // pointers refer into args, so no text is copied here.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    argv.reserve(args.size());
    lengths.reserve(args.size());
    for (const std::string& arg : args)
    {
        argv.push_back(arg.data());
        lengths.push_back(arg.size());
    }
    RedisReply reply(static_cast<redisReply*>(
        redisCommandArgv(context.get(), static_cast<int>(args.size()), argv.data(), lengths.data())));
    if (!reply)
        Unavailable(context->errstr[0] ? context->errstr : "no answer");
    if (reply->type == REDIS_REPLY_ERROR)
    {
        std::string error(reply->str, reply->len);
        // An error reply is a complete answer, so the connection is still usable and goes back
        // before anything is thrown.
        GiveBack(std::move(context));
        if (!retryPrefix.empty() && error.starts_with(retryPrefix))
            return reply;
        // LOADING (a restart reading its data back), MISCONF, OOM...: try again later.
        Unavailable("it answered '" + error + "'");
    }
    GiveBack(std::move(context));
    NoteReachable();
    return reply;
}

RedisConnectionPool::Context RedisConnectionPool::Borrow()
{
    {
        std::lock_guard lock(m_Mutex);
        while (!m_Idle.empty())
        {
            Context context = std::move(m_Idle.back());
            m_Idle.pop_back();
            if (!LooksClosed(context.get()))
                return context;
        }
    }
    // Connecting happens after the lock is released, so a slow server does not hold up threads
    // returning connections.
    return Connect();
}

RedisConnectionPool::Context RedisConnectionPool::Connect()
{
    Context context(
        redisConnectWithTimeout(m_Address.host.c_str(), m_Address.port, ToTimeval(m_TimeoutSeconds)));
    if (!context)
        Unavailable("out of memory for a connection");
    if (context->err)
        Unavailable(context->errstr);
    redisSetTimeout(context.get(), ToTimeval(m_TimeoutSeconds));
    // A new connection starts in database 0, and the choice lasts as long as the connection, so
    // reused ones need no SELECT.
    if (m_Address.database != 0)
    {
        std::string db = std::to_string(m_Address.database);
        RedisReply reply(static_cast<redisReply*>(redisCommand(context.get(), "SELECT %s", db.c_str())));
        if (!reply || reply->type == REDIS_REPLY_ERROR)
            Unavailable("it refused database " + db);
    }
    return context;
}

void RedisConnectionPool::GiveBack(Context context)
{
    if (context->err)
        return;
    std::lock_guard lock(m_Mutex);
    if (m_Idle.size() < MAX_IDLE)
        m_Idle.push_back(std::move(context));
}

void RedisConnectionPool::Unavailable(const std::string& why)
{
    std::string message = Describe() + " is unavailable: " + why;
    // exchange returns the old value, so of many threads failing together just one logs.
    if (!m_Down.exchange(true))
        Log::Warning("[matchmaking] " + message + "; answering 503 until it is back");
    throw StoreUnavailableError(message);
}

void RedisConnectionPool::NoteReachable()
{
    if (m_Down.exchange(false))
        Log::Warning("[matchmaking] " + Describe() + " is reachable again");
}
} // namespace Engine::Matchmaking
