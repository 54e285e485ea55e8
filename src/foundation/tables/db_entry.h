#pragma once
// One known relevé database: the nine-position database entry of the known and open database lists.

#include <string>
#include <vector>

struct DbEntry
{
  std::string name;         // 1: folder name, first letter upper case, rest lower case
  std::string folder;       // 2: full folder path with trailing separator
  std::string area;         // 3: "C" common area, "P" private area, empty otherwise
  std::string speciesList;  // 4: from qdmain.set
  long rangeMin = 0;        // 5: allowed relevé numbers {minimum, maximum}
  long rangeMax = 0;
  long firstReleve = 0;     // 6: relevé numbers present {first, last}
  long lastReleve = 0;
  std::vector<int> form{};  // 7: header-form layout (field numbers), empty when none
  std::string map{};        // 8: distribution map
  std::string dictionary{}; // 9: dictionary name, empty for the default one
};
