/*
 * Runs a matchmaking service inside the test, turns the client's callbacks into plain return
 * values, and starts and watches child processes. Create, Join, List and Basic issue one request,
 * then hand PollUntil a check on the answer's delivered flag, which the callback sets.
 * ChildProcess gathers piped output in one buffer that ReadLine and ReadAll share, and remembers
 * when the child has been reaped so its pid is not used again. Waits for answers, output and exit
 * are measured on the steady clock, not on the fixture's manual one.
 */
#include "MatchmakingTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace MatchmakingTest
{
namespace
{
using Clock = std::chrono::steady_clock;

double SecondsLeft(Clock::time_point deadline)
{
    // Negative once the deadline has passed, so callers test against zero.
    return std::chrono::duration<double>(deadline - Clock::now()).count();
}
} // namespace

void ServiceFixture::SetUp()
{
    MatchServiceSettings settings;
    settings.expirySeconds = EXPIRY_SECONDS;
    // The service runs on the fixture's manual clock, so a test can reach an expiry by advancing
    // it instead of sleeping.
    settings.clock = clock.AsServiceClock();
    service = std::make_unique<MatchService>(std::make_unique<InMemoryMatchStore>(), settings);
    server = std::make_unique<MatchServer>(*service);
    // Port 0 asks for a free port, and the client URL can be built only from the number Bind
    // returns.
    int port = server->Bind("127.0.0.1", 0);
    server->Start();
    baseUrl = "http://127.0.0.1:" + std::to_string(port);
}

void ServiceFixture::TearDown()
{
    clients.clear();
    // The server is declared after the service it was built on, so member destruction later drops
    // the server first.
    server->Stop();
}

// The condition is checked before the deadline, so an answer already delivered succeeds without a
// poll. nowSeconds is only passed on to the client and has no part in the timeout.
bool PollUntil(MatchmakerClient& client, const std::function<bool()>& done, double nowSeconds)
{
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        client.Poll(nowSeconds);
        std::this_thread::yield();
    }
    return true;
}

InfoAnswer Create(MatchmakerClient& client, const std::string& name, int size, bool listed, int port)
{
    InfoAnswer answer;
    client.CreateMatch(name, size, listed, port,
                       [&](bool success, const std::string& text, const MatchInfo& info) {
                           // delivered is set for refusals too, so the wait ends on any answer and
                           // success tells the two apart.
                           answer = {true, success, text, info};
                       });
    // ASSERT cannot be used in a function that returns a value. After a timeout the caller gets
    // the default answer, with success false.
    EXPECT_TRUE(PollUntil(client, [&] { return answer.delivered; })) << "no answer to create";
    return answer;
}

InfoAnswer Join(MatchmakerClient& client, NetworkId id)
{
    InfoAnswer answer;
    client.JoinMatch(id,
                     [&](bool success, const std::string& text, const MatchInfo& info) {
                         answer = {true, success, text, info};
                     });
    EXPECT_TRUE(PollUntil(client, [&] { return answer.delivered; })) << "no answer to join";
    return answer;
}

ListAnswer List(MatchmakerClient& client, int page, int pageSize)
{
    ListAnswer answer;
    client.ListMatches(
        page, pageSize,
        [&](bool success, const std::string& text, const std::vector<MatchInfoSnapshot>& matches) {
            answer = {true, success, text, matches};
        });
    EXPECT_TRUE(PollUntil(client, [&] { return answer.delivered; })) << "no answer to list";
    return answer;
}

BasicAnswer Basic(MatchmakerClient& client, const std::function<void(MatchmakerClient::BasicCallback)>& issue)
{
    BasicAnswer answer;
    issue([&](bool success, const std::string& text) { answer = {true, success, text}; });
    EXPECT_TRUE(PollUntil(client, [&] { return answer.delivered; })) << "no answer";
    return answer;
}

int ClosedPort()
{
    // Bound, never listening, then closed: connections to it are refused.
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GE(sock, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    EXPECT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t length = sizeof address;
    // The kernel chose the port at bind, so it has to be read back before the socket is closed.
    getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
    close(sock);
    return ntohs(address.sin_port);
}

// args is taken by value because execv wants pointers to mutable characters, which the child takes
// from these strings.
ChildProcess::ChildProcess(std::vector<std::string> args)
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    m_Pid = fork();
    if (m_Pid < 0)
        throw std::runtime_error("fork failed");
    if (m_Pid == 0)
    {
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers copied
        // from the test process, and Wait then reports 127.
        _exit(127);
    }
    // While the parent held its own write end open, reading would never reach the end of the
    // output.
    close(fds[1]);
    m_Output = fds[0];
}

ChildProcess::~ChildProcess()
{
    // A reaped pid may already belong to another process, so it must not be killed. Otherwise the
    // blocking waitpid after SIGKILL leaves no zombie.
    if (!m_Reaped && m_Pid > 0)
    {
        kill(m_Pid, SIGKILL);
        waitpid(m_Pid, nullptr, 0);
    }
    if (m_Output >= 0)
        close(m_Output);
}

std::string ChildProcess::ReadLine(double timeoutSeconds)
{
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeoutSeconds));
    for (;;)
    {
        // One read can bring several lines, so the buffer is searched first: "a\nb" yields "a" and
        // keeps "b" for the next call.
        std::size_t newline = m_Buffer.find('\n');
        if (newline != std::string::npos)
        {
            std::string line = m_Buffer.substr(0, newline);
            m_Buffer.erase(0, newline + 1);
            return line;
        }
        double left = SecondsLeft(deadline);
        if (left <= 0)
            return {};
        pollfd pfd{m_Output, POLLIN, 0};
        // The added millisecond rounds up: 0.0004 s left becomes 1 ms, not a zero timeout that
        // would spin.
        if (poll(&pfd, 1, static_cast<int>(left * 1000) + 1) <= 0)
            return {};
        char chunk[4096];
        ssize_t got = read(m_Output, chunk, sizeof chunk);
        // An unfinished line stays in the buffer, where a later ReadAll can still return it.
        if (got <= 0)
            return {};
        m_Buffer.append(chunk, static_cast<std::size_t>(got));
    }
}

// Starts from whatever ReadLine left behind. On a timeout it returns what has arrived so far, and
// the final swap empties the buffer so no text is returned twice.
std::string ChildProcess::ReadAll(double timeoutSeconds)
{
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeoutSeconds));
    for (;;)
    {
        double left = SecondsLeft(deadline);
        if (left <= 0)
            break;
        pollfd pfd{m_Output, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(left * 1000) + 1) <= 0)
            break;
        char chunk[4096];
        ssize_t got = read(m_Output, chunk, sizeof chunk);
        if (got <= 0)
            break;
        m_Buffer.append(chunk, static_cast<std::size_t>(got));
    }
    std::string all;
    all.swap(m_Buffer);
    return all;
}

int ChildProcess::Wait(double timeoutSeconds)
{
    if (m_Reaped)
        return m_ExitStatus;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(timeoutSeconds));
    while (SecondsLeft(deadline) > 0)
    {
        int status = 0;
        // WNOHANG returns at once while the child is still running, which lets the loop keep its
        // deadline.
        pid_t done = waitpid(m_Pid, &status, WNOHANG);
        if (done == m_Pid)
        {
            m_Reaped = true;
            // A death by signal is reported the way shells do it: SIGKILL, number 9, gives 137.
            m_ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return m_ExitStatus;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The child is still not reaped, so a later Wait can try again and the destructor will kill
    // it.
    return -1;
}

void ChildProcess::Signal(int signal)
{
    if (!m_Reaped)
        kill(m_Pid, signal);
}
} // namespace MatchmakingTest
