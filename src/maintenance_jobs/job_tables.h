#pragma once
// What the maintenance jobs share: their result, tables opened directly, fields read and written as text and numbers.

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class WorkArea;
struct DbfField;

// The outcome of one job: whether it ran through, and what it says at its end
// ("Klaar", "Ready" or the reason it stopped).
struct JobResult
{
  bool ok = false;
  std::string message;

  static JobResult done(const std::string& message = "Ready") { return {true, message}; }
  static JobResult failed(const std::string& message) { return {false, message}; }
};

namespace jobs {

// Opens a table of its own (not through the open-database list), exclusive
// unless `readOnly`; nullptr with the reason in `error`.
std::unique_ptr<WorkArea> openTable(const std::string& path, std::string& error, bool readOnly = false);
// The tables named by the first two arguments, the first read-only, the
// second writable when `writeSecond`; false with `error` set (nothing open).
bool openTwo(const std::vector<std::string>& args, std::unique_ptr<WorkArea>& first,
             std::unique_ptr<WorkArea>& second, bool writeSecond, std::string& error);
// A text field of the current record as ANSI without trailing blanks; empty when the table lacks it.
std::string text(const WorkArea& area, const std::string& field);
// Writes an ANSI text (stored in the OEM code page), a number field as its
// value. A number its field cannot hold leaves the field as it was and is
// noted for takeRefusals.
void put(WorkArea& area, const std::string& field, const std::string& value);
void put(WorkArea& area, const std::string& field, double value);
// The numbers refused since the last call, each as "Record <n>: " and the
// refusal naming field and value; the list is emptied.
std::vector<std::string> takeRefusals();
long number(const WorkArea& area, const std::string& field);
bool has(const WorkArea& area, const std::string& field);
// The words of a text, split at blanks.
std::vector<std::string> words(const std::string& text);
// Writes `lines` to `file`, each ended by CR LF; false when it cannot be written.
bool writeLines(const std::string& file, const std::vector<std::string>& lines);

// New numbers from `first` upwards, skipping every number in `taken`, to
// which each number given is added (pools sharing the set never clash).
class NumberPool
{
public:
  NumberPool(long first, std::set<long>& taken) : m_next(first), m_taken(taken) {}
  long next();

private:
  long m_next;
  std::set<long>& m_taken;
};

// Creates the new table `path` aside (under path + "_new.dbf"), lets `fill`
// write it, and only then renames it into place; false with `error` set.
bool buildAside(const std::string& path, const std::vector<DbfField>& fields,
                const std::function<bool(WorkArea& area, std::string& error)>& fill, std::string& error);
// The numbers of `field` over the whole table.
std::set<long> numbersOf(WorkArea& area, const std::string& field);

} // namespace jobs
