#include "species/brokav_conversion.h"

#include <filesystem>
#include <system_error>

#include "foundation/text/cdencode.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/backup_archive.h"
#include "species/list_folder_swap.h"
#include "species/species_list_table.h"

namespace fs = std::filesystem;

namespace {

const char* const kConvertTable = "convert.dbf";
const char* const kConvertIndex = "convert.cdx";
const char* const kOpenFailure = "Unable to create conversion list for Brokav_cz species list";
const char* const kUpdateFailure = "Unable to update conversion list for Brokav_cz species list";
// The one row that the conversion always puts right.
const char* const kStipa = "Stipa smirnovii";
constexpr int kStipaNr = 40002;

std::vector<DbfField> convertFields()
{
  return {{"OLD_NR", 'N', 5, 0}, {"OLD_NAME", 'C', 56, 0}, {"NEW_NR", 'N', 5, 0}, {"NEW_NAME", 'C', 56, 0}};
}

std::string padded(std::string name)
{
  name.resize(56, ' ');
  return name;
}

bool copyFolder(const std::string& from, const std::string& to)
{
  std::error_code ec;
  fs::remove_all(paths::toDisk(to), ec);
  fs::copy(paths::toDisk(paths::withoutSlash(from)), paths::toDisk(to), fs::copy_options::recursive, ec);
  return !ec;
}

void numberOrder(WorkArea& area, const std::string& temp, const char* tag, const char* field)
{
  CdxTagDef def;
  def.name = tag;
  def.keyExpr = std::string("str(") + field + ", 5)";
  def.keyLength = 5;
  area.createTempTag(temp, def, [field](WorkArea& a) { return cdxCharKey(numberKey(intField(a, field)), 5); });
}

// The tag old_nr, built afresh over the packed table.
bool buildConvertTag(WorkArea& convert, const std::string& cdx)
{
  CdxTagDef def;
  def.name = "old_nr";
  def.keyExpr = "str(old_nr, 5)";
  def.keyLength = 5;
  return convert.createTag(cdx, def, [](WorkArea& a) { return cdxCharKey(numberKey(intField(a, "OLD_NR")), 5); })
      .isOk();
}

} // namespace

BrokavConversion::BrokavConversion(std::string brokavFolder, std::string europeFolder, std::string tempFolder)
    : m_brokavFolder(std::move(brokavFolder)), m_europeFolder(std::move(europeFolder)),
      m_tempFolder(std::move(tempFolder))
{
}

bool BrokavConversion::openTables(const std::string& brokav, const std::string& europe)
{
  const std::string convert = paths::join(brokav, kConvertTable);
  std::remove(paths::resolve(paths::join(brokav, kConvertIndex)).c_str());
  TableStatus status;
  if (!paths::isFile(convert) && !WorkArea::create(convert, convertFields()).isOk()) {
    ui().alert(kUpdateFailure);
    return false;
  }
  m_convert = WorkArea::open(convert, "convert", {false, false}, status);
  if (!m_convert) {
    ui().alert(kUpdateFailure);
    return false;
  }
  for (m_convert->goTop(); !m_convert->eof(); m_convert->skip())
    m_converted.insert(intField(*m_convert, "OLD_NR"));
  m_brokav = WorkArea::open(paths::join(brokav, kSpeciesTable), "brokav", {false, false}, status);
  m_europe = WorkArea::open(paths::join(europe, kSpeciesTable), "europe", {false, false}, status);
  if (!m_brokav || !m_europe) {
    ui().alert(kOpenFailure);
    return false;
  }
  m_brokav->setHideDeleted(true);
  m_europe->setHideDeleted(true);
  m_europeScrambled = firstAcceptedIsScrambled(*m_europe);
  numberOrder(*m_brokav, m_tempFolder, "number", "SPECIES_NR");
  numberOrder(*m_brokav, m_tempFolder, "validnr", "VALID_NR");
  return true;
}

bool BrokavConversion::run()
{
  // The backup of the central-European list is made once, with the first table.
  const std::string europeBackup = m_europeFolder + "backup_specieslist.zip";
  if (!paths::isFile(paths::resolve(m_brokavFolder + kConvertTable)) && !paths::isFile(europeBackup) &&
      !zipFiles(europeBackup, {paths::resolve(m_europeFolder + kSpeciesTable)})) {
    ui().alert(kUpdateFailure);
    return false;
  }
  const std::string brokav = stagedFolderOf(m_brokavFolder);
  const std::string europe = stagedFolderOf(m_europeFolder);
  bool ok = copyFolder(m_brokavFolder, brokav) && copyFolder(m_europeFolder, europe) && openTables(brokav, europe);
  if (ok) {
    if (!brokavReadable())
      scrambleBrokav(false);
    for (m_europe->goTop(); !m_europe->eof(); m_europe->skip())
      convertRow();
    fixStipa();
    if (brokavReadable())
      scrambleBrokav(true);
  }
  // The lists close before the table is packed, so that the table is the
  // newest file afterwards and the next scan finds it up to date.
  for (auto* area : {&m_europe, &m_brokav})
    if (*area && !(*area)->close().isOk())
      ok = false;
  if (ok)
    ok = m_convert->pack().isOk() && buildConvertTag(*m_convert, paths::join(brokav, kConvertIndex));
  if (m_convert && !m_convert->close().isOk())
    ok = false;
  // The lists' name tags are rebuilt from the changed rows at their next opening.
  for (const std::string& folder : {brokav, europe})
    std::remove(paths::resolve(paths::join(folder, kSpeciesIndex)).c_str());
  ok = ok && replaceFolder(m_europeFolder, europe) && replaceFolder(m_brokavFolder, brokav);
  std::error_code ec;
  fs::remove_all(paths::toDisk(brokav), ec);
  fs::remove_all(paths::toDisk(europe), ec);
  return ok;
}

std::string BrokavConversion::brokavName() { return trimRight(m_brokav->getString("ABBREVIAT")); }

std::string BrokavConversion::europeName()
{
  const std::string stored = m_europe->getString("ABBREVIAT");
  return trimRight(m_europeScrambled ? CDDECODE(stored, kScramblerKey) : stored);
}

// Judged as the opening of a list judges protection: on the first accepted
// row, since a synonym's short name is its valid taxon's and never tells.
bool BrokavConversion::brokavReadable()
{
  const bool readable = !firstAcceptedIsScrambled(*m_brokav);
  m_brokav->setOrder("number");
  return readable;
}

void BrokavConversion::scrambleBrokav(bool scramble)
{
  m_brokav->setOrder("");
  for (m_brokav->goTop(); !m_brokav->eof(); m_brokav->skip()) {
    const std::string name = m_brokav->getString("ABBREVIAT");
    m_brokav->putString("ABBREVIAT", scramble ? CDENCODE(name, kScramblerKey) : CDDECODE(name, kScramblerKey));
  }
  m_brokav->commit();
  m_brokav->setOrder("number");
}

void BrokavConversion::addConversion(int oldNr, const std::string& oldName, int newNr, const std::string& newName)
{
  if (!m_converted.insert(oldNr).second)
    return;
  m_convert->appendBlank();
  m_convert->putDouble("OLD_NR", oldNr);
  m_convert->putString("OLD_NAME", oldName);
  m_convert->putDouble("NEW_NR", newNr);
  m_convert->putString("NEW_NAME", newName);
  m_convert->commit();
}

void BrokavConversion::convertRow()
{
  const std::string name = europeName();
  const int number = intField(*m_europe, "SPECIES_NR");
  m_brokav->setOrder("number");
  m_brokav->seek(numberKey(number));
  if (m_brokav->found()) {
    if (intField(*m_brokav, "VALID_NR") != intField(*m_europe, "VALID_NR"))
      matchOtherValidNr(name);
  } else if (number == intField(*m_europe, "VALID_NR")) {
    matchByName(name);
  } else {
    m_brokav->seek(numberKey(intField(*m_europe, "VALID_NR")));
    if (m_brokav->found())
      appendToBrokav(name);
  }
}

void BrokavConversion::matchOtherValidNr(const std::string& name)
{
  const int valid = intField(*m_europe, "VALID_NR");
  m_brokav->setOrder("validnr");
  for (m_brokav->seek(numberKey(valid)); m_brokav->found() && !m_brokav->eof() &&
                                        intField(*m_brokav, "VALID_NR") == valid;
       m_brokav->skip()) {
    if (brokavName() == name) {
      addConversion(intField(*m_europe, "SPECIES_NR"), "\"" + name + "\"", intField(*m_brokav, "SPECIES_NR"),
                    brokavName());
      break;
    }
  }
  m_brokav->setOrder("number");
}

void BrokavConversion::matchByName(const std::string& name)
{
  for (m_brokav->goTop(); !m_brokav->eof(); m_brokav->skip()) {
    if (brokavName().compare(0, name.size(), name) != 0)
      continue;
    addConversion(intField(*m_europe, "SPECIES_NR"), "\"" + name + "\"", intField(*m_brokav, "SPECIES_NR"),
                  brokavName());
    if (m_brokav->getBool("SYNONYM") != m_europe->getBool("SYNONYM")) {
      m_europe->putDouble("SPECIES_NR", intField(*m_brokav, "SPECIES_NR"));
      m_europe->putString("LETTERCODE", m_brokav->getString("LETTERCODE"));
      m_europe->putString("SHORTNAME", m_brokav->getString("SHORTNAME"));
      const std::string taken = padded(brokavName());
      m_europe->putString("ABBREVIAT", m_europeScrambled ? CDENCODE(taken, kScramblerKey) : taken);
      m_europe->putBool("SYNONYM", m_brokav->getBool("SYNONYM"));
      m_europe->putDouble("VALID_NR", intField(*m_brokav, "VALID_NR"));
      m_europe->commit();
    }
    return;
  }
  appendToBrokav(name);
}

void BrokavConversion::appendToBrokav(const std::string& name)
{
  m_brokav->appendBlank();
  m_brokav->putDouble("SPECIES_NR", intField(*m_europe, "SPECIES_NR"));
  m_brokav->putString("LETTERCODE", m_europe->getString("LETTERCODE"));
  m_brokav->putString("SHORTNAME", m_europe->getString("SHORTNAME"));
  m_brokav->putString("ABBREVIAT", name);
  m_brokav->putBool("SYNONYM", m_europe->getBool("SYNONYM"));
  m_brokav->putDouble("VALID_NR", intField(*m_europe, "VALID_NR"));
  m_brokav->commit();
}

void BrokavConversion::fixStipa()
{
  // The fixed number goes to the Stipa row only while no other row has it:
  // two rows of one number would make the list's numbers ambiguous.
  bool numberTaken = false;
  for (m_europe->goTop(); !m_europe->eof() && !numberTaken; m_europe->skip())
    numberTaken = intField(*m_europe, "SPECIES_NR") == kStipaNr;
  for (m_europe->goTop(); !m_europe->eof(); m_europe->skip()) {
    const int number = intField(*m_europe, "SPECIES_NR");
    if (europeName() != kStipa || number == kStipaNr)
      continue;
    addConversion(number, kStipa, kStipaNr, kStipa);
    if (numberTaken)
      continue;
    numberTaken = true;
    m_europe->putDouble("SPECIES_NR", kStipaNr);
    m_europe->putString("LETTERCODE", "STIPSMI");
    m_europe->putString("SHORTNAME", kStipa);
    m_europe->putString("ABBREVIAT", m_europeScrambled ? CDENCODE(padded(kStipa), kScramblerKey) : kStipa);
    m_europe->putBool("SYNONYM", false);
    m_europe->putDouble("VALID_NR", kStipaNr);
    m_europe->commit();
  }
}
