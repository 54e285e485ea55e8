#pragma once
// The exports by number: the one table that names each export's method, option dialog and writer.

#include <functional>
#include <string>
#include <vector>

class EXPORT;
class Meter;

// Runs the writer of an export with the dialog's progress bar, status text
// and cancel flag (oProgress, oSay and lCancel, all three carried by the
// meter, which is the dialog oDlg itself) and the export's options.
using ExportWriter = void (*)(EXPORT& exporter, Meter& progress);

struct ExportWriterEntry
{
  int nMode;
  const char* menuText;  // empty for numbers no menu item calls
  const char* method;
  const char* dialog;    // empty when the method shows none of its own
  const char* writer;    // empty when there is none
  ExportWriter run;      // nullptr while the writer is not part of the program
};

struct QuadrellCopyOptions;
struct CornellExportOptions;
struct TableExportOptions;

namespace export_front {
// The labels of the user-defined header fields of the shapefile export's
// coordinate choice; none gives the alert that there are none.
std::vector<std::string> coordinateLabels(const EXPORT& exporter);
// The copy's options from the option array of export 1 and the scanned structures.
QuadrellCopyOptions quadrellOptions(const EXPORT& exporter);
// The condensed file's options from the option array of export 2, the layer
// combination and the cumulative species fields.
CornellExportOptions cornellOptions(const EXPORT& exporter);
// The JUICE export: its base name (slot 2 without its extension), and the
// fixed options of its species file.
std::string juiceBaseName(const EXPORT& exporter);
CornellExportOptions juiceCornellOptions(const EXPORT& exporter);
// Whether the JUICE dialog asked for the header file (slot 7 of aInfo; the
// picked header fields are the exporter's aHabPicks).
bool juiceHeaderWanted(const EXPORT& exporter);
// The table's options from the option array of export 5 or 11, its layer choice and the species structure.
TableExportOptions tableOptions(const EXPORT& exporter);
} // namespace export_front

namespace export_writers {
// The table, sorted by number.
const std::vector<ExportWriterEntry>& table();
// The entry of `mode`; nullptr for a number outside the table.
const ExportWriterEntry* find(int mode);

// The option dialog of an export. It shows itself modally, fills the
// export's aInfo and, on its Export button, calls `run` under its progress
// bar; true when it ended with the export. Installed by the GUI by dialog
// name; tests install scripted ones.
using OptionDialog = std::function<bool(EXPORT& exporter, const ExportWriterEntry& entry)>;
void installDialog(const std::string& dialog, OptionDialog show);
void removeDialogs();
const OptionDialog* dialog(const std::string& name);
} // namespace export_writers
