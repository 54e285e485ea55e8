#pragma once
// What the map exports share: the target folder on disk, the header row of a selected relevé and its field texts.

#include <functional>
#include <optional>
#include <string>

class WorkArea;

namespace map_output {

// The export folder of an option slot as a path on disk, with a trailing "/".
std::string folderOnDisk(const std::string& folder);
// The file name of an option slot: trimmed, without its folder (a name may
// not climb out of the export folder) and in its disk form.
std::string fileOnDisk(const std::string& file);
// The file name without its extension.
std::string baseName(const std::string& file);

// True when the table an export would write for `file` in `folder` (its
// name with ".dbf") is a table of the relevé database in that folder: the
// folder holds a header table and the table is there, unless `ownTable`
// takes it for an earlier output of the export itself.
bool replacesReleveTable(const std::string& folder, const std::string& file,
                         const std::function<bool(const std::string& table)>& ownTable);
// The stop message for such a target: `what` ("Shapefile") and the name.
std::string releveTableRefusal(const std::string& what, const std::string& file);

// Moves the open database's header table (hab) to a relevé; false when absent.
bool seekHeader(long releveNr);
// The header table of the open database; nullptr when none is open.
WorkArea* header();
// A field of the current row as stored, trimmed; empty when the table lacks it.
std::string fieldText(const WorkArea& area, const std::string& name);
bool hasField(const WorkArea& area, const std::string& name);
// Whether a field of the current row holds a value: a number other than 0,
// a text other than blanks. False when the table lacks the field.
bool filled(const WorkArea& area, const std::string& name);

} // namespace map_output
