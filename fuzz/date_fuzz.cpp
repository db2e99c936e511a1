// vr::LocalDateTime's two text forms on any text, and every value through both forms and back.
// The input is read as text and, from its first bytes, as a count of seconds and as fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/date_time.hpp"
#include "fuzz/check.hpp"

namespace {

using vr::LocalDateTime;
using vr::fuzz::require;

// Checks LocalDateTime by round trips: what a parser accepts must be written back in canonical
// form, and checkValue sends a value through both texts and its fields and expects the same value
// again. The entry point uses the input twice, first as text for the two parsers, then as binary
// numbers taken by readFrom at fixed offsets: seconds at 0, a step at 8, fields from 16 to 22.
// kMin and kMax, the first and last second of years 1 to 9999, are the bounds for the range and
// saturation checks.
const std::int64_t kMin = LocalDateTime::fromFields(1, 1, 1)->secondsSinceEpoch();
const std::int64_t kMax = LocalDateTime::fromFields(9999, 12, 31, 23, 59, 59)->secondsSinceEpoch();

/// The culture form with the zero that may lead month, day and hour taken out.
std::string withoutLeadingZeros(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Minutes and seconds follow a colon, so they are not field starts and keep their zero:
        // "03/04/0005 06:07:08" becomes "3/4/0005 6:07:08".
        const bool fieldStart = i == 0 || text[i - 1] == '/' || text[i - 1] == ' ';
        // The year is the field after the second slash: the first slash in the text so far is then
        // not the one just before i. Its zeros stay.
        const bool yearField = i > 0 && text[i - 1] == '/' && text.substr(0, i).find('/') != i - 1;
        // A zero goes only when a digit follows, so a lone 0 survives and "00" loses just one of
        // its two.
        if (fieldStart && !yearField && text[i] == '0' && i + 1 < text.size() &&
            text[i + 1] >= '0' && text[i + 1] <= '9')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

void checkValue(LocalDateTime v) {
    const auto iso = LocalDateTime::parseIso(v.isoText());
    require(iso && *iso == v, "isoText reads back as the same value", v.isoText());
    const auto culture = LocalDateTime::parseCultureText(v.cultureText());
    require(culture && *culture == v, "cultureText reads back as the same value", v.cultureText());
    const auto fields = LocalDateTime::fromFields(v.fields());
    require(fields && *fields == v, "fields make the same value again", v.isoText());
    require(v.secondsSinceEpoch() >= kMin && v.secondsSinceEpoch() <= kMax, "a value is in range");
}

// Copies bytes instead of casting the pointer, as data + offset may not be aligned for T. Bytes
// past the end of the input stay zero: with size 10 and offset 8, a 64-bit value gets two input
// bytes and six zeros.
template <class T>
T readFrom(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    T value{};
    if (offset < size) std::memcpy(&value, data + offset, std::min(sizeof value, size - offset));
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto v = LocalDateTime::parseIso(text)) {
        checkValue(*v);
        std::string canonical(text);
        // A date alone is 10 characters and stands for midnight, so the time isoText would write
        // is added before comparing.
        if (canonical.size() == 10) canonical += "T00:00:00";
        // Makes the comparison ignore which separator the input had at index 10, as isoText has to
        // write a T there.
        canonical[10] = 'T';
        require(v->isoText() == canonical, "parseIso reads only the forms it writes", text);
    }
    if (auto v = LocalDateTime::parseCultureText(text)) {
        checkValue(*v);
        require(v->cultureText() == withoutLeadingZeros(text),
                "parseCultureText reads only the form it writes", text);
    }

    // Seconds: out of range is refused, in range kept exactly; then a step saturates.
    const auto seconds = readFrom<std::int64_t>(data, size, 0);
    const auto fromSeconds = LocalDateTime::fromSecondsSinceEpoch(seconds);
    require(fromSeconds.has_value() == (seconds >= kMin && seconds <= kMax),
            "seconds in range and only those make a value");
    // Counts both ends, hence the + 1.
    const std::int64_t span = kMax - kMin + 1;
    // The remainder takes the sign of seconds, so span is added and the remainder taken again:
    // with a span of 10, -3 gives -3, then 7, then 7. The offset lies in 0 to span - 1, which
    // keeps the sum within kMin..kMax and the optional filled.
    const auto v = *LocalDateTime::fromSecondsSinceEpoch(kMin + ((seconds % span) + span) % span);
    checkValue(v);
    const auto step = readFrom<std::int64_t>(data, size, 8);
    const auto moved = v.plusSeconds(step);
    // The step can be any 64-bit value, so the expected sum is worked out in 128 bits, where it
    // cannot overflow before it is clamped.
    const __int128 want = std::clamp<__int128>(static_cast<__int128>(v.secondsSinceEpoch()) + step,
                                               kMin, kMax);
    require(moved.secondsSinceEpoch() == static_cast<std::int64_t>(want), "plusSeconds saturates");
    const auto movedMinutes = v.plusMinutes(step);
    const __int128 wantMinutes = std::clamp<__int128>(
        static_cast<__int128>(v.secondsSinceEpoch()) + static_cast<__int128>(step) * 60, kMin, kMax);
    require(movedMinutes.secondsSinceEpoch() == static_cast<std::int64_t>(wantMinutes),
            "plusMinutes saturates");

    // Fields: a value exactly when each is in range, and the same fields come back.
    vr::DateTimeFields f{readFrom<std::int16_t>(data, size, 16), readFrom<std::int8_t>(data, size, 18),
                         readFrom<std::int8_t>(data, size, 19), readFrom<std::int8_t>(data, size, 20),
                         readFrom<std::int8_t>(data, size, 21), readFrom<std::int8_t>(data, size, 22)};
    if (auto fromFields = LocalDateTime::fromFields(f)) {
        require(fromFields->fields() == f, "a value gives back its fields");
        checkValue(*fromFields);
    } else {
        // A refusal must have a reason among these. Any February day after the 28th counts as one
        // whatever the year, so no leap-year rule is needed here.
        require(f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
                    f.day > 31 || f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 ||
                    f.second < 0 || f.second > 59 || (f.day > 28 && f.month == 2) ||
                    (f.day == 31 && (f.month == 4 || f.month == 6 || f.month == 9 || f.month == 11)),
                "fields in range make a value");
    }
    return 0;
}
