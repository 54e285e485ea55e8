#include "app/replace_item.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include "app/editable_database.h"
#include "app/pgdistrict.h"
#include "databases/tadmin.h"
#include "foundation/dictionary/dictionary_types.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/dictionary/popup_functions.h"
#include "foundation/ui/ui.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "maps/coordinate_conversions.h"
#include "platform/codepage/codepage.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_transform.h"
#include "releves/browse.h"
#include "releves/header_field.h"
#include "releves/remarks.h"
#include "species/flora.h"

std::function<bool(ReplaceOptions&)> replaceItemDialog;

namespace {

std::string numberKey(long number)
{
  std::string key;
  xbnum::appendFixed(key, static_cast<double>(number), 6, 0);
  return key;
}

bool hasAll(const WorkArea& hab, std::initializer_list<const char*> names)
{
  return std::all_of(names.begin(), names.end(), [&](const char* n) { return hab.fieldIndex(n) >= 0; });
}

bool isNumeric(char type) { return type == 'N' || type == 'F'; }

// The run's fixed values, prepared once from the options.
struct Plan
{
  HeaderField field;
  std::optional<HeaderField> other;  // the item whose data are added or copied
  std::string oldValue;              // OEM, as stored
  std::string newValue;
  bool all = false;                  // old value "*"
  bool remarks = false;
  size_t position = 0;               // exact position, 0-based
  ReplaceMatch match = ReplaceMatch::WholeField;
  bool automatic = false;
};

std::string capitalised(const std::string& name)
{
  std::string text = codepage::lower(name);
  if (!text.empty())
    text[0] = codepage::upper(text[0]);
  return text;
}

std::string valueAsText(const WorkArea& hab, const HeaderField& f)
{
  const XbValue value = f.value(hab);
  return value.isNil() ? std::string() : xbase_text::trim(codepage::ansiToOem(xbpicture::valueText(value)));
}

// The remarks after the replacement; the same text when nothing changes.
std::string replacedRemarks(const Plan& p, const WorkArea& hab, const std::string& remarks)
{
  if (p.all)
    return p.newValue;
  if (p.other) {
    const std::string added = capitalised(p.other->name) + ": " + valueAsText(hab, *p.other);
    return remarks.empty() ? added : remarks + " /" + added;
  }
  if (p.oldValue.empty())
    return remarks + p.newValue;
  if (codepage::lower(p.oldValue) == "<enter>") {
    std::string text = remarks;
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\r', ' ');
    return text;
  }
  return xbase_text::replaceAll(remarks, p.oldValue, p.newValue);
}

bool replaceRemarks(const Plan& p, WorkArea& hab, long number)
{
  const std::string remarks = GETREMARKS();
  const std::string fresh = replacedRemarks(p, hab, remarks);
  if (fresh == remarks)
    return false;
  hab.putString("REMARKS", fresh.substr(0, std::min(fresh.size(), static_cast<size_t>(p.field.length))));
  SAVEREMARKS(number, codepage::OemText::stored(fresh));
  return true;
}

// Stores a number; one its field cannot hold leaves the field as it was and
// is noted in `refused` (the first of the run is kept).
bool putNumber(WorkArea& hab, const std::string& name, double value, std::string& refused)
{
  const TableStatus status = hab.putDouble(name, value);
  if (status.code() == TableStatus::TooWide && refused.empty())
    refused = status.message();
  return status.isOk();
}

bool copyOther(const Plan& p, WorkArea& hab, std::string& refused)
{
  if (isNumeric(p.field.type)) {
    // An item that holds no value gives none: the number stays empty, not 0.
    if (xbase_text::trim(hab.getString(p.other->name)).empty())
      return hab.putString(p.field.name, "").isOk();
    const double value = isNumeric(p.other->type) ? hab.getDouble(p.other->name)
                                                  : xbase_text::val(hab.getString(p.other->name));
    return putNumber(hab, p.field.name, value, refused);
  }
  return hab.putString(p.field.name, valueAsText(hab, *p.other)).isOk();
}

bool replaceText(const Plan& p, WorkArea& hab)
{
  const std::string value = hab.getString(p.field.name);
  std::string fresh = value;
  switch (p.match) {
  case ReplaceMatch::AnyPart:
    if (value.find(p.oldValue) != std::string::npos)
      fresh = xbase_text::replaceAll(value, p.oldValue, p.newValue);
    break;
  case ReplaceMatch::ExactPosition:
    if (value.size() >= p.position + p.oldValue.size() && value.compare(p.position, p.oldValue.size(), p.oldValue) == 0)
      fresh = value.substr(0, p.position) + p.newValue + value.substr(p.position + p.oldValue.size());
    break;
  default:
    if (value == p.oldValue)
      fresh = p.newValue;
  }
  return fresh != value && hab.putString(p.field.name, fresh).isOk();
}

// Automatic conversion; the name of the vegetation type is no edit of the relevé.
bool convert(const Plan& p, WorkArea& hab, bool& counts, std::string& refused)
{
  const std::string& name = p.field.name;
  counts = name != "NAME_ALL";
  if (name == "NAME_ALL") {
    const std::string code = xbase_text::trimRight(hab.getString("COD_ALL"));
    return hab.putString("NAME_ALL", codepage::ansiToOem(AGETSTRING(5, code))).isOk();
  }
  if (name == "LONGITUDE" || name == "LATITUDE") {
    double longitude = 0, latitude = 0;
    UTMXYTOLNGLAT(hab.getDouble("UTM_X"), hab.getDouble("UTM_Y"), xbase_text::trim(hab.getString("UTM_ZONE")),
                  longitude, latitude);
    if (longitude == 0 && latitude == 0)
      return false;
    HeaderField lon = HeaderField::of(hab, hab.fieldIndex("LONGITUDE") + 1);
    HeaderField lat = HeaderField::of(hab, hab.fieldIndex("LATITUDE") + 1);
    for (const auto& [field, value] : {std::pair{&lon, longitude}, {&lat, latitude}})
      if (const std::string refusal = field->refusal(XbValue::number(value)); !refusal.empty()) {
        if (refused.empty())
          refused = refusal;
        return false;
      }
    return lon.put(hab, XbValue::number(longitude)) && lat.put(hab, XbValue::number(latitude));
  }
  std::string zone = xbase_text::trim(hab.getString("UTM_ZONE"));
  double x = 0, y = 0;
  LNGLATTOUTMXY(hab.getDouble("LONGITUDE"), hab.getDouble("LATITUDE"), zone, x, y);
  if (x == 0 && y == 0)
    return false;
  return putNumber(hab, "UTM_X", x, refused) && putNumber(hab, "UTM_Y", y, refused) &&
         hab.putString("UTM_ZONE", zone).isOk();
}

// One relevé; true when it changed in a way the provenance records. A value
// its field cannot hold is noted in `refused` and leaves the field as it was.
bool replaceOne(const Plan& p, WorkArea& hab, long number, std::string& refused)
{
  if (p.automatic) {
    bool counts = true;
    return convert(p, hab, counts, refused) && counts;
  }
  if (p.remarks)
    return replaceRemarks(p, hab, number);
  if (p.all)
    return isNumeric(p.field.type) ? putNumber(hab, p.field.name, xbase_text::val(p.newValue), refused)
                                   : hab.putString(p.field.name, p.newValue).isOk();
  if (p.other)
    return copyOther(p, hab, refused);
  if (isNumeric(p.field.type)) {
    if (hab.getDouble(p.field.name) != xbase_text::val(p.oldValue))
      return false;
    return putNumber(hab, p.field.name, xbase_text::val(p.newValue), refused);
  }
  return replaceText(p, hab);
}

std::optional<Plan> makePlan(const ReplaceOptions& o, const WorkArea& hab)
{
  Plan p;
  p.field = HeaderField::of(hab, o.field);
  p.remarks = p.field.name == "REMARKS";
  p.automatic = o.automatic && automaticConversion(hab, p.field.name);
  p.match = p.remarks || isNumeric(p.field.type) ? ReplaceMatch::WholeField : o.match;
  if (o.otherItem && o.otherField > 0 && o.otherField != o.field)
    p.other = HeaderField::of(hab, o.otherField);
  if (p.automatic)
    return p;
  std::string oldValue = codepage::ansiToOem(o.oldValue);
  std::string newValue = codepage::ansiToOem(o.newValue);
  if (p.remarks) {
    oldValue = xbase_text::trimRight(oldValue);
    newValue = xbase_text::trimRight(newValue);
    // "$NAME" adds the header field NAME: a name looked up, never an expression.
    if (!p.other && newValue.size() > 1 && newValue[0] == '$') {
      const int index = hab.fieldIndex(codepage::upper(xbase_text::trim(newValue.substr(1))));
      if (index < 0)
        return std::nullopt;
      p.other = HeaderField::of(hab, index + 1);
    }
  }
  p.all = xbase_text::trim(oldValue) == "*";
  if (!p.remarks && !isNumeric(p.field.type)) {
    if (p.match == ReplaceMatch::ExactPosition) {
      const size_t first = newValue.find_first_not_of(' ');
      p.position = first == std::string::npos ? 0 : first;
    }
    if (p.match == ReplaceMatch::AnyPart || p.match == ReplaceMatch::ExactPosition) {
      oldValue = xbase_text::trim(oldValue);
      newValue = xbase_text::trim(newValue);
    } else {
      oldValue = xbase_text::padRight(oldValue, p.field.length);
      newValue = xbase_text::padRight(newValue, p.field.length);
    }
  }
  p.oldValue = oldValue;
  p.newValue = newValue;
  return p;
}

} // namespace

bool automaticConversion(const WorkArea& hab, const std::string& field)
{
  if (field == "NAME_ALL")
    return hab.fieldIndex("COD_ALL") >= 0;
  if (field == "LATITUDE" || field == "LONGITUDE")
    return hasAll(hab, {"UTM_X", "UTM_Y", "UTM_ZONE"});
  if (field == "UTM_X" || field == "UTM_Y")
    return hasAll(hab, {"LATITUDE", "LONGITUDE", "UTM_ZONE"});
  return false;
}

bool REPLACEITEM_(const ReplaceOptions& options, Meter* meter)
{
  Workspace& ws = Workspace::instance();
  WorkArea* hab = ws.area("hab");
  if (!hab)
    return false;
  FLORA* flora = OFLORA();
  const bool connected = flora && flora->EcoConnect();
  const std::optional<Plan> plan = makePlan(options, *hab);
  const bool nothing = xbase_text::trim(options.oldValue).empty() && xbase_text::trim(options.newValue).empty() &&
                       !(plan && (plan->automatic || plan->other));
  bool ran = false;
  // A typed number its field cannot hold is refused before any relevé changes.
  const std::string typedRefusal =
      plan && !nothing && !plan->automatic && !plan->other && !plan->remarks
          ? plan->field.refusal(XbValue::number(xbase_text::val(plan->newValue)))
          : std::string();
  if (!plan) {
    ui().alert("The header table has no item " + xbase_text::trim(options.newValue.substr(1)));
  } else if (!typedRefusal.empty()) {
    ui().alert(typedRefusal);
  } else if (!nothing) {
    WorkArea* previous = ws.current();
    ws.select("hab");
    ran = NETLOCK(2);
    if (previous)
      ws.select(previous->alias());
  }
  if (ran) {
    TADMIN* admin = OADMIN();
    hab->clearScope();
    hab->setScope(numberKey(options.lowest), numberKey(options.highest));
    if (meter)
      meter->setTotal(static_cast<long>(hab->keyCount()));
    long done = 0;
    std::string refused;
    long refusedNumber = 0;
    for (hab->goTop(); !hab->eof() && !(meter && meter->cancelled()); hab->skip()) {
      const long number = static_cast<long>(hab->getDouble("RELEVE_NR"));
      const bool noneYet = refused.empty();
      if (replaceOne(*plan, *hab, number, refused)) {
        hab->commit();
        if (admin && admin->lOpen)
          admin->Update();
      } else {
        hab->commit();
      }
      if (noneYet && !refused.empty())
        refusedNumber = number;
      if (meter)
        meter->set(++done);
    }
    hab->clearScope();
    hab->unlock();
    if (!refused.empty())
      ui().alert("Releve " + std::to_string(refusedNumber) + ": " + refused +
                 "\r\nThe value was left unchanged in every releve whose field cannot hold it");
    hab->seek(numberKey(options.lowest), true);
  }
  if (connected)
    flora->EcoDisConnect();
  ADDPLANTENGEOGRAFISCHDISTRICT(true);
  // The grid shows the lowest relevé of the range, where the walk ended.
  if (BROWSE* browse = OBROWSE())
    browse->ResetAtCurrent();
  return ran;
}

void REPLACEITEM(int field)
{
  BROWSE* browse = OBROWSE();
  WorkArea* hab = Workspace::instance().area("hab");
  if (!browse || !hab || !editableDatabase("You have NO permission to replace data in the database "))
    return;
  browse->SetDefOrder();
  ReplaceOptions options;
  options.field = field;
  std::tie(options.lowest, options.highest) = currentToLast();
  if (!replaceItemDialog || !replaceItemDialog(options))
    return;
  const std::string caption = HeaderField::of(*hab, field).caption;
  ui().meter("Replacing '" + caption + "'...", "Replace item",
             [&](Meter& meter) { REPLACEITEM_(options, &meter); });
}
