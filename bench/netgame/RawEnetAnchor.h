#pragma once
// The ceiling of the host's network time: raw ENet on 127.0.0.1 doing the match's traffic (one
// listening host; its guests in a thread of their own; unreliable datagrams each way at the
// match's rates and sizes), timed by the serving thread's CPU clock per frame.
namespace Bench
{
struct AnchorTraffic
{
    int guests = 1;
    double framesPerSecond = 60.0;
    double downPerSecond = 20.0; // datagrams to each guest
    double downBytes = 60.0;     // ENet bytes of each
    double upPerSecond = 20.0;   // datagrams from each guest
    double upBytes = 40.0;
    double seconds = 3.0;
};

// CPU milliseconds per frame the serving thread spent in ENet; negative when the guests did not connect.
double RawEnetMsPerFrame(const AnchorTraffic& traffic);
} // namespace Bench
