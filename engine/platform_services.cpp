/*
 * Answers questions about the machine (memory size, network state, local time) and hands web links
 * to an external opener program. A link goes through isOpenableUrl before anything is started, and
 * text that reaches the log is escaped first. The system services ask the operating system; the
 * settable ones compute time from a start value plus an elapsed-seconds callback and just record
 * links, applying the same link check. Failures are logged or absorbed into a fallback value, such
 * as 0 MB or an unreachable network.
 */
#include "engine/platform_services.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/sysinfo.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/log.hpp"

namespace vr {
namespace {

constexpr std::size_t kMaxLoggedUrl = 200;  // characters

// The prefix must be given in lower case, since only the text is folded, and only for ASCII
// letters.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool isAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Unreserved, reserved and '%' of RFC 3986: everything a well-formed link may hold unescaped.
bool isUrlChar(char c) {
    return isAlnum(c) ||
           std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(c) != std::string_view::npos;
}

bool isHostName(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(),
                                        [](char c) { return isAlnum(c) || c == '-' || c == '.'; });
}

bool isBracketedAddress(std::string_view inside) {
    return !inside.empty() && std::all_of(inside.begin(), inside.end(), [](char c) {
        return isAlnum(c) || c == ':' || c == '.';
    });
}

bool isPort(std::string_view port) {
    return std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Keeps a hostile url from breaking the log line it is reported in.
std::string printable(std::string_view text) {
    std::string out;
    for (const char c : text.substr(0, kMaxLoggedUrl)) {
        // As a plain signed char, a byte such as 0xe9 would widen to a negative int and print as
        // ffffffe9; unsigned, it prints as \xe9.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '"' && c != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    if (text.size() > kMaxLoggedUrl) out += "...";
    return '"' + out + '"';
}

int clampToInt(std::uint64_t value) {
    return static_cast<int>(std::min<std::uint64_t>(value, INT_MAX));
}

int readMemoryMb(Log& log) {
    struct sysinfo info {};
    if (sysinfo(&info) == 0 && info.totalram > 0) {
        // totalram counts blocks of mem_unit bytes, so it is widened before multiplying. With
        // 2097152 blocks of 4096 bytes the result is 8192 MB.
        const std::uint64_t bytes =
            static_cast<std::uint64_t>(info.totalram) * std::max(info.mem_unit, 1U);
        return clampToInt(bytes / (1024 * 1024));
    }
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    while (meminfo >> key) {
        std::uint64_t kilobytes = 0;
        if (key == "MemTotal:" && meminfo >> kilobytes) return clampToInt(kilobytes / 1024);
        // Skips the rest of a line that did not match, so the next read starts at a key again. A
        // "MemTotal:" of 8000000 kB returns 7812.
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    log.error("cannot read the system memory size from sysinfo or /proc/meminfo; reporting 0 MB");
    return 0;
}

// Link-local addresses appear on a cable or radio with no network behind it.
bool isRoutableAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) & 0xffff0000U) != 0xa9fe0000U;  // 169.254/16
    }
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        return !IN6_IS_ADDR_LINKLOCAL(&v6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr);
    }
    // getifaddrs also lists entries of other families, such as link-layer ones, which say nothing
    // about an IP route.
    return false;
}

}  // namespace

// The character test runs first, so spaces, quotes, control bytes and non-ASCII text are refused
// wherever they stand. An empty url passes that test but fails the scheme check.
bool isOpenableUrl(std::string_view url) {
    if (!std::all_of(url.begin(), url.end(), isUrlChar)) return false;
    // Plain http would let anyone on the path rewrite the page the player lands on.
    if (!startsWithNoCase(url, "https://")) return false;
    const std::string_view rest = url.substr(8);

    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = authority.rfind('@');
    const std::string_view hostAndPort =
        at == std::string_view::npos ? authority : authority.substr(at + 1);
    // An IPv6 address holds colons itself, so it must be taken out of its brackets before a colon
    // can mean a port. For "[::1]:80", "::1" and "80" are checked.
    if (hostAndPort.starts_with('[')) {
        const std::size_t close = hostAndPort.find(']');
        if (close == std::string_view::npos ||
            !isBracketedAddress(hostAndPort.substr(1, close - 1)))
            return false;
        const std::string_view after = hostAndPort.substr(close + 1);
        return after.empty() || (after[0] == ':' && isPort(after.substr(1)));
    }
    const std::size_t colon = hostAndPort.find(':');
    // Without a colon the count is npos, which takes the whole text as the host.
    if (!isHostName(hostAndPort.substr(0, colon))) return false;
    return colon == std::string_view::npos || isPort(hostAndPort.substr(colon + 1));
}

SystemPlatformServices::SystemPlatformServices(Log& log, std::string opener)
    : log_(log), opener_(std::move(opener)), memoryMb_(readMemoryMb(log)) {}

bool SystemPlatformServices::networkReachable() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // errno is saved at once, because later calls may overwrite it.
        const int error = errno;
        // The exchange lets only the first failure through, so repeated polling does not fill the
        // log.
        if (!reachabilityErrorLogged_.exchange(true))
            log_.error("cannot list the network interfaces (" +
                       std::generic_category().message(error) +
                       "); the network counts as unreachable");
        return false;
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, freeifaddrs);
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        // An interface may have no address, so the null test comes first. One running,
        // non-loopback interface with a routable address is enough; no traffic is sent to test it.
        if (entry->ifa_addr != nullptr && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
            !(flags & IFF_LOOPBACK) && isRoutableAddress(entry->ifa_addr))
            return true;
    }
    return false;
}

bool SystemPlatformServices::openUrl(std::string_view url) {
    if (!isOpenableUrl(url)) {
        log_.error("refusing to open url " + printable(url) +
                   ": only https links with a host are opened");
        return false;
    }
    std::string program = opener_;
    // argv needs writable, null-terminated strings, which a string_view does not promise. No shell
    // is involved, so '&' or ';' in the link stays part of one argument.
    std::string argument(url);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno. Success means the opener was
    // started, not that a page was shown.
    const int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (error != 0) {
        log_.error("cannot open url " + printable(url) + ": " +
                   (error == ENOENT ? opener_ + " was not found on PATH"
                                    : "starting " + opener_ + " failed (" +
                                          std::generic_category().message(error) + ")"));
        return false;
    }
    try {
        // Collects the child's exit status so it does not linger as a zombie, without blocking the
        // caller. Only the pid is captured, by value, because the detached thread may outlive this
        // call and this object.
        std::thread([pid] {
            while (waitpid(pid, nullptr, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        // The link is already on its way; only the exit status goes uncollected until we exit.
        log_.error("cannot watch " + opener_ + " (pid " + std::to_string(pid) + "): " + e.what());
    }
    return true;
}

LocalDateTime SystemPlatformServices::localTimeAfter(std::int64_t realSeconds) {
    constexpr std::int64_t kSpan = std::int64_t{10000} * 366 * 86400;  // s, beyond any date
    // Clamping first keeps the addition from overflowing on extreme arguments.
    const std::time_t then = std::time(nullptr) + std::clamp(realSeconds, -kSpan, kSpan);
    std::tm local{};
    if (localtime_r(&then, &local) != nullptr) {
        // localtime_r applies the zone rules in force at that instant, so a clock change in
        // between is counted. Years count from 1900 and months from 0, and a leap second of 60 is
        // cut to 59.
        if (auto result =
                LocalDateTime::fromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, std::min(local.tm_sec, 59)))
            return *result;
    }
    // Reached when the conversion fails or gives no valid date; plain addition ignores clock
    // changes.
    return localNow().plusSeconds(realSeconds);
}

namespace {

// Far beyond the date range, and still exact as an int64; plusSeconds saturates from there.
constexpr double kElapsedLimit = 1e13;  // s

double clampedElapsed(const std::function<double()>& elapsedSeconds) {
    double elapsed = elapsedSeconds ? elapsedSeconds() : 0.0;
    // clamp would pass NaN through, and converting it to an integer later is undefined.
    if (std::isnan(elapsed)) elapsed = 0.0;
    return std::clamp(elapsed, -kElapsedLimit, kElapsedLimit);
}

}  // namespace

LocalDateTime SettablePlatformServices::localNow() {
    return localTimeAfter(0);
}

LocalDateTime SettablePlatformServices::localTimeAfter(std::int64_t realSeconds) {
    // Each term is limited, then the sum again, as two limits could add up to 2e13.
    const double at =
        std::clamp(clampedElapsed(elapsedSeconds) +
                       std::clamp(static_cast<double>(realSeconds), -kElapsedLimit, kElapsedLimit),
                   -kElapsedLimit, kElapsedLimit);
    const std::int64_t shift = zoneShift ? zoneShift(at) : 0;
    // floor rounds towards the past, so -0.5 becomes -1, not 0. With 10.7 s elapsed, 5 s asked and
    // a shift of 3600, the result is clockStart plus 15 plus 3600 seconds.
    return clockStart.plusSeconds(static_cast<std::int64_t>(std::floor(at))).plusSeconds(shift);
}

bool SettablePlatformServices::openUrl(std::string_view url) {
    // Recorded before the check, so refused links appear in the list too.
    openedUrls.emplace_back(url);
    return isOpenableUrl(url);
}

}  // namespace vr
