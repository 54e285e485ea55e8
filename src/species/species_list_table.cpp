#include "species/species_list_table.h"

#include <cmath>
#include <cstdio>

#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"

std::vector<DbfField> newListFields()
{
  return {{"SPECIES_NR", 'N', 5, 0}, {"LETTERCODE", 'C', 7, 0}, {"SHORTNAME", 'C', 22, 0}, {"ABBREVIAT", 'C', 56, 0},
          {"NATIVENAME", 'C', 56, 0}, {"AUTHOR", 'M', 10, 0},   {"SYNONYM", 'L', 1, 0}};
}

std::string numberKey(int n)
{
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%5d", n);
  return std::string(buffer).substr(0, 5);
}

int intField(const WorkArea& area, const char* field)
{
  return area.fieldIndex(field) < 0 ? 0 : static_cast<int>(std::lround(area.getDouble(field)));
}

std::string trimRight(std::string text)
{
  const size_t last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

std::string textField(const WorkArea& area, const char* field)
{
  return area.fieldIndex(field) < 0 ? std::string() : trimRight(codepage::oemToAnsi(area.getString(field)));
}

bool firstAcceptedIsScrambled(WorkArea& area)
{
  area.setOrder("");
  area.goTop();
  while (!area.eof() && area.getBool("SYNONYM"))
    area.skip();
  return !area.eof() && area.getString("SHORTNAME").substr(0, 3) != area.getString("ABBREVIAT").substr(0, 3);
}

std::string memoOrText(const WorkArea& area, const char* field)
{
  if (area.fieldIndex(field) < 0)
    return {};
  const DbfField& f = area.fields()[static_cast<size_t>(area.fieldIndex(field))];
  std::string text;
  if (f.type == 'M') {
    if (!area.getMemo(field, text).isOk())
      text.clear();
  } else {
    text = area.getString(field);
  }
  return trimRight(codepage::oemToAnsi(text));
}
