#pragma once
// IMP_BOSDYNAM: relevés of a reserve (and year) of the forest-dynamics project database added to the open database.

#include <functional>
#include <string>
#include <utility>
#include <vector>

class OdbcConnection;

// The choice of the dialog Import_Bosdynamiek: the reserve's code (popup
// list 7, a whole number) and a year (0 for every year).
struct BosdynamChoice
{
  std::string reserve;
  long year = 0;
};

namespace bosdynam {
// The database's path: [Bosdynamiek] Database of the program's ini file.
inline constexpr const char* kSection = "Bosdynamiek";
inline constexpr const char* kKey = "Database";
std::string databasePath();
// The reserves offered: code + " - " + description of every row of popup list 7.
std::vector<std::string> reserveChoices();
// The code of a reserve choice: its text before " - ".
std::string reserveCode(const std::string& choice);
// The check of Import: "Reservaatcode is verplicht" without a reserve.
bool choiceOke(const BosdynamChoice& choice);
// The dialog: false on Cancel. Without one installed nothing is imported.
std::function<bool(BosdynamChoice&)>& dialog();
// Imports the chosen relevés from an open project database.
bool importChoice(OdbcConnection& connection, const BosdynamChoice& choice);
// The layer of a layer code of the project ("b1" 1 ... "m " 9), 0 for any other.
int layerOf(const std::string& code);
// DATE of year, month and day: yyyymmdd, cut at the first part out of range.
std::string dateOf(long year, long month, long day);
} // namespace bosdynam

// No import code reaches it.
void IMP_BOSDYNAM();
