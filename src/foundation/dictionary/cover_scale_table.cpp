#include "foundation/dictionary/cover_scale_table.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "foundation/tables/area_context.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

constexpr int kLeadingFields = 3;
constexpr int kCodes = 40;

std::vector<DbfField> fourFieldLayout(const std::vector<DbfField>& old)
{
  std::vector<DbfField> fields(old.begin(), old.begin() + kLeadingFields);
  for (int n = 1; n <= kCodes; ++n) {
    const std::string k = std::to_string(n);
    fields.push_back({"SCH" + k, 'C', 2, 0});
    fields.push_back({"MEAN" + k, 'N', 5, 1});
    fields.push_back({"MIN" + k, 'N', 5, 1});
    fields.push_back({"MAX" + k, 'N', 5, 1});
  }
  return fields;
}

bool copyRecords(WorkArea& from, WorkArea& to)
{
  for (from.goTop(); !from.eof(); from.skip()) {
    if (!to.appendBlank().isOk())
      return false;
    for (int i = 0; i < kLeadingFields; ++i)
      to.putString(i, from.getString(i));
    for (int n = 1; n <= kCodes; ++n) {
      const std::string k = std::to_string(n);
      if (from.fieldIndex("SCH" + k) >= 0)
        to.putString("SCH" + k, from.getString("SCH" + k));
      if (from.fieldIndex("DEC" + k) >= 0)
        to.putDouble("MEAN" + k, from.getDouble("DEC" + k));
    }
  }
  return to.commit().isOk();
}

} // namespace

CoverScaleList coverScaleList(const PopupList& list)
{
  CoverScaleList scales;
  for (const PopupRow& row : list) {
    CoverScaleRow out;
    for (const XbValue& v : row) {
      if (v.isNumber())
        out.emplace_back(v.asNumber());
      else
        out.emplace_back(v.isText() ? v.asText() : std::string());
    }
    scales.push_back(std::move(out));
  }
  return scales;
}

void CONVERTSCHALEN(const std::string& table)
{
  const std::string path = paths::resolve(paths::fromDos(table) + ".dbf");
  const std::string converted = paths::toDisk(paths::fromDos(table) + "__.dbf");
  TableStatus status;
  std::unique_ptr<WorkArea> old = WorkArea::open(path, "oldscale", {false, true}, status);
  if (!old || old->fields().size() < 6 || old->fields()[5].type != 'C' ||
      old->fields().size() < static_cast<size_t>(kLeadingFields))
    return;
  if (!WorkArea::create(converted, fourFieldLayout(old->fields())).isOk())
    return;
  std::unique_ptr<WorkArea> fresh = WorkArea::open(converted, "newscale", {false, false}, status);
  const bool copied = fresh && copyRecords(*old, *fresh) && fresh->close().isOk();
  fresh.reset();
  old->close();
  old.reset();
  if (!copied) {
    std::remove(converted.c_str());
    return;
  }
  // Renaming over the old table swaps the two in one step, so a crash leaves
  // one of them whole; the old index no longer fits.
  if (std::rename(converted.c_str(), path.c_str()) == 0)
    std::remove(paths::resolve(paths::replaceExtension(path, "") + ".cdx").c_str());
}
