/*
 * Checks a header field's entry against a condition, a popup list, a character set, date rules or
 * an external register, and derives geographic coordinates from UTM ones and back. The validators
 * read the entry through the EditContext, look up its caption and length in the global dictionary,
 * and may write a padded or normalised value back. A refusal goes through refuse(), which respects
 * the quiet flag. The coordinate validators accept every value and work by their side effect on
 * the current "hab" row, and those that touch work areas select the earlier area again afterwards.
 */
#include "foundation/dictionary/field_validators.h"

#include <cmath>
#include <stdexcept>

#include "foundation/settings/access.h"
#include "foundation/dictionary/dictionary_validators.h"
#include "foundation/dictionary/edit_context.h"
#include "foundation/log/errors.h"
#include "foundation/ui/get_file.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/ui/ui.h"
#include "foundation/dictionary/utm_conversion.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/ini/ini_file.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "platform/xbase/xb_block.h"
#include "platform/xbase/xb_expression.h"
#include "platform/xbase/xb_number_format.h"
#include "platform/xbase/xb_transform.h"

namespace {

// What the validators read of the dictionary entry of a header field.
struct FieldInfo
{
  char type = 'C';
  int length = 0;
  std::string caption;
  int list = 0;
};

// Looks up field `n` (1-based) in the header group, then in aDictHab when the group is absent or
// too short. An unknown number gives the defaults: type 'C', length 0, no caption, so callers must
// cope with a length of 0.
FieldInfo fieldInfo(int n)
{
  FieldInfo f;
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return f;
  const DictGroup* group = g->aDict.size() >= static_cast<size_t>(dict::kHeaderGroup)
                               ? &g->aDict[dict::kHeaderGroup - 1]
                               : &g->aDictHab;
  if (n < 1 || n > static_cast<int>(group->size()))
    group = &g->aDictHab;
  if (n < 1 || n > static_cast<int>(group->size()))
    return f;
  const DictEntry& e = (*group)[static_cast<size_t>(n - 1)];
  const std::string type = dict::at(e, dict::kFieldType).asText();
  f.type = type.empty() ? 'C' : type[0];
  f.length = static_cast<int>(dict::at(e, dict::kFieldLen).asNumber());
  f.caption = xbase_text::trimRight(dict::at(e, dict::kCaption).asText());
  f.list = static_cast<int>(dict::at(e, dict::kFieldList).asNumber());
  return f;
}

// Zero and false count as empty, as do blank texts and empty dates.
bool isEmpty(const XbValue& v)
{
  switch (v.type()) {
  case XbValue::Type::Text: return xbase_text::trim(v.asText()).empty();
  case XbValue::Type::Number: return v.asNumber() == 0;
  case XbValue::Type::Logical: return !v.asLogical();
  case XbValue::Type::Date: return v.asDate().isEmpty();
  default: return v.isNil();
  }
}

std::string asText(const XbValue& v) { return v.isText() ? v.asText() : xbpicture::valueText(v); }

double asNumber(const XbValue& v) { return v.isText() ? xbase_text::val(v.asText()) : v.asNumber(); }

// A value in a message: texts without trailing blanks, numbers without
// leading blanks and as typed, never the asterisks of a number too wide for
// its field.
std::string messageText(const XbValue& v)
{
  return v.isNumber() ? xbnum::shownText(v) : xbase_text::trim(asText(v));
}

// Never shortens: "7" at width 3 becomes "007", while "1234" at width 3 stays as it is.
std::string zeroPadded(const std::string& text, size_t width)
{
  return text.size() >= width ? text : std::string(width - text.size(), '0') + text;
}

// The result is always false, so a validator can return the call directly.
bool refuse(const EditContext& context, const std::string& message)
{
  if (!context.quiet)
    ui().alert(message);
  return false;
}

// Evaluates `{|cVar| condition}` for `value`. The condition comes from the
// dictionary, so it is compiled untrusted: pure functions only.
bool conditionHolds(const std::string& condition, const XbValue& value)
{
  const XbExpression expression = XbExpression::compile("{|cVar|" + condition + "}");
  // A condition that does not compile or run throws runtime_error, which the registered wrapper
  // turns into a failed evaluation instead of a verdict on the value.
  if (!expression.isValid())
    throw std::runtime_error(expression.error());
  const XbValue block = expression.value();
  XbValue result;
  std::string error;
  if (!block.isBlock() || !block.asBlock()->eval({&value, 1}, result, &error))
    throw std::runtime_error(error);
  // A condition that yields no logical counts as not met.
  return result.isLogical() && result.asLogical();
}

// `list` is 1-based. Trailing blanks are ignored on both sides, but leading blanks and zeros
// count, which is why codes are padded before the lookup. A missing list matches nothing.
bool codeInList(int list, const std::string& code)
{
  const GLOBAL* g = OGLOBAL();
  if (!g || list < 1 || list > static_cast<int>(g->aHelpLst.size()))
    return false;
  const std::string wanted = xbase_text::trimRight(code);
  for (const PopupRow& row : g->aHelpLst[static_cast<size_t>(list - 1)])
    if (xbase_text::trimRight(asText(dict::at(row, 1))) == wanted)
      return true;
  return false;
}

bool listEmpty(int list)
{
  const GLOBAL* g = OGLOBAL();
  return !g || list < 1 || list > static_cast<int>(g->aHelpLst.size()) ||
         g->aHelpLst[static_cast<size_t>(list - 1)].empty();
}

std::string twoDigits(int n) { return zeroPadded(std::to_string(n), 2); }

// The header row a coordinate validator writes into: the current row of
// "hab" when the edit is not of a new relevé and the row has `fields`.
WorkArea* headerRow(const EditContext& context, std::initializer_list<const char*> fields)
{
  // A new relevé has no header row yet, so the current row of "hab" would not be the one being
  // edited.
  if (context.newReleve)
    return nullptr;
  WorkArea* h = Workspace::instance().area("hab");
  if (!h || h->eof())
    return nullptr;
  for (const char* name : fields)
    if (h->fieldIndex(name) < 0)
      return nullptr;
  return h;
}

// Runs `write` on "hab" under a file lock; the selected area is kept.
void writeLocked(WorkArea& h, const std::function<void(WorkArea&)>& write)
{
  Workspace& ws = Workspace::instance();
  WorkArea* selected = ws.current();
  const std::string previous = selected ? selected->alias() : std::string();
  // NETLOCK is given no area, so "hab" is selected before the lock is requested. When the lock is
  // not granted nothing is written and the caller is not told.
  ws.select("hab");
  if (NETLOCK(2)) {
    write(h);
    h.commit();
    h.unlock();
  }
  if (!previous.empty())
    ws.select(previous);
}

} // namespace

// Tests the entry against the dictionary condition. The two modes differ on zero: a numeric 0 on a
// form still has to meet the condition, while a single control holding 0 counts as empty and is
// accepted.
bool CHECK_1(EditContext& context, int n, const std::string& condition, bool pad)
{
  const FieldInfo f = fieldInfo(n);
  XbValue value = context.value(n);
  if (context.formMode()) {
    if (!context.changed(n) || (isEmpty(value) && !value.isNumber()))
      return true;
    // The entry is stored padded to its full width, but the condition sees the trimmed text
    // without added zeros: "7  " is stored as "007" and tested as "7".
    if (pad && value.isText()) {
      const std::string trimmed = xbase_text::trim(value.asText());
      context.setValue(n, XbValue::text(zeroPadded(trimmed, value.asText().size())));
      value = XbValue::text(trimmed);
    }
  } else {
    if (isEmpty(value))
      return true;
    // A single control may hold text whatever the field's type, so the value is brought to that
    // type first: character fields are cut to the field length, other types turn text into a
    // number.
    if (f.type == 'C')
      value = XbValue::text(xbase_text::left(asText(value), static_cast<size_t>(std::max(f.length, 0))));
    else if (value.isText())
      value = XbValue::number(xbase_text::val(value.asText()));
  }
  if (conditionHolds(condition, value))
    return true;
  return refuse(context, "Input NOT correct (" + f.caption + ": " + messageText(value) + ")");
}

bool CHECK_2(EditContext& context, int n, int list, bool pad)
{
  // An unchanged form entry passes without a lookup, so a loaded code that is not in the list does
  // not block the edit.
  if (context.formMode() && !context.changed(n))
    return true;
  const FieldInfo f = fieldInfo(n);
  std::string code = asText(context.value(n));
  if (pad && !xbase_text::trim(code).empty()) {
    // The width is the larger of the entry's own length and the field length, so "7" in a field of
    // length 3 is looked up and stored as "007".
    code = zeroPadded(xbase_text::trim(code), std::max(code.size(), static_cast<size_t>(std::max(f.length, 0))));
    context.setValue(n, XbValue::text(code));
  }
  // A blank code is accepted; this validator does not make a field mandatory.
  if (xbase_text::trim(code).empty())
    return true;
  if (!context.formMode() && f.length > 0)
    code = xbase_text::left(code, static_cast<size_t>(f.length));
  if (codeInList(list, code))
    return true;
  std::string message = "Code unknown (" + f.caption + ": " + xbase_text::trim(code) + ")";
  if (!context.formMode() && listEmpty(list))
    message += "\r\nPopup list is empty!!!!";
  return refuse(context, message);
}

bool CHECK_3(EditContext& context, int n, const std::string& text)
{
  // The width comes from the untrimmed text, blanks included: "12  " becomes "0012", and three
  // blanks become "000".
  context.setValue(n, XbValue::text(zeroPadded(xbase_text::trim(text), text.size())));
  return true;
}

bool CHECK_4(EditContext& context, int n, const std::string& allowed)
{
  if (context.formMode() && !context.changed(n))
    return true;
  // Blanks at the ends are trimmed off and need not be in `allowed`, but a blank inside the text
  // must be. An empty entry has nothing to test and passes.
  for (char c : xbase_text::trim(asText(context.value(n))))
    if (allowed.find(c) == std::string::npos)
      return refuse(context, std::string("Illegal character '") + c + "'");
  return true;
}

// Splits the text into year, month and day, applies range, future and month-length rules, and
// rebuilds it. `normalised` stays equal to the input unless a date passes all the rules, so
// callers may compare the two to see whether a rewrite is needed. `todayYmd` is today as a number,
// such as 20240615.
DateCheck checkReleveDate(const std::string& text, int lowestYear, bool allowIncomplete, int todayYmd)
{
  DateCheck r;
  r.normalised = text;
  if (xbase_text::trim(text).empty()) {
    r.accepted = true;
    return r;
  }
  // Padding keeps the substr calls within the text: "2023" reads as year 2023 with month and day
  // 0.
  const std::string s = xbase_text::padRight(text, 8);
  const int day = static_cast<int>(xbase_text::val(s.substr(6, 2)));
  const int month = static_cast<int>(xbase_text::val(s.substr(4, 2)));
  const int year = static_cast<int>(xbase_text::val(s.substr(0, 4)));
  // A known year with a missing month or day is taken exactly as typed, before the rules below are
  // applied.
  if (allowIncomplete && year != 0 && (month == 0 || day == 0)) {
    r.accepted = r.incomplete = true;
    return r;
  }
  // Dividing by 10000 leaves the current year: 20240615 gives 2024. Year 0 means no year and is
  // exempt from the lower limit.
  if (day < 0 || month < 0 || year < 0 || day > 31 || month > 12 || year > todayYmd / 10000 ||
      (year < lowestYear && year != 0))
    return r;
  // Missing parts become blanks: no day, no month and day, or nothing at all.
  const int keptMonth = year == 0 ? 0 : month;
  // A part counts only when the larger one before it is present, so a day without a month is
  // dropped, and without a year all three are.
  const int keptDay = keptMonth == 0 ? 0 : day;
  // Missing parts count as 1 in the comparison. With today at 20240615, "2024" becomes 20240101
  // and passes, while "20240616" lies in the future and is refused.
  if (year != 0 && year * 10000 + std::max(keptMonth, 1) * 100 + std::max(keptDay, 1) > todayYmd)
    return r;
  if (keptMonth == 2 && (keptDay > 29 || (keptDay == 29 && !LEAPYEAR(year))))
    return r;
  if ((keptMonth == 4 || keptMonth == 6 || keptMonth == 9 || keptMonth == 11) && keptDay == 31)
    return r;
  r.accepted = true;
  // The parts keep their fixed columns, with blanks for missing ones: "2024 5 3" becomes
  // "20240503", and "2024" becomes the year followed by four blanks.
  r.normalised = (year == 0 ? "    " : zeroPadded(std::to_string(year), 4)) +
                 (keptMonth == 0 ? "  " : twoDigits(keptMonth)) + (keptDay == 0 ? "  " : twoDigits(keptDay));
  return r;
}

bool CHECK_5(EditContext& context, int n)
{
  if (context.formMode() && !context.changed(n))
    return true;
  const XbValue value = context.value(n);
  // A date value is turned into YYYYMMDD text so that both kinds of entry follow the same rules.
  const std::string text = value.isDate() ? value.asDate().dtos() : asText(value);
  const bool monitoring = LMFVERSION();
  const GLOBAL* g = OGLOBAL();
  const int today = static_cast<int>(xbase_text::val(XDate::today().dtos()));
  // The monitoring edition takes years from 1900 and partial dates; otherwise years start at 1500
  // and partial dates need lVmhVersion.
  const DateCheck check = checkReleveDate(text, monitoring ? 1900 : 1500, monitoring || (g && g->lVmhVersion), today);
  // A partial date gets a notice but is still accepted.
  if (check.incomplete) {
    if (!context.quiet)
      ui().alert("Datum niet volledig (jaar/maand/dag)");
    return true;
  }
  if (!check.accepted)
    return refuse(context, "Date NOT correct");
  // Only text entries are rewritten; a date value is never replaced by text.
  if (value.isText() && check.normalised != text)
    context.setValue(n, XbValue::text(check.normalised));
  return true;
}

// Fills LONGITUDE and LATITUDE of the header row from the UTM position once its zone, field `n`,
// is entered. The entry itself is never refused.
bool CHECK_UTM(EditContext& context, int n)
{
  try {
    WorkArea* h = headerRow(context, {"LONGITUDE", "LATITUDE"});
    // If either coordinate is already filled, both are kept; derived values never replace them.
    if (!h || h->getDouble("LONGITUDE") != 0 || h->getDouble("LATITUDE") != 0)
      return true;
    std::optional<UtmPosition> utm = utmZone(xbase_text::trim(asText(context.value(n))));
    if (!utm)
      return true;
    if (context.formMode()) {
      // On a form the easting and northing are read from the two fields just before the zone, so
      // these three must stay adjacent and in this order in the dictionary.
      utm->easting = asNumber(context.formValue(n - 2));
      utm->northing = asNumber(context.formValue(n - 1));
    } else if (h->fieldIndex("UTM_X") >= 0 && h->fieldIndex("UTM_Y") >= 0) {
      utm->easting = h->getDouble("UTM_X");
      utm->northing = h->getDouble("UTM_Y");
    }
    if (utm->easting == 0 && utm->northing == 0)
      return true;
    if (const std::optional<GeoPosition> geo = utmToGeographic(*utm))
      writeLocked(*h, [&](WorkArea& area) {
        area.putDouble("LONGITUDE", geo->longitude);
        area.putDouble("LATITUDE", geo->latitude);
      });
  } catch (const std::exception&) {
    // A derived coordinate is a convenience: its failure never blocks the edit.
  }
  return true;
}

// The reverse of CHECK_UTM: derives UTM_ZONE, UTM_X and UTM_Y from the latitude in field `n` and
// its longitude, but only while both UTM_X and UTM_Y are 0.
bool CHECK_LNGLAT(EditContext& context, int n)
{
  try {
    WorkArea* h = headerRow(context, {"UTM_ZONE", "UTM_X", "UTM_Y"});
    if (!h || h->getDouble("UTM_X") != 0 || h->getDouble("UTM_Y") != 0)
      return true;
    GeoPosition geo;
    geo.latitude = asNumber(context.value(n));
    // The longitude must be the dictionary field directly before the latitude; in single-field
    // mode it comes from the header row.
    if (context.formMode())
      geo.longitude = asNumber(context.formValue(n - 1));
    else if (h->fieldIndex("LONGITUDE") >= 0)
      geo.longitude = h->getDouble("LONGITUDE");
    // Both at 0 is read as not entered, not as a position.
    if (geo.latitude == 0 && geo.longitude == 0)
      return true;
    const std::optional<UtmPosition> utm = geographicToUtm(geo);
    if (!utm)
      return true;
    // headerRow has already established that UTM_ZONE exists, so the index is valid. A character
    // column gets the zone number with its band, a numeric one the number alone.
    const bool textZone = h->fields()[static_cast<size_t>(h->fieldIndex("UTM_ZONE"))].type == 'C';
    writeLocked(*h, [&](WorkArea& area) {
      if (textZone)
        area.putString("UTM_ZONE", std::to_string(utm->zone) + utmBand(geo.latitude));
      else
        area.putDouble("UTM_ZONE", utm->zone);
      area.putDouble("UTM_X", std::round(utm->easting));
      area.putDouble("UTM_Y", std::round(utm->northing));
    });
  } catch (const std::exception&) {
    // As above: never blocks the edit.
  }
  return true;
}

// Looks the entered number up in an external dBase register. Nothing is checked, and the value is
// accepted, when "hab" is not open or has no TEROPNP_NR field, or when the number is zero or
// negative.
bool CHECK_RKQ(EditContext& context, int n)
{
  WorkArea* h = Workspace::instance().area("hab");
  const double number = asNumber(context.value(n));
  if (!h || h->fieldIndex("TEROPNP_NR") < 0 || number <= 0)
    return true;
  const ACCESS* access = OACCESS();
  const std::string ini = access ? access->cIniFile : std::string();
  std::string file = IniFile::read(ini, "RKQ", "Terreinopnnrs_bestand", "");
  // The user is asked for the file when the settings name none or the named one no longer exists.
  const bool picked = file.empty() || !paths::exists(paths::fromDos(file));
  if (picked)
    file = GETFILE("Tereinopnamenbestand (teropnp.dbf)|teropnp.dbf|", "Select a dBase file");
  const std::string base = paths::replaceExtension(file, "");
  Workspace& ws = Workspace::instance();
  WorkArea* selected = ws.current();
  const std::string previous = selected ? selected->alias() : std::string();
  // The register is only read: scanned in record order, no index is built beside it.
  if (file.empty() || !OPENDBASE(base, "rkqtmp", true, true, false, true)) {
    // This path leaves early, so it has to select the earlier area itself.
    if (!previous.empty())
      ws.select(previous);
    return refuse(context, "Unable to open " + base);
  }
  // A picked path is remembered only after the file has opened, so a wrong choice is not stored.
  if (picked && !ini.empty())
    IniFile::write(ini, "RKQ", "Terreinopnnrs_bestand", base + ".dbf");
  WorkArea* reg = ws.area("rkqtmp");
  bool found = false;
  // Both sides are rounded to whole numbers, so the comparison does not depend on exact
  // floating-point equality.
  const long wanted = std::lround(number);
  // A register without the TEROPNP_NR field leaves `found` false, so the number is refused.
  if (reg->fieldIndex("TEROPNP_NR") >= 0)
    for (reg->goTop(); !reg->eof() && !found; reg->skip())
      found = std::lround(reg->getDouble("TEROPNP_NR")) == wanted;
  // The register is closed and the earlier area selected before any refusal is shown.
  ws.close("rkqtmp");
  if (!previous.empty())
    ws.select(previous);
  if (found)
    return true;
  return refuse(context, "Terreinopnamenr. " + std::to_string(wanted) + " onbekend");
}
