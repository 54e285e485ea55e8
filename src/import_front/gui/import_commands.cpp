#include "import_front/gui/import_commands.h"

#include <QApplication>
#include <QClipboard>

#include "foundation/command_registry.h"
#include "import/gui/cornell_wizard.h"
#include "import/gui/replace_species_dialog.h"
#include "import/gui/xml_ce_import_dialog.h"
#include "import_front/import.h"
#include "import_front/import_readers.h"

void registerImportCommands()
{
  import_front::clearClipboard() = [] { QApplication::clipboard()->setText(QString()); };
  ReplaceSpeciesDialog::install();
  XmlCeImportDialog::install();
  CornellWizard::install();
  CommandRegistry& registry = CommandRegistry::instance();
  for (const ImportReaderEntry& entry : import_readers::table()) {
    const int code = entry.nCode;
    registry.add("_IMPORT:" + std::to_string(code), [code] { IMPORT_(code); });
  }
}
