/*
 * Builds two small dBASE tables for tests, both along the same path: create the file with its
 * fields, open it, append a blank record, put values into it, and close. The folder is joined to
 * the file name as it stands, so it must end in a separator.
 */
#include "water_board_fixture.h"

#include "platform/table/work_area.h"

namespace water_board {

void writeConversion(const std::string& listFolder)
{
  const std::string table = listFolder + "daduvuz.dbf";
  WorkArea::create(table, {{"QD_CODE", 'C', 8, 0}, {"EB_CODE", 'C', 10, 0}, {"WET_NAAM", 'C', 60, 0}});
  TableStatus status;
  auto area = WorkArea::open(table, "fill", {false, false}, status);
  const char* const rows[][3] = {{"CALL_VUL", "CALLVULG", "Calluna vulgaris"},
                                 {"ERIC_TET", "ERICTETR", "Erica tetralix"},
                                 {"FEST_RUB", "FESTRUBR", "Festuca rubra"},
                                 {"MOLI_LIT", "MOLILITO", "Molinia litoralis"}};
  for (const auto& row : rows) {
    // Comes before the puts, which fill the record it adds; without it the four rows would not get
    // a record each.
    area->appendBlank();
    area->putString("QD_CODE", row[0]);
    area->putString("EB_CODE", row[1]);
    area->putString("WET_NAAM", row[2]);
  }
  area->close();
}

void writeCoverTable(const std::string& popupFolder)
{
  const std::string table = popupFolder + "daduvuz_bedekkingschalen.dbf";
  WorkArea::create(table, {{"SCHAALID", 'C', 2, 0}, {"QD_CODE", 'C', 2, 0}, {"EB_CODE", 'C', 4, 0}, {"EB_NUM", 'N', 1, 0}});
  TableStatus status;
  auto area = WorkArea::open(table, "fill", {false, false}, status);
  area->appendBlank();
  area->putString("SCHAALID", "01");
  area->putString("QD_CODE", "3");
  area->putString("EB_CODE", "3");
  area->putDouble("EB_NUM", 4);
  // Only two fields are put, so EB_CODE and EB_NUM stay blank here, unlike the "3" and 4 of the
  // first record.
  area->appendBlank();
  area->putString("SCHAALID", "01");
  area->putString("QD_CODE", "+");
  area->close();
}

} // namespace water_board
