#include "species/species_list_import.h"

#include <algorithm>
#include <utility>

#include "foundation/tables/area_context.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "foundation/ui/name_checks.h"
#include "foundation/ui/ui.h"
#include "platform/codepage/codepage.h"
#include "platform/codepage/dbase_code_page.h"
#include "platform/table/dbf_value.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_transform.h"
#include "platform/xbase/xb_value.h"

namespace {

WorkArea* source() { return Workspace::instance().area(kImportSource); }

bool holdsText(const WorkArea& area, const std::string& field)
{
  const int i = area.fieldIndex(field);
  if (i < 0)
    return false;
  const char type = area.fields()[static_cast<size_t>(i)].type;
  return type == 'C' || type == 'M';
}

// The check's word in the status text and the question.
const char* wordOf(UniqueCheck check)
{
  switch (check) {
  case UniqueCheck::Numbers: return "numbers (2)";
  case UniqueCheck::Codes: return "codes (2)";
  case UniqueCheck::Names: return "name(s)";
  }
  return "";
}

} // namespace

bool PROPERIMPFILE(const std::string& file)
{
  TableStatus status;
  WorkArea* area = Workspace::instance().open(file, kImportSource, {false, true}, status);
  bool proper = area != nullptr;
  // The field names go into the list's work as names; a table whose names
  // no dBase program could have written is not taken.
  if (area)
    for (const DbfField& f : area->fields())
      proper = proper && isFieldName(f.name);
  if (!proper) {
    Workspace::instance().close(kImportSource);
    ui().alert(codepage::upper(file) + " is not a proper file!\r\nThe format of the file must be dBaseIII");
  }
  return proper;
}

std::vector<std::string> POPULATECOMBO()
{
  std::vector<std::string> names;
  if (const WorkArea* area = source())
    for (const DbfField& f : area->fields())
      names.push_back(f.name);
  return names;
}

bool VALIDFIELDS(const SpeciesListImport& choice)
{
  const WorkArea* area = source();
  if (!area)
    return false;
  const struct
  {
    bool used;
    const std::string& field;
    const char* refusal;
  } checks[] = {
      {choice.codes, choice.codeField, "' can not hold species codes!"},
      {choice.commonNames, choice.commonField, "' can not hold common names!"},
      {true, choice.nameField, "' can not hold species names!"},
  };
  for (const auto& check : checks) {
    if (check.used && !holdsText(*area, check.field)) {
      ui().alert("Field '" + check.field + check.refusal);
      return false;
    }
  }
  return true;
}

bool ISUNIQUE(UniqueCheck check, const std::function<std::string(const WorkArea&)>& key,
              const std::function<bool(const WorkArea&)>& condition,
              const std::function<void(const std::string&)>& say)
{
  WorkArea* area = source();
  if (!area)
    return false;
  const auto status = [&say](const std::string& text) {
    if (say)
      say(text);
  };
  status("Building index...");
  std::vector<std::string> keys;
  for (area->goTop(); !area->eof(); area->skip())
    if (!condition || condition(*area))
      keys.push_back(key(*area));
  std::stable_sort(keys.begin(), keys.end());
  const std::string word = wordOf(check);
  status("Checking species " + word + "...");
  bool unique = true;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i] != keys[i - 1])
      continue;
    unique = false;
    if (ui().yesNo("Species " + word + " '" + codepage::oemToAnsi(xbase_text::trim(keys[i])) + "' is not unique!\r\n" +
                   "Do you want abort this operation?"))
      break;
  }
  return unique;
}

std::string sourceText(const WorkArea& area, const std::string& field)
{
  const int i = area.fieldIndex(field);
  if (i < 0)
    return {};
  XbValue value;
  readFieldValue(area, i, value);
  const char type = area.fields()[static_cast<size_t>(i)].type;
  // An empty date has no text of its own.
  if (type == 'D' && area.getDate(i).isEmpty())
    return {};
  // Text comes in the tables' page, from the page the source declares.
  if (type == 'C' || type == 'M')
    return codepage::ansiToOem(codepage::tableTextToAnsi(xbpicture::valueText(value), area.codePage()));
  return xbpicture::valueText(value);
}

bool sourceEmpty(const WorkArea& area, const std::string& field)
{
  const int i = area.fieldIndex(field);
  if (i < 0)
    return true;
  switch (area.fields()[static_cast<size_t>(i)].type) {
  case 'L':
    return !area.getBool(i);
  case 'N':
  case 'F':
    return area.getDouble(i) == 0;
  default:
    return xbase_text::trim(sourceText(area, field)).empty();
  }
}

double sourceNumber(const WorkArea& area, const std::string& field)
{
  return xbase_text::val(sourceText(area, field));
}
