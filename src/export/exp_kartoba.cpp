/*
 * Shows a stop box and reports success without exporting anything.
 */
#include "export/exp_kartoba.h"

#include "foundation/ui/ui.h"

bool EXP_KARTOBA()
{
  ui().stop("Deze functie is nog niet aangepast voor Quadrell versie 2");
  return true;
}
