#pragma once
// Runs the pieces of one long job (a tag build's keys and sorts) on several threads at once.

#include <cstddef>
#include <functional>

class ParallelWork
{
public:
  // Threads one run spreads over: the machine's cores, at most eight, so
  // that a build leaves room for the rest of the machine (a tag build runs
  // at most two at once: one tag's sort beside the writing of another).
  static size_t threads();
  // Calls piece(i) once for every i in [0, count): the calling thread and up
  // to threads() - 1 helpers take pieces in turn until none is left. Returns
  // once every piece is done; the first exception a piece throws is thrown
  // again here, after the others have finished.
  static void run(size_t count, const std::function<void(size_t)>& piece);
};
