#pragma once

#include "sim/Simulation.h"

#include <atomic>
#include <cstdint>
#include <thread>

// A bar on standard error once a run lasts longer than a second, if that is a terminal: as wide
// as the terminal is at each moment, with the games per second and the time left.
class ProgressBar {
public:
    ProgressBar(const Simulation::Progress& progress, std::int64_t total);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

private:
    std::atomic<bool> finished_ {false};
    bool shown_ = false;
    std::thread thread_;
};
