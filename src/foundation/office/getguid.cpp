/*
 * Takes libuuid's 36-character upper-case text and puts braces around it.
 */
#include "foundation/office/getguid.h"

#include <uuid/uuid.h>

#include "platform/codepage/codepage.h"

std::string GETGUID()
{
  uuid_t id;
  uuid_generate(id);
  char text[37];
  uuid_unparse_upper(id, text);
  return "{" + std::string(text) + "}";
}
