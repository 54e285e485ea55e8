#pragma once
// TableSpeciesSource: what the spreadsheet table asks of the current species list (names, identifiers, groups, authors, ecological values).

#include <optional>
#include <string>

// The list's columns of one species, as program text (ANSI), trimmed.
struct TableSpeciesRow
{
  std::string name;  // as recorded or valid, followed by the layer's suffix ("-hl")
  std::string identifier;
  std::string group;
  std::string nativeName;
  std::string author;
};

class TableSpeciesSource
{
public:
  virtual ~TableSpeciesSource() = default;
  virtual bool hasIdTaxon() = 0;
  virtual bool hasGroup() = 0;
  virtual bool hasNativeNames() = 0;
  virtual bool hasAuthors() = 0;
  virtual bool recordsLayers() = 0;
  // The species' row for `layer`; nullopt when the list lacks the number.
  virtual std::optional<TableSpeciesRow> row(int species, int layer, bool recordedName) = 0;
  // Ecological field `field` (1-based among the list's ecological fields): its value for the species and its description.
  virtual std::string ecoValue(int species, int field) = 0;
  virtual std::string ecoDescription(int field) = 0;
};

// The program's current species list (OFLORA) as a source.
TableSpeciesSource& currentTableSpecies();
// Lets tests answer; nullptr restores the program's source.
void setTableSpeciesSource(TableSpeciesSource* source);
