/*
 * Fills the UTM field of the header table from the national grid kilometres in the same row. The
 * batch command checks the fields, locks the table and steps through it by record number, calling
 * the single-row function, which works on whatever row the shared hab area stands on. The numbers
 * of the changed relevés go to the provenance update once the lock is released.
 */
#include "maps/convert2utm.h"

#include <vector>

#include "databases/tadmin.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "maps/amers_utm.h"
#include "platform/table/work_area.h"

bool CONVERTCURRENTRELEVE2UTM()
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab || hab->fieldIndex("UTM") < 0)
    return false;
  const double x = hab->getDouble("KM_HOK_X"), y = hab->getDouble("KM_HOK_Y");
  if (x == 0 && y == 0)
    return false;
  const std::string before = hab->getString("UTM");
  if (!hab->putString("UTM", utmSquareCode(x, y)).isOk())
    return false;
  // Both texts are read from the field, so whatever storing does to the code cannot make an
  // unchanged row look changed.
  return hab->getString("UTM") != before;
}

void CONVERT2UTM()
{
  WorkArea* hab = Workspace::instance().area("hab");
  if (!hab)
    return;
  if (hab->fieldIndex("KM_HOK_X") < 0 || hab->fieldIndex("KM_HOK_Y") < 0 || hab->fieldIndex("UTM") < 0) {
    ui().alert("Required fields not in database (KM_HOK_X, KM_HOK_Y, UTM)");
    return;
  }
  if (!netlockArea("hab", 2)) {
    ui().alert("Unable to lock the database");
    return;
  }
  std::vector<long> changed;
  {
    const WaitCursor wait;
    const uint32_t at = hab->recno();
    // Record-number order reaches every row whatever order or scope the browse has set.
    const uint32_t count = hab->recCount();
    for (uint32_t recno = 1; recno <= count; ++recno) {
      if (!hab->goTo(recno).isOk() || hab->deleted())
        continue;
      if (CONVERTCURRENTRELEVE2UTM()) {
        changed.push_back(static_cast<long>(hab->getDouble("RELEVE_NR")));
        hab->commit();
      }
    }
    hab->goTo(at);
    hab->unlock();
  }
  if (TADMIN* admin = OADMIN(); admin && admin->lOpen)
    admin->UpdateMany(changed);
  ui().alert("Ready");
}
