#pragma once
// The array file: one value (as a rule a nested array of texts, numbers and logicals) in the program's own binary form.

#include <cstdio>
#include <string>

#include "platform/xbase/xb_value.h"

// Writes `value` to a new (or truncated) file. False when the file cannot be
// created or written. The message flag is accepted and has no effect.
bool CDASAVE(const std::string& fileName, const XbValue& value, bool message = true);

// The value stored in the file; nil when it cannot be opened. The message
// flag is accepted and has no effect.
XbValue CDARESTORE(const std::string& fileName, bool message = true);

// Writes one value at the current position of `file`. False when a write fails.
bool AXSAVE(std::FILE* file, const XbValue& value);

// Reads one value at the current position of `file`; what the file lacks
// comes back as nil.
XbValue AXREST(std::FILE* file);
