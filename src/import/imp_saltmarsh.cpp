/*
 * Reads a whole result file into pairs of relevé number and type, and touches the database only
 * when the file has proved usable. The field SALT97 is then added if missing, the tables are
 * locked, and each pair is written to the relevé it names. The relevé shown at the start is
 * remembered by number and shown again at the end.
 */
#include "import/imp_saltmarsh.h"

#include "foundation/ui/get_file.h"
#include "foundation/text/text_files.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "import/extenddbase.h"
#include "import/import_session.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "releves/releve_key.h"

namespace {

constexpr int kTypeWidth = 4;

// The digit test turns down signs and decimal points but lets "000" through; the value test turns
// that down.
bool wholeNumberAbove0(const std::string& word)
{
  return word.find_first_not_of("0123456789") == std::string::npos && xbase_text::val(word) > 0;
}

void writeTypes(const std::vector<std::pair<long, std::string>>& types)
{
  WorkArea& hab = *Workspace::instance().area("hab");
  for (const auto& [number, type] : types) {
    hab.seek(releveNrKey(number));
    if (!hab.found()) {
      ImportSession::log(std::to_string(number), "Releve not found in database");
      continue;
    }
    hab.putString("SALT97", codepage::ansiToOem(type));
    hab.commit();
  }
}

} // namespace

namespace saltmarsh {

std::pair<long, std::string> result(const std::string& line)
{
  const std::vector<std::string> words = xbase_text::splitWords(xbase_text::trim(line));
  // The line "12 345 Abcdef" gives {345, "Abcd"}: the first word is only tested, and the second
  // may have at most six characters, so "0000345" is refused.
  if (words.size() >= 3 && wholeNumberAbove0(words[0]) && wholeNumberAbove0(words[1]) && words[1].size() <= 6)
    return {static_cast<long>(xbase_text::val(words[1])), words[2].substr(0, kTypeWidth)};
  return {0, {}};
}

} // namespace saltmarsh

void IMP_SALTMARSH()
{
  const std::string file = GETFILE("Text files (*.txt) |*.txt|", "Select SALT97 output file to import");
  if (file.empty() || !Workspace::instance().area("hab"))
    return;
  // The whole file is read first: a file that is no result file changes nothing.
  const int handle = FOPEN_(file);
  if (handle < 0) {
    ui().alert("Unable to open '" + file + "'");
    return;
  }
  std::vector<std::pair<long, std::string>> types;
  bool binary = false;
  while (!FEOF(handle)) {
    const std::string line = FREADLINE(handle);
    binary = binary || line.find('\0') != std::string::npos;
    if (auto found = saltmarsh::result(line); found.first > 0)
      types.push_back(std::move(found));
  }
  FCLOSE_(handle);
  if (types.empty() || binary) {
    ui().alert("No SALT97 results found in '" + file + "'");
    return;
  }
  // Taken before the field is added, because that can reopen the database; for the same reason the
  // area is looked up again afterwards.
  const long current = static_cast<long>(Workspace::instance().area("hab")->getDouble("RELEVE_NR"));
  if (!addMissingFields({{"SALT97", 'C', kTypeWidth, 0}}) || Workspace::instance().area("hab")->fieldIndex("SALT97") < 0)
    return;
  {
    // The braces end the session, and with it the lock, before the relevé is shown.
    ImportSession session;
    if (!session.locked()) {
      ui().alert("Unable to lock the database; the data cannot be written to the database");
      return;
    }
    writeTypes(types);
  }
  ImportSession::showReleve(current);
}
