/*
 * Runs a program as a child process, follows the trace file it writes and kills it on the line the
 * caller picks. runChild repeats three steps: ask whether the child has ended, hand the new whole
 * trace lines to the callback, then sleep until the trace's folder changes. The loop stops on the
 * chosen line, on the child's own end or at the time limit, checked in that order. The lines
 * returned come from a fresh read of the file once the child is reaped.
 */
#include "tests/durability/child_process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fstream>
#include <optional>

#include "tests/durability/run_support.hpp"

extern char** environ;

namespace durability {
namespace {

namespace fs = std::filesystem;

constexpr auto kChildTimeLimit = std::chrono::minutes(10);

class Child {
public:
    Child(const std::vector<std::string>& args, const fs::path& output) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Comes after the open, so stderr joins the output file; the other way round it would go
        // to the parent's stdout.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << args[0] << ": " << std::strerror(rc);
        }
    }
    ~Child() {
        if (!status_ && pid_ > 0) kill();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    /// The wait status once the child has ended.
    std::optional<int> ended() {
        // A child can be reaped only once, so the first status is kept and waitpid is not called
        // again.
        if (!status_ && pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        }
        return status_;
    }
    /// SIGKILL, then reaps it; the wait status.
    int kill() {
        // Once reaped, the pid may belong to another process, so no signal is sent. A child that
        // ended by itself but is not reaped yet keeps its own status, whatever the signal.
        if (!status_) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            status_ = status;
        }
        return *status_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

/// Reads a trace file while it grows, woken by inotify on its folder.
class TraceFollower {
public:
    explicit TraceFollower(fs::path file) : file_(std::move(file)) {
        notify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Watches the folder because the trace may not exist yet; the folder must.
        if (notify_ >= 0)
            inotify_add_watch(notify_, file_.parent_path().c_str(), IN_MODIFY | IN_CREATE);
    }
    ~TraceFollower() {
        if (fd_ >= 0) close(fd_);
        if (notify_ >= 0) close(notify_);
    }
    TraceFollower(const TraceFollower&) = delete;
    TraceFollower& operator=(const TraceFollower&) = delete;

    /// Whole lines written since the last call.
    std::vector<std::string> read() {
        std::vector<std::string> lines;
        if (fd_ < 0) fd_ = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) return lines;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) partial_.append(buffer, n);
        std::size_t from = 0;
        for (std::size_t end; (end = partial_.find('\n', from)) != std::string::npos;
             from = end + 1)
            lines.push_back(partial_.substr(from, end - from));
        // Keeps an unfinished line for the next call: "a\nb" returns a and holds b, and a later
        // "c\n" then gives bc.
        partial_.erase(0, from);
        return lines;
    }
    /// Until the folder changes, at most ms milliseconds.
    void wait(int ms) {
        if (notify_ < 0) {
            usleep(static_cast<useconds_t>(ms) * 1000);
            return;
        }
        pollfd p{notify_, POLLIN, 0};
        if (poll(&p, 1, ms) > 0) {
            // Drains the queued events, or the next poll would return at once; the descriptor is
            // non-blocking, so the loop ends when none are left.
            alignas(inotify_event) char events[4096];
            while (::read(notify_, events, sizeof events) > 0) {
            }
        }
    }

private:
    fs::path file_;
    int fd_ = -1;
    int notify_ = -1;
    std::string partial_;
};

}  // namespace

ChildRun runChild(const std::vector<std::string>& args, const fs::path& trace,
                  const fs::path& output, const KillMoment& kill) {
    ChildRun run;
    TraceFollower follower(trace);
    Child child(args, output);
    run.started = child.started();
    if (!run.started) return run;
    const auto deadline = std::chrono::steady_clock::now() + kChildTimeLimit;
    std::size_t index = 0;
    for (bool reached = false;;) {
        // In the other order, lines written between the read and the check would never reach the
        // callback.
        const bool over = child.ended().has_value();  // read what it wrote after seeing this
        for (const std::string& text : follower.read()) {
            reached = kill && kill(parseTraceLine(text).value_or(nlohmann::json()), index++);
            if (reached) break;  // kill first; the rest is read from the file afterwards
        }
        if (reached) {
            run.status = child.kill();
            break;
        }
        if (over) {
            run.status = *child.ended();
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << args[0] << " ran past the time limit; killed";
            run.status = child.kill();
            break;
        }
        // The 20 ms cap bounds how late the child's end or the deadline is noticed, since neither
        // need change the folder.
        follower.wait(20);
    }
    // Also true after the time limit's kill; false if the child had already exited by itself when
    // its line was reached.
    run.killed = WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL;
    run.lines = readTrace(trace);
    return run;
}

std::string lastLines(const fs::path& file, std::size_t count) {
    std::ifstream in(file);
    std::deque<std::string> tail;
    for (std::string line; std::getline(in, line);) {
        // With count 2 and lines a, b, c, reading c drops a. A file that cannot be opened gives an
        // empty text.
        tail.push_back(line);
        if (tail.size() > count) tail.pop_front();
    }
    std::string text;
    for (const auto& l : tail) text += l + "\n";
    return text;
}

}  // namespace durability
