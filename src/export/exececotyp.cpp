/*
 * Writes the settings file of the ecotype program into its folder and then starts the program
 * there. settingLines supplies value and label pairs, EXECECOTYP lays them out in fixed columns,
 * and only a committed file leads to a start. The result tells that the program was started, not
 * how its run ended.
 */
#include "export/exececotyp.h"

#include <string>
#include <utility>
#include <vector>

#include "export/text_export.h"
#include "foundation/files/aside_file.h"
#include "foundation/office/myrun.h"
#include "foundation/ui/ui.h"
#include "foundation/settings/vegtool_settings.h"
#include "platform/paths/paths.h"

namespace {

using text_export::padLeft;
using text_export::padRight;

constexpr size_t kValueWidth = 40;
constexpr size_t kNumberWidth = 6;

// Right-aligns the number in 6 places: 5 becomes five blanks and "5".
std::string numberValue(long value) { return padLeft(text_export::number(value), kNumberWidth); }

// {value, label} of the thirteen lines, the paths as the program names them.
std::vector<std::pair<std::string, std::string>> settingLines(long lastReleve)
{
  // Only the last relevé number varies; the other values are fixed here.
  return {
      {"c:\\vegtool\\opn\\QDEXPORT.OPN", "Opnamen-bestand"},
      {"c:\\vegtool\\uitvoer\\QDEXPORT.ECT", "Uitvoerbestand"},
      {"N", "Wel/niet uitvoer voor QUADRELL maken"},
      {"C:\\VEGTOOL\\UITVOER\\QDEXPORT.QDE", "QUADRELL-Uitvoerbestand"},
      {"N", "Wel/niet plantengegevens in de uitvoer"},
      {"B", "Beknopte of Uitgebreide versie bedekkingsmatrices"},
      {"N", "Wel/niet IPI gebruiken bij eco-bepaling"},
      {"N", "Wel/niet losse opnamen toedelen"},
      {numberValue(1), "Begin-opname"},
      {numberValue(lastReleve), "Eind-opname"},
      {numberValue(5), "Minimumverschil voor eenduidige toed."},
      {numberValue(5), "Ondergrens obl.brak/zilt voor zout"},
      {numberValue(2), "Wijze van weging bedekking"},
  };
}

} // namespace

bool EXECECOTYP(long lastReleve)
{
  const std::string folder = vegtool_settings::folder();
  // The folder has to exist before the file in it can be opened.
  text_export::makeFolderOf(paths::join(folder, "ecotyp.stu"));
  AsideFile stu(paths::join(folder, "ecotyp.stu"));
  if (!stu.isOpen())
    return false;
  for (const auto& [value, label] : settingLines(lastReleve))
    stu.stream() << padRight(value, kValueWidth) << label << "\r\n";
  // The closing "J" stands on a line of its own, without a line end.
  stu.stream() << "J";
  // The commit comes before the start, so the program finds the finished settings.
  if (!stu.commit())
    return false;
  const std::vector<std::string> command = vegtool_settings::ecotypCommand();
  const ProgramRun run = startProgram(command, folder);
  if (!run.started)
    ui().stop("Unable to start " + command.back() + "\r\n" + run.error);
  return run.started;
}
