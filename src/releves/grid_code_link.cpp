/*
 * Keeps one shared GridCodeLink, made at the first call with nothing installed.
 */
#include "releves/grid_code_link.h"

GridCodeLink& gridCodeLink()
{
  static GridCodeLink link;
  return link;
}
