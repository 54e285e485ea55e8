#include "species/eco_config.h"

#include <cctype>

#include "foundation/files/array_file.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/xbase/xb_value.h"

namespace {

// Positions in one stored entry (0-based here, 1-based in the file's own terms).
enum EntryPos { kName, kType, kWidth, kDecimals, kPosition, kLong, kShort, kKey, kCalculate, kEntrySize };

std::string capitalised(const std::string& name)
{
  std::string text = name;
  for (size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<char>(i == 0 ? std::toupper(static_cast<unsigned char>(text[i]))
                                       : std::tolower(static_cast<unsigned char>(text[i])));
  return text;
}

const XbValue& at(const XbArray& entry, int pos)
{
  static const XbValue nil;
  return pos < static_cast<int>(entry.size()) ? entry[pos] : nil;
}

} // namespace

EcoEntry newEcoEntry(const DbfField& field, int position)
{
  EcoEntry e;
  e.name = field.name;
  e.type = field.type;
  e.width = field.length;
  e.decimals = field.decimals;
  e.position = position;
  e.longAlias = xbase_text::padRight(capitalised(field.name), kEcoLongAlias);
  e.shortAlias = std::string(kEcoShortAlias, ' ');
  return e;
}

EcoConfiguration alignEcoConfig(EcoConfiguration config, const std::vector<DbfField>& fields)
{
  for (size_t i = 0; i < fields.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    if (i >= config.size())
      config.push_back(newEcoEntry(fields[i], position));
    else if (codepage::upper(config[i].name) != codepage::upper(fields[i].name))
      config.insert(config.begin() + static_cast<long>(i), newEcoEntry(fields[i], position));
  }
  config.resize(fields.size());
  return config;
}

std::string ecoConfigFault(const EcoConfiguration& config)
{
  std::string message;
  bool hasKey = false;
  for (const EcoEntry& e : config)
    hasKey = hasKey || e.key;
  if (!hasKey)
    message = "Key field not assigned";
  for (const EcoEntry& e : config) {
    if (!e.calculate)
      continue;
    if (xbase_text::trim(e.longAlias).empty()) {
      message = "Record " + std::to_string(e.position) + ": Empty long alias";
      break;
    }
    if (xbase_text::trim(e.shortAlias).empty()) {
      message = "Record " + std::to_string(e.position) + ": Empty short alias";
      break;
    }
  }
  return message;
}

bool ecoStructureChanged(const EcoConfiguration& config, const std::vector<DbfField>& fields)
{
  if (fields.size() < config.size())
    return true;
  for (size_t i = 0; i < fields.size(); ++i)
    if (i >= config.size() || codepage::upper(config[i].name) != codepage::upper(fields[i].name))
      return true;
  return false;
}

EcoConfiguration readEcoConfig(const std::string& setPath)
{
  EcoConfiguration config;
  const XbValue value = CDARESTORE(setPath);
  if (!value.isArray())
    return config;
  for (const XbValue& item : *value.asArray()) {
    if (!item.isArray())
      continue;
    const XbArray& a = *item.asArray();
    EcoEntry e;
    e.name = xbase_text::trim(at(a, kName).asText());
    const std::string type = at(a, kType).asText();
    e.type = type.empty() ? 'C' : type[0];
    e.width = static_cast<int>(at(a, kWidth).asNumber());
    e.decimals = static_cast<int>(at(a, kDecimals).asNumber());
    e.position = static_cast<int>(at(a, kPosition).asNumber());
    e.longAlias = at(a, kLong).asText();
    e.shortAlias = at(a, kShort).asText();
    e.key = at(a, kKey).asLogical();
    e.calculate = at(a, kCalculate).asLogical();
    config.push_back(std::move(e));
  }
  return config;
}

bool writeEcoConfig(const std::string& setPath, const EcoConfiguration& config)
{
  XbValue all = XbValue::newArray();
  for (const EcoEntry& e : config) {
    XbValue entry = XbValue::newArray(kEntrySize);
    XbArray& a = *entry.asArray();
    a[kName] = XbValue::text(e.name);
    a[kType] = XbValue::text(std::string(1, e.type));
    a[kWidth] = XbValue::number(e.width);
    a[kDecimals] = XbValue::number(e.decimals);
    a[kPosition] = XbValue::number(e.position);
    a[kLong] = XbValue::text(e.longAlias);
    a[kShort] = XbValue::text(e.shortAlias);
    a[kKey] = XbValue::logical(e.key);
    a[kCalculate] = XbValue::logical(e.calculate);
    all.asArray()->push_back(entry);
  }
  return CDASAVE(setPath, all);
}

std::string ecoToggleKey(EcoConfiguration& config, size_t row)
{
  if (row >= config.size())
    return {};
  for (size_t i = 0; i < config.size(); ++i)
    if (i != row && config[i].key)
      return "You have already defined a key field";
  config[row].key = !config[row].key;
  return {};
}

std::string ecoToggleCalculate(EcoConfiguration& config, size_t row)
{
  if (row >= config.size())
    return {};
  if (config[row].key)
    return "This fields is already used as key field";
  config[row].calculate = !config[row].calculate;
  return {};
}
