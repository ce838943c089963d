#pragma once
// Connections to one Redis server shared by the service's request threads: each call borrows
// one, a broken one is thrown away, and a new one is made when the server is back.
#include "matchmaking/RedisAddress.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct redisContext;
struct redisReply;

namespace Engine::Matchmaking
{
struct RedisReplyFree
{
    void operator()(redisReply* reply) const;
};
using RedisReply = std::unique_ptr<redisReply, RedisReplyFree>;

class RedisConnectionPool
{
public:
    explicit RedisConnectionPool(RedisAddress address, double timeoutSeconds = 2.0);
    ~RedisConnectionPool();
    RedisConnectionPool(const RedisConnectionPool&) = delete;
    RedisConnectionPool& operator=(const RedisConnectionPool&) = delete;

    // Runs one command; throws StoreUnavailableError when the server cannot be reached or
    // answers an error. An error reply starting with retryPrefix is answered instead of thrown.
    RedisReply Command(const std::vector<std::string>& args, std::string_view retryPrefix = {});

    const RedisAddress& address() const { return m_Address; }
    std::string Describe() const { return "the match store at " + m_Address.Url(); }

private:
    struct ContextFree
    {
        void operator()(redisContext* context) const;
    };
    using Context = std::unique_ptr<redisContext, ContextFree>;

    Context Borrow();
    Context Connect();
    void GiveBack(Context context);
    [[noreturn]] void Unavailable(const std::string& why);
    void NoteReachable();

    RedisAddress m_Address;
    double m_TimeoutSeconds;
    std::mutex m_Mutex;
    std::vector<Context> m_Idle;
    std::atomic<bool> m_Down{false};
};
} // namespace Engine::Matchmaking
