// Puts the database layer's hooks back after each test.
#include "databases/database_extension.h"
#include "databases/database_windows.h"
#include "databases/dictionary_editor.h"
#include "databases/modistruct.h"
#include "databases/backup.h"
#include "databases/maintenance.h"
#include "databases/opendatabase.h"
#include "databases/popup_editor.h"
#include "databases/rebuild.h"
#include "databases/tadmin.h"
#include "test_hooks.h"

namespace {

const bool kRegistered = TestHooks::addReset(4, [] {
  speciesListSeam() = {};
  databaseWindows() = {};
  databaseExtender() = {};
  maintenanceDialogs() = {};
  backup::dialogs() = {};
  setOADMIN(nullptr);
  structureDialog() = {};
  popupEditorDialog() = {};
  dictionaryDialog() = {};
  rebuildSwapStop() = -1;
  databaseExtender() = {};
});

} // namespace
