#pragma once
// Builds the sample data dictionary and its popup lists from the CSV sources of the repository.

#include <string>

// Writes dbasedic.dbf, files.dbf and every list table that files.dbf names
// as lying in the dictionary folder into `popupFolder`, from the CSV files
// of `sourceFolder`. A folder that already holds dbasedic.dbf is left as it
// is. False with `error` set when a source cannot be read or a table written.
//
// Source layout: dbasedic.csv and files.csv start with a line of field
// definitions NAME:TYPE:LENGTH[:DECIMALS]; every other CSV holds the rows
// of the list named like it, whose fields come from its dictionary group.
// Names holding "#" stand for 40 numbered names; a run of them repeats as a
// block for n = 1 to 40 (SCH1, MEAN1, MIN1, MAX1, SCH2, ...).
bool buildSampleDictionary(const std::string& popupFolder, const std::string& sourceFolder, std::string& error);

// The folder of the dictionary sources in the repository.
std::string sampleDictionarySources();

// Writes the table `dbf` from `csv`, whose first line holds its field
// definitions NAME:TYPE:LENGTH[:DECIMALS] (texts go in as UTF-8, stored OEM).
bool buildSampleTable(const std::string& csv, const std::string& dbf, std::string& error);
