#pragma once
// The walk over the header table as the browse shows it: its current order and filter, with a progress meter.

#include <functional>

class Meter;
class WorkArea;

// Visits every row of `hab` from its first in its current order and filter;
// the meter counts the keys and its cancel flag stops the walk (false then).
bool walkHeader(WorkArea& hab, Meter& progress, const std::function<void()>& visit);
