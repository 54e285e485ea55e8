/*
 * Spreads numbered pieces over the calling thread and its helpers, which draw the next number from
 * one shared counter until it reaches the count.
 */
#include "platform/table/parallel_work.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMaxThreads = 8;

}  // namespace

size_t ParallelWork::threads()
{
  static const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMaxThreads);
  return count;
}

void ParallelWork::run(size_t count, const std::function<void(size_t)>& piece)
{
  std::atomic<size_t> next{0};
  std::mutex failure;
  std::exception_ptr first;
  auto work = [&] {
    for (size_t i; (i = next.fetch_add(1)) < count;) {
      // Caught here because an exception leaving a helper's function would end the program; the
      // thread goes on with its next piece.
      try {
        piece(i);
      } catch (...) {
        const std::lock_guard<std::mutex> lock(failure);
        if (!first)
          first = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  const size_t wanted = std::min(threads(), count);
  for (size_t t = 1; t < wanted; ++t) {
    try {
      helpers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the pieces
    }
  }
  work();
  // The helpers use this call's locals by reference, so they must end before it returns or throws.
  for (std::thread& t : helpers)
    t.join();
  if (first)
    std::rethrow_exception(first);
}
