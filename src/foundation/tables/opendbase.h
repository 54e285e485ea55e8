#pragma once
// The one way the program opens tables (with retries and index repair), the lock-and-retry rule, and fixed table sets.

#include <memory>
#include <string>
#include <vector>

#include "foundation/tables/index_def.h"

class Meter;
class WorkArea;
struct TagBinding;

// Opens `file` (".dbf" added when it has no extension) under `alias` and,
// with definitions, its index tags. Tag 1 is then active. The .cdx is built
// when it is missing or empty, and built anew when the engine finds it
// damaged or behind its table (its file time says nothing): always aside,
// put in place while this open holds the table alone. An index that another
// handle (ours or another engine's) has open is never erased or rebuilt:
// one behind its table is used as it is, otherwise the open fails, and the
// run log tells. `newArea` is kept for the callers; every open takes an
// area of its own, and nothing is left for `skipIndexCheck` to skip.
bool OPENDBASE(const std::string& file, const std::string& alias, bool newArea = true, bool shared = true,
               bool unused = false, bool readOnly = false, const std::vector<IndexDef>& defs = {},
               bool skipIndexCheck = false);
// Opens one table with the retries of a shared or exclusive open.
bool OPENDBASE_(const std::string& file, const std::string& alias, bool newArea, bool shared, bool readOnly);

// Mode 1 locks the current record (with `release` false other record locks
// stay), mode 2 the whole table, mode 3 appends a blank record. Retries, then
// asks "Network error"; false when the user answers No.
bool NETLOCK(int mode, bool release = true);
// NETLOCK `mode` in the area open under `alias`; the selected area stays selected.
bool netlockArea(const std::string& alias, int mode);
// Builds one tag in the current work area, under `meter` when given.
bool BUILDINDEX(const IndexDef& def, Meter* meter = nullptr);
// True when some handle, in this process or another, ours or another
// engine's, has the table open: probed with an exclusive open that is
// closed again at once. Erasing the file says nothing here, since an open
// file can be erased.
bool TABLEINUSE(const std::string& file);
// True when file 1 was modified after file 2 (full time resolution).
bool RECENTER(const std::string& file1, const std::string& file2);

// Opens the four tables of a second relevé database as _hab, _abu, _rem and
// "_" + the provenance alias; `message` tells what failed.
bool OPENSECOND(const std::string& folder, bool shared, bool readOnly, std::string& message,
                const std::string& adminTable = "QdAdmin", const std::string& adminAlias = "admin01");
bool OPENASSOCIA(const std::string& folder);
void CLOSEASSOCIA();

// The key and FOR callbacks of a tag, compiled from its texts over `area`.
// False with `error` set when a text does not compile.
bool bindTag(WorkArea& area, const IndexDef& def, TagBinding& binding, char& keyType, int& keyLength,
             std::string& error);

// Attempts and pauses of the lock and open retries (shortened by tests).
struct RetryTiming
{
  int lockAttempts = 5;
  int lockDelayMs = 250;
  int openRetries = 5;
  int openDelayMs = 100;
};
RetryTiming& retryTiming();
