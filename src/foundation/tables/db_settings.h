#pragma once
// A relevé database's settings file qdmain.set: species list, number range, numbers present, map, dictionary.

#include <string>

struct DbSettings
{
  std::string speciesList;  // element 1
  long rangeMin = 0;        // element 2 {minimum, maximum}
  long rangeMax = 0;
  long firstReleve = 0;     // element 3 {first, last}
  long lastReleve = 0;
  std::string map;          // element 4
  std::string dictionary;   // element 5; a file of four elements has none
};

// Reads folder/qdmain.set; false when the file is missing or holds no array.
bool readDbSettings(const std::string& folder, DbSettings& settings);
// Writes folder/qdmain.set as the five-element array.
bool writeDbSettings(const std::string& folder, const DbSettings& settings);
