#pragma once
// The speed a benchmark is to meet, printed beside its figure.

#include <benchmark/benchmark.h>

#include <string>

// Shows "target < `target`" (for example "30 ms") after the benchmark's figures.
inline void showTarget(benchmark::State& state, const std::string& target)
{
  state.SetLabel("target < " + target);
}

// For a benchmark that measures without a figure to meet.
inline void showNoTarget(benchmark::State& state) { state.SetLabel("no target set"); }
