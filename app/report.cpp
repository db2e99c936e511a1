/*
 * Measures what a run cost and prints it as a fixed block of text. A RunReport stamps the steady
 * clock when it is built and collects frame times in seconds through addFrame; figures() turns
 * them into milliseconds and adds the memory peak, and format() lays the result out. The simulated
 * seconds come from the caller, so the speed line sets them against the clock started in the
 * constructor.
 */
#include "app/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace app {

std::optional<double> peakMemoryMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (!line.starts_with("VmHWM:")) continue;
        long kb = 0;
        // The number follows in kB after blanks, which %ld skips: 46285 kB gives 45.2 MB.
        if (std::sscanf(line.c_str() + 6, "%ld", &kb) == 1 && kb > 0) return static_cast<double>(kb) / 1024.0;
    }
    return std::nullopt;
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    // p95 of 10 samples: ceil(9.5) is rank 10, so index 9. p = 0 gives rank 0, which the clamp
    // lifts to the first sample.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(samples.size())));
    const std::size_t index = std::clamp<std::size_t>(rank, 1, samples.size()) - 1;
    // Only the element at index needs its sorted place. samples is a copy, so the caller's order
    // stays.
    std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(index), samples.end());
    return samples[index];
}

RunReport::RunReport() : start_(std::chrono::steady_clock::now()) {}

ReportFigures RunReport::figures(double realSeconds, double scaledSeconds) const {
    ReportFigures f;
    f.frames = frames_.size();
    f.realSeconds = realSeconds;
    f.scaledSeconds = scaledSeconds;
    f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    f.medianMs = percentile(frames_, 50) * 1000;
    f.p95Ms = percentile(frames_, 95) * 1000;
    f.p99Ms = percentile(frames_, 99) * 1000;
    f.peakMemoryMb = peakMemoryMb();
    return f;
}

std::string RunReport::format(const ReportFigures& f, const std::string& mode) {
    char buffer[768];
    const double speed = f.wallSeconds > 0 ? f.realSeconds / f.wallSeconds : 0;
    char memory[32] = "unknown";
    if (f.peakMemoryMb) std::snprintf(memory, sizeof memory, "%.1f", *f.peakMemoryMb);
    std::snprintf(buffer, sizeof buffer,
                  "vanride report (%s)\n"
                  "frames              %llu\n"
                  "real seconds        %.3f   (simulated)\n"
                  "scaled seconds      %.3f   (simulated)\n"
                  "wall seconds        %.3f\n"
                  "speed               %.1fx real time\n"
                  "frame ms median     %.4f  (wall clock per engine frame)\n"
                  "frame ms p95        %.4f\n"
                  "frame ms p99        %.4f\n"
                  "peak memory MB      %s   (VmHWM)\n",
                  mode.c_str(), static_cast<unsigned long long>(f.frames), f.realSeconds, f.scaledSeconds,
                  f.wallSeconds, speed, f.medianMs, f.p95Ms, f.p99Ms, memory);
    return buffer;
}

}  // namespace app
