#include "foundation/tables/compile.h"

#include "foundation/tables/area_context.h"

XbExpression COMPILE(const std::string& text)
{
  // One context for every compiled text: it reads the area selected at each evaluation.
  static AreaContext selectedArea;
  XbCompileOptions options;
  options.context = &selectedArea;
  return XbExpression::compile(text, options);
}
