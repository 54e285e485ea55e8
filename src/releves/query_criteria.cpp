/*
 * Turns the user's choices into the text of an xBase expression, with value arrays and code blocks
 * that the text calls by position. Condition looks a field up through Fields, has the query_text
 * functions write the criterion, keeps the old text for Undo and joins the two. The arrays and
 * blocks only grow here, so positions named in earlier text stay right. The species rows and their
 * counts are set beside this, and list files supply values for list criteria.
 */
#include "releves/query.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "foundation/dictionary/edit_context.h"
#include "foundation/settings/global.h"
#include "foundation/tables/opendbase.h"
#include "foundation/tables/workspace.h"
#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"

namespace {

// A list on a field this wide is matched with wildcards inside the field.
constexpr int kWideField = 50;

// Falls back to the full dictionary of the group when several databases share no listed fields,
// and gives an empty group when there is no GLOBAL. Field indexes hold only as long as the set of
// databases stays the same.
const DictGroup& dictionaryOf(int group)
{
  // Static, because a reference to it leaves the function.
  static const DictGroup none;
  const GLOBAL* g = OGLOBAL();
  if (!g)
    return none;
  // With several databases open only the fields they have in common can be asked for.
  if (g->aDbfSels.size() > 1 && !(group == QUERY::kHeader ? g->aComHabFlds : g->aComAbuFlds).empty())
    return group == QUERY::kHeader ? g->aComHabFlds : g->aComAbuFlds;
  return group == QUERY::kHeader ? g->aDictHab : g->aDictAbu;
}

// A dictionary position that holds no text gives an empty string, as numberAt gives 0, so callers
// need no check of their own.
std::string textAt(const DictEntry& e, int pos)
{
  const XbValue& v = dict::at(e, pos);
  return v.isText() ? xbase_text::trim(v.asText()) : std::string();
}

int numberAt(const DictEntry& e, int pos)
{
  const XbValue& v = dict::at(e, pos);
  return v.isNumber() ? static_cast<int>(v.asNumber()) : 0;
}

std::string wrapStars(std::string value)
{
  if (value.empty() || value.front() != '*')
    value.insert(value.begin(), '*');
  // The size test covers a lone star, which would otherwise pass as both the first and the last
  // one: "oak" becomes "*oak*", and both "" and "*" become "**".
  if (value.size() < 2 || value.back() != '*')
    value += '*';
  return value;
}

std::string position(size_t n) { return std::to_string(n); }

} // namespace

namespace query_text {

// A value cannot end its quotes early: the quote form it lacks is used, and
// a value holding all three forms is joined from pieces.
std::string quoted(const std::string& value)
{
  if (value.find('\'') == std::string::npos)
    return "'" + value + "'";
  if (value.find('"') == std::string::npos)
    return "\"" + value + "\"";
  if (value.find(']') == std::string::npos && value.find('[') == std::string::npos)
    return "[" + value + "]";
  // Cuts the value at its single quotes and joins the pieces with a double-quoted one: a'b"c]
  // becomes 'a'+"'"+'b"c]'. The loop also runs with start equal to the size, so a quote at the
  // very end is followed by an empty piece.
  std::string out;
  size_t start = 0;
  while (start <= value.size()) {
    const size_t quote = value.find('\'', start);
    const std::string piece = value.substr(start, quote == std::string::npos ? std::string::npos : quote - start);
    if (!out.empty())
      out += "+";
    out += "'" + piece + "'";
    if (quote == std::string::npos)
      break;
    out += "+\"'\"";
    start = quote + 1;
  }
  return out;
}

std::string literal(const QueryField& field, const std::string& value)
{
  switch (field.type) {
  case 'N':
  case 'F':
  case 'I':
  case 'B':
  case 'Y': {
    // Numbers are written without blanks; only a number may stand unquoted in the text.
    std::string t;
    for (char c : value)
      if (c != ' ')
        t += c;
    // The whole text must be used up by strtod: "1 200" has become 1200 and stays, while "12m" and
    // an empty value become 0.
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    if (t.empty() || end == nullptr || *end != '\0')
      return "0";
    return t;
  }
  case 'D':
    return "CtoD(" + quoted(xbase_text::trimRight(value)) + ")";
  case 'L': {
    const std::string t = codepage::upper(xbase_text::trim(value));
    // A value starting with T or Y in either case, or .T., is true; everything else, a blank too,
    // is false.
    return !t.empty() && (t[0] == 'T' || t[0] == 'Y' || t == ".T.") ? ".T." : ".F.";
  }
  default:
    return quoted(xbase_text::trimRight(value));
  }
}

// Both limits belong to the range: 10 and 20 on a numeric field AREA of hab give
// hab->AREA>=10.and. hab->AREA<=20.
std::string range(const std::string& alias, const QueryField& field, const std::string& low, const std::string& high)
{
  const std::string lo = literal(field, low), hi = literal(field, high);
  // Altitudes kept as text compare by their value; a number field compares as it is.
  if (alias == "hab" && codepage::upper(field.name) == "ALTITUDE" && field.type == 'C')
    return "Val(hab->ALTITUDE)>=Val(" + lo + ").and.Val(hab->ALTITUDE)<=Val(" + hi + ")";
  const std::string f = alias + "->" + field.name;
  return f + ">=" + lo + ".and. " + f + "<=" + hi;
}

// The outer brackets make criteria apply in the order they were added: A, then Or B, then And C
// gives (((A).or.B).and.C). Without them .and. would bind B to C first. With a blank old text the
// operator plays no part.
std::string combine(const std::string& old, QUERY::Operator op, const std::string& criterion)
{
  if (xbase_text::trim(old).empty())
    return "(" + criterion + ")";
  const char* word = op == QUERY::Operator::Or ? ".or." : op == QUERY::Operator::AndNot ? ".and..not." : ".and.";
  return "(" + xbase_text::trimRight(old) + word + criterion + ")";
}

} // namespace query_text

// The result's index is what Condition takes. It is not the dictionary position, since core fields
// and entries without a name are left out; dictPosition keeps that one.
std::vector<QueryField> QUERY::Fields(int group)
{
  std::vector<QueryField> fields;
  const DictGroup& entries = dictionaryOf(group);
  // The species table's own fields come first: relevé, species, cover and,
  // where layers are recorded, the layer.
  const GLOBAL* g = OGLOBAL();
  const size_t skip = group == kSpecies ? (g && g->lIsLayer ? 4 : 3) : 0;
  for (size_t i = skip; i < entries.size(); ++i) {
    const DictEntry& e = entries[i];
    QueryField f;
    f.name = codepage::upper(textAt(e, dict::kFieldName));
    if (f.name.empty())
      continue;
    f.caption = textAt(e, dict::kCaption);
    if (f.caption.empty())
      f.caption = f.name;
    const std::string type = textAt(e, dict::kFieldType);
    // A missing type counts as text. The cast to unsigned char is needed because toupper is
    // undefined for negative char values.
    f.type = type.empty() ? 'C' : static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
    f.length = numberAt(e, dict::kFieldLen);
    f.decimals = numberAt(e, dict::kFieldDec);
    f.picture = textAt(e, dict::kPicture);
    f.popupList = numberAt(e, dict::kFieldList);
    // Counted over the whole group, skipped entries included: the first species field after three
    // core fields gets 4.
    f.dictPosition = static_cast<int>(i) + 1;
    f.remarks = group == kHeader && f.dictPosition == dict::kRemarksField;
    f.group = group;
    fields.push_back(f);
  }
  return fields;
}

bool QUERY::ValidateValue(const QueryField& field, std::string& value)
{
  const DictGroup& entries = dictionaryOf(field.group);
  // Species fields and positions outside the dictionary are accepted unchecked, as are blank
  // values and fields without a validation block below.
  if (field.group != kHeader || field.dictPosition < 1 || field.dictPosition > static_cast<int>(entries.size()))
    return true;
  const XbValue& block = dict::at(entries[static_cast<size_t>(field.dictPosition - 1)], dict::kValidator);
  if (!block.isBlock() || xbase_text::trim(value).empty())
    return true;
  const bool number = field.type == 'N' || field.type == 'F';
  // Text is padded to the field's width before the block sees it; the padding is cut off again
  // when the result is taken back.
  XbValue typed = number ? XbValue::number(std::atof(value.c_str()))
                         : XbValue::text(xbase_text::padRight(value, field.length));
  EditContext context(field.dictPosition, 0, typed);
  if (!runValidation(block, context))
    return false;
  // A number stays as typed; a text takes the validator's form of it.
  if (context.oRecord.isText())
    value = xbase_text::trimRight(context.oRecord.asText());
  return true;
}

// Hands out both halves of a group's undo state, the current text as the result and the stack of
// earlier texts through `list`, so Condition and Undo cannot pair the wrong ones.
std::string& QUERY::history(int group, std::vector<std::string>*& list)
{
  list = group == kHeader ? &aHabHistory : &aAbuHistory;
  return condition(group);
}

// Each refusal comes before the first change to a member, so false leaves the query as it was. A
// range takes precedence when both a range and a list are given.
bool QUERY::Condition(int field, Operator op, const std::vector<std::string>* range,
                      const std::vector<std::string>* list, int group)
{
  const std::vector<QueryField> fields = Fields(group);
  if (field < 0 || field >= static_cast<int>(fields.size()) || (!range && !list))
    return false;
  const QueryField& f = fields[static_cast<size_t>(field)];
  const std::string alias = group == kHeader ? "hab" : "abu";
  const std::string prefix = group == kHeader ? "Hab" : "Abu";
  std::vector<XbValue>& lists = group == kHeader ? aHabCondition : aAbuCondition;
  std::vector<std::string>& blocks = group == kHeader ? aHabBlock : aAbuBlock;
  std::string criterion;
  if (range) {
    if (range->size() < 2)
      return false;
    criterion = query_text::range(alias, f, (*range)[0], (*range)[1]);
  } else if (f.remarks || f.length >= kWideField) {
    if (group != kHeader || list->empty())
      return false;
    std::vector<XbValue> values;
    for (const std::string& v : *list)
      values.push_back(XbValue::text(wrapStars(v)));
    // The size after push_back is the 1-based xBase index of the new element, which is why it is
    // written into the criterion as it stands.
    lists.push_back(XbValue::array(std::make_shared<XbArray>(std::move(values))));
    // Both sides are put in capitals, so the match ignores case. Ascan tries the block on each
    // value and gives the place of the first that matches, so above 0 means at least one did.
    blocks.push_back(f.remarks ? "{|a| WildMatch(Upper(a), Upper(GetRemarks(.t.))) }"
                               : "{|a| WildMatch(Upper(a), Upper(hab->" + f.name + ")) }");
    criterion = "Ascan(a" + prefix + "Condition[" + position(lists.size()) + "],a" + prefix + "Block[" +
                position(blocks.size()) + "])>0";
  } else {
    if (list->empty())
      return false;
    const bool number = f.type == 'N' || f.type == 'F' || f.type == 'I' || f.type == 'B' || f.type == 'Y';
    std::vector<XbValue> values;
    if (number) {
      std::vector<double> numbers;
      for (const std::string& v : *list)
        numbers.push_back(std::atof(v.c_str()));
      // The numbers go to BinScan in ascending order, together with the bounds 1 and count.
      std::sort(numbers.begin(), numbers.end());
      for (double n : numbers)
        values.push_back(XbValue::number(n));
    } else {
      std::vector<std::string> texts = *list;
      std::sort(texts.begin(), texts.end());
      for (const std::string& t : texts)
        values.push_back(XbValue::text(t));
    }
    const size_t count = values.size();
    lists.push_back(XbValue::array(std::make_shared<XbArray>(std::move(values))));
    if (number) {
      criterion = "BinScan(a" + prefix + "Condition[" + position(lists.size()) + "], " + alias + "->" + f.name +
                  ", 1," + position(count) + ")>0";
    } else {
      // Only lists matched by Ascan add a block, so list and block positions can differ: a numeric
      // list followed by a text list gives Ascan(aHabCondition[2],aHabBlock[1])>0.
      blocks.push_back("{|a| " + alias + "->" + f.name + "=a}");
      criterion = "Ascan(a" + prefix + "Condition[" + position(lists.size()) + "],a" + prefix + "Block[" +
                  position(blocks.size()) + "])>0";
    }
  }
  std::vector<std::string>* past = nullptr;
  std::string& text = history(group, past);
  // The text is kept as it is now, including what the user edited in it, and also when it is still
  // empty, so the first criterion can be undone too.
  past->push_back(text);
  text = query_text::combine(text, op, criterion);
  return true;
}

// Only the text goes back; edits made since the last criterion go with it. The lists and blocks of
// the undone criterion stay, so later criteria simply get higher positions.
bool QUERY::Undo(int group)
{
  std::vector<std::string>* past = nullptr;
  std::string& text = history(group, past);
  if (past->empty())
    return false;
  text = past->back();
  past->pop_back();
  return true;
}

void QUERY::SetAndOr(std::vector<QuerySpecies> rows)
{
  rows.erase(std::remove_if(rows.begin(), rows.end(), [](const QuerySpecies& s) { return s.number <= 0; }),
             rows.end());
  aAndOr = std::move(rows);
  nFixed = static_cast<long>(std::count_if(aAndOr.begin(), aAndOr.end(), [](const QuerySpecies& s) {
    return s.obligatory;
  }));
  // Must follow the count above, as nonObligatory subtracts nFixed. Five rows with two obligatory
  // give nFixed 2 and nMatch 1; with obligatory rows only, nMatch is 0.
  nMatch = std::min(1L, nonObligatory());
}

// The embargo filter alone does not count as a criterion, nor does a text of blanks.
bool QUERY::HasCriteria() const
{
  return !xbase_text::trim(cHabCondition).empty() || !xbase_text::trim(cAbuCondition).empty() || !aAndOr.empty() ||
         !aAndNot.empty();
}

void QUERY::LoadFile(const std::string& file, std::vector<std::string>& list)
{
  auto add = [&list](std::string value) {
    // Trailing blanks go before the comparison, so "A" and "A " are one value.
    value = xbase_text::trimRight(value);
    if (!value.empty() && std::find(list.begin(), list.end(), value) == list.end())
      list.push_back(value);
  };
  if (codepage::lower(paths::extension(file)) == ".dbf") {
    const char* const alias = "query_list";
    // A table that does not open leaves the list as it was.
    if (!OPENDBASE_(file, alias, true, true, true))
      return;
    WorkArea* area = Workspace::instance().area(alias);
    for (area->goTop(); !area->eof(); area->skip())
      add(codepage::oemToAnsi(area->getString(0)));
    Workspace::instance().close(alias);
    return;
  }
  std::ifstream in(paths::resolve(file), std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // The file is read in binary mode, so the carriage return of a Windows line end is still
    // there.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    add(line.substr(0, line.find('\t')));
  }
}
