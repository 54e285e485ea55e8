#pragma once
// DELRELEVES and PACKDATABASE: removing marked relevés, a range and a list of relevés from the open database.

#include <functional>
#include <string>
#include <vector>

// What the delete dialog gathered: a range {lowest, highest} (0, 0 for none) and a list of numbers.
struct DeleteChoice
{
  long lowest = 0;
  long highest = 0;
  std::vector<long> list;
};

// "Delete_Releves", installed by the GUI: false on Cancel. `marked` is the
// number of relevés marked in the browse; the dialog shows deleteCount.
extern std::function<bool(long marked, DeleteChoice& choice)> deleteRelevesDialog;

// The number the dialog announces: marked + (highest - lowest, + 1 when both
// are above 0) + the list's length. Marks inside the range count twice.
long deleteCount(long marked, const DeleteChoice& choice);
// The text of the dialog's count.
std::string deleteCountText(long marked);

// The command: permission, exclusive use, the dialog, the removal and a new browse.
void DELRELEVES();
// Removes from the exclusively open database every relevé that is in
// `marked`, in the list or within the range, with its species, remarks,
// identification results and provenance, and packs the tables. The number removed.
long PACKDATABASE(const std::vector<long>& marked, const DeleteChoice& choice);
