// `--report`: what a run cost, printed at its end in a stable form, a figure a line:
//
//   vanride report (headless)
//   frames              12345
//   real seconds        205.750   (simulated)
//   scaled seconds      190.100   (simulated)
//   wall seconds        0.412
//   speed               499.4x real time
//   frame ms median     0.0021    (wall clock per engine frame; a headless frame takes
//   frame ms p95        0.0045     microseconds, hence the fourth decimal)
//   frame ms p99        0.0090
//   peak memory MB      45.2      (VmHWM)
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ReportFigures {
    std::uint64_t frames = 0;
    double realSeconds = 0, scaledSeconds = 0;  // simulated
    double wallSeconds = 0;
    double medianMs = 0, p95Ms = 0, p99Ms = 0;  // wall clock per engine frame
    std::optional<double> peakMemoryMb;         // none where /proc has no VmHWM
};

/// Peak resident memory of this process (VmHWM), MB.
std::optional<double> peakMemoryMb();
/// Nearest-rank percentile (0..100) of unsorted samples; 0 for none.
double percentile(std::vector<double> samples, double p);

class RunReport {
public:
    /// The wall clock starts now.
    RunReport();
    void addFrame(double wallSeconds) { frames_.push_back(wallSeconds); }
    ReportFigures figures(double realSeconds, double scaledSeconds) const;
    static std::string format(const ReportFigures& figures, const std::string& mode);

private:
    std::chrono::steady_clock::time_point start_;
    std::vector<double> frames_;
};

}  // namespace app
