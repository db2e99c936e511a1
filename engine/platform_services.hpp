// The app-services seam: what the game asks of the machine it runs on (memory, network, local
// time, opening a link). The system implementation asks Linux; the settable one answers from
// fields, for tests and the headless runner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/date_time.hpp"

namespace vr {

class Log;

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    /// Total physical memory in MB.
    virtual int systemMemoryMb() = 0;
    virtual bool networkReachable() = 0;
    virtual LocalDateTime localNow() = 0;
    /// The local time when realSeconds of real time have passed from now: across a
    /// daylight-saving change it differs from localNow() + realSeconds by the change.
    virtual LocalDateTime localTimeAfter(std::int64_t realSeconds) {
        return localNow().plusSeconds(realSeconds);
    }
    /// Hands the link to the desktop's browser; false if refused or it failed to start.
    virtual bool openUrl(std::string_view url) = 0;
};

/// Only https:// (any letter case) with a host and optional port, in printable ASCII without
/// spaces: what may be handed to the desktop opener as one argument.
bool isOpenableUrl(std::string_view url);

/// Safe to call from any thread.
class SystemPlatformServices : public PlatformServices {
public:
    /// opener: the program run with the url as its one argument, looked up on PATH.
    explicit SystemPlatformServices(Log& log, std::string opener = "xdg-open");

    int systemMemoryMb() override { return memoryMb_; }
    /// True when an interface other than loopback is up and running with an address.
    bool networkReachable() override;
    LocalDateTime localNow() override { return LocalDateTime::fromSystemClock(); }
    LocalDateTime localTimeAfter(std::int64_t realSeconds) override;
    /// Does not wait for the opener; a detached thread reaps it when it ends.
    bool openUrl(std::string_view url) override;

private:
    Log& log_;
    std::string opener_;
    int memoryMb_ = 0;
    std::atomic<bool> reachabilityErrorLogged_ = false;
};

/// Answers from its public fields. Main thread only.
class SettablePlatformServices : public PlatformServices {
public:
    int memoryMb = 4096;
    bool reachable = true;
    /// localNow() = clockStart + floor(elapsedSeconds()) + zoneShift(elapsed); whoever owns
    /// the engine's real time sets elapsedSeconds (s).
    LocalDateTime clockStart;
    std::function<double()> elapsedSeconds = [] { return 0.0; };
    /// Seconds the time zone adds to the local clock at a moment of real time (elapsed s, as
    /// above): a daylight-saving change steps it by an hour. Empty: no change ever.
    std::function<std::int64_t(double elapsed)> zoneShift;
    /// Every url passed to openUrl, accepted or not, in call order.
    std::vector<std::string> openedUrls;

    int systemMemoryMb() override { return memoryMb; }
    bool networkReachable() override { return reachable; }
    LocalDateTime localNow() override;
    LocalDateTime localTimeAfter(std::int64_t realSeconds) override;
    /// Records the url and answers as the system would, without starting anything.
    bool openUrl(std::string_view url) override;
};

}  // namespace vr
