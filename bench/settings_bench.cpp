// Settings store costs on a real file in a temporary folder. Goals: a read at most ~50 ns, a
// write (reaching the database) at most ~100 us.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"
#include "engine/settings_store.hpp"

namespace vr {
namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 64;

// Owns a fresh folder for as long as it lives. path_ is set only when mkdtemp succeeds, and the
// destructor deletes nothing while it is empty.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/settings-bench-XXXXXX";
        // mkdtemp writes the real name over the six X's in place, so pattern must be a writable
        // buffer and names the folder only after the call.
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    fs::path file() const { return path_ / "settings.db"; }

private:
    fs::path path_;
};

std::vector<std::string> keyNames() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("bench.key" + std::to_string(i));
    return keys;
}

/// A store on a real file holding kKeys ints, kKeys floats and kKeys strings.
struct Filled {
    Filled() : store(log), keys(keyNames()) {
        store.open(folder.file());
        for (const auto& key : keys) {
            store.setInt(key, 1);
            store.setFloat(key + ".f", 0.5f);
            store.setString(key + ".s", "a player name");
        }
    }
    // Members are built in this order and destroyed in reverse: the store needs the log at
    // construction, and it is gone before the folder is deleted.
    TempFolder folder;
    Log log;
    SettingsStore store;
    std::vector<std::string> keys;
};

void BM_SettingsWriteInt(benchmark::State& state) {
    Filled filled;
    std::int32_t value = 0;
    // Counting up makes each pass write a different number from the pass before.
    for (auto _ : state) filled.store.setInt("bench.key7", ++value);
}
BENCHMARK(BM_SettingsWriteInt);

void BM_SettingsWriteString64(benchmark::State& state) {
    Filled filled;
    std::string value(64, 'a');
    for (auto _ : state) {
        // Changing one byte makes each write differ from the last while the length stays 64.
        ++value[0];
        filled.store.setString("bench.key7.s", value);
    }
}
BENCHMARK(BM_SettingsWriteString64);

void BM_SettingsWriteIntThenFlush(benchmark::State& state) {
    Filled filled;
    std::int32_t value = 0;
    for (auto _ : state) {
        filled.store.setInt("bench.key7", ++value);
        // The flush is inside the timed loop, so each pass pays for both calls.
        filled.store.flush();
    }
}
BENCHMARK(BM_SettingsWriteIntThenFlush)->Unit(benchmark::kMicrosecond);

void BM_SettingsReadInt(benchmark::State& state) {
    Filled filled;
    // The views are made before timing starts and point into filled.keys, which must stay
    // unchanged while they are used.
    const std::vector<std::string_view> keys(filled.keys.begin(), filled.keys.end());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filled.store.getInt(keys[i]));
        // Steps through all 64 keys and wraps from 63 to 0, so the reads don't repeat one key.
        i = (i + 1) % keys.size();
    }
}
BENCHMARK(BM_SettingsReadInt);

void BM_SettingsReadAbsentKey(benchmark::State& state) {
    Filled filled;
    for (auto _ : state) benchmark::DoNotOptimize(filled.store.getInt("bench.absent", 3));
}
BENCHMARK(BM_SettingsReadAbsentKey);

void BM_SettingsFindString(benchmark::State& state) {
    Filled filled;
    for (auto _ : state) benchmark::DoNotOptimize(filled.store.findString("bench.key7.s"));
}
BENCHMARK(BM_SettingsFindString);

void BM_SettingsOpen192Keys(benchmark::State& state) {
    Filled filled;
    for (auto _ : state) {
        // Construction, open, one lookup and destruction are all timed; the 192 keys are Filled's
        // 64 names times three kinds.
        SettingsStore store(filled.log);
        store.open(filled.folder.file());
        benchmark::DoNotOptimize(store.hasKey("bench.key0"));
    }
}
BENCHMARK(BM_SettingsOpen192Keys)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vr
