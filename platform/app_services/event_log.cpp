/*
 * Turns analytics events into JSON lines and appends them to a size-limited file. open checks and
 * opens the file, then either rotates a full one or repairs an unfinished last line, so that
 * appending starts on a fresh line. append rotates before a line that would pass the limit, and
 * write does the output. The descriptor and size_ are the shared state: a failure closes the file,
 * fd_ becomes -1, and later appends do nothing until open is called again.
 */
#include "platform/app_services/event_log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/data_dir.hpp"
#include "engine/log.hpp"
#include "engine/text_escape.hpp"

namespace vr::appservices {
namespace {

using Json = nlohmann::ordered_json;

Json parametersObject(const std::vector<AnalyticsParameter>& parameters) {
    Json out = Json::object();
    for (const auto& p : parameters) std::visit([&](const auto& v) { out[p.name] = v; }, p.value);
    return out;
}

// Indent -1 keeps the object on one line, and line breaks inside strings are escaped, so an event
// cannot spill over into a second line. The replace handler matters because the default one throws
// on invalid UTF-8.
std::string dump(const Json& json) {
    return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Longer than any line we write; a longer unfinished tail is not ours to trim.
constexpr off_t kMaxTornLine = 1 << 20;  // bytes

// Fills the whole buffer or fails. pread may return fewer bytes than asked, so the loop advances
// all three values; 0 means the file ended early and counts as failure.
bool readAt(int fd, char* out, std::size_t size, off_t at) {
    while (size > 0) {
        ssize_t n = ::pread(fd, out, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

}  // namespace

std::string parametersJson(const std::vector<AnalyticsParameter>& parameters) {
    return dump(parametersObject(parameters));
}

std::string eventLine(const AnalyticsEvent& event) {
    Json line = Json::object();
    line["name"] = event.name;
    line["params"] = parametersObject(event.parameters);
    line["rt"] = event.realTime;
    line["local"] = event.local.isoText();
    std::string text = dump(line);
    text += '\n';
    return text;
}

bool EventLogFile::open(const std::filesystem::path& folder, std::uint64_t maxBytes) {
    // Lets open be called again for another folder without leaking the earlier descriptor.
    close();
    path_ = folder / kFileName;
    maxBytes_ = maxBytes;
    if (!openFile()) return false;
    if (size_ >= maxBytes_)
        rotate();
    else if (size_ > 0)
        finishLastLine();
    // Asked again because a failed rotation or newline write closes the file after openFile
    // succeeded.
    return isOpen();
}

bool EventLogFile::openFile() {
    const auto refuse = [&](const std::string& why) {
        log_.error("analytics: " + escapeText(path_.string()) + " " + why +
                   "; left as it is, events go to the trace only");
        return false;
    };
    if (const auto check = checkDataFile(path_); !check.usable()) return refuse(check.why);
    // Never through a link, and O_NONBLOCK keeps a FIFO planted meanwhile from hanging the game.
    int fd = ::open(path_.c_str(),
                    O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY,
                    0600);
    if (fd < 0) {
        if (errno == ELOOP) return refuse("is a symbolic link");
        log_.error("analytics: cannot open " + path_.string() +
                   " for appending: " + std::strerror(errno) + "; events go to the trace only");
        return false;
    }
    struct stat info {};
    // fstat describes the file actually opened, whatever its name refers to by now. The descriptor
    // is not yet in fd_, so it has to be closed here on refusal.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_nlink != 1) {
        ::close(fd);
        return refuse("is not a regular file of this user with one name");
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(info.st_size);
    return true;
}

void EventLogFile::rotate() {
    // path_ survives close, so it still serves for the rename and the reopening. If the rename
    // fails the file stays closed, and append's following write returns at once.
    close();
    std::filesystem::path older = path_;
    older += ".1";
    // rename replaces the name, never what a link there points to.
    if (::rename(path_.c_str(), older.c_str()) != 0) {
        log_.error("analytics: cannot move " + path_.string() + " to " + older.string() + ": " +
                   std::strerror(errno) + "; later events go to the trace only");
        return;
    }
    openFile();
}

void EventLogFile::finishLastLine() {
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || info.st_size == 0) return;
    const off_t size = info.st_size;
    // One byte more than the longest trimmable line, which leaves room for the newline before it.
    const off_t span = std::min(size, kMaxTornLine + 1);
    std::string tail(static_cast<std::size_t>(span), '\0');
    if (!readAt(fd_, tail.data(), tail.size(), size - span)) return;
    if (tail.back() == '\n') return;

    const auto newline = tail.rfind('\n');
    // Offset in the file, not in tail. For a 100-byte file whose last newline is at offset 79, the
    // fragment starts at 80 and is 20 bytes long; trimming cuts the file back to 80 bytes.
    const off_t fragmentStart =
        newline == std::string::npos ? size - span : size - span + static_cast<off_t>(newline) + 1;
    const std::string_view fragment(tail.data() + (fragmentStart - (size - span)),
                                    static_cast<std::size_t>(size - fragmentStart));
    // A last line that parses lacks just its newline, so it is kept and completed by the write at
    // the end.
    const bool whole = nlohmann::json::accept(fragment);
    // Without a newline in tail, the fragment's start is known only if tail holds the whole file.
    const bool ours = newline != std::string::npos || size <= kMaxTornLine;
    // The fragment is only the start of an event that was being written when the run died.
    if (!whole && ours && ::ftruncate(fd_, fragmentStart) == 0) {
        size_ = static_cast<std::uint64_t>(fragmentStart);
        log_.info("analytics: trimmed an unfinished last line (" + std::to_string(fragment.size()) +
                  " bytes) from " + path_.string());
        return;
    }
    if (!whole)
        log_.error("analytics: the last line of " + path_.string() +
                   " is unfinished and was left as it is; new events start on a fresh line");
    write("\n");
}

void EventLogFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void EventLogFile::append(std::string_view line) {
    if (fd_ < 0) return;
    // With a limit of 1048576 and 1048500 bytes present, a 100-byte line rotates first. An empty
    // file is not rotated, so a line longer than the limit is still written, alone.
    if (size_ > 0 && size_ + line.size() > maxBytes_) rotate();
    write(line);
}

void EventLogFile::write(std::string_view line) {
    if (fd_ < 0) return;
    // A regular file takes the whole line in one call; the loop only covers a short write on a
    // nearly full disk or an interrupted call.
    while (!line.empty()) {
        ssize_t n = ::write(fd_, line.data(), line.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            log_.error("analytics: writing " + path_.string() +
                       " failed: " + (n < 0 ? std::strerror(errno) : "nothing written") +
                       "; later events go to the trace only");
            // Closing stops further lines from being glued to a partly written one.
            close();
            return;
        }
        line.remove_prefix(static_cast<std::size_t>(n));
        size_ += static_cast<std::uint64_t>(n);
    }
}

}  // namespace vr::appservices
