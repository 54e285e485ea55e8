/*
 * Checks what the XML import creates or extends besides the relevés: species lists, dictionaries,
 * popup lists and cover scales. A typical test exports the demo database, edits the XML text,
 * makes an empty target database and puts lambdas in place of the dialogs to fill in the choice or
 * the species mapping. Answers to the yes/no questions are queued before the import starts, and
 * the resulting tables are read from disk after CLOSEDATABASE. The last two tests need no database
 * and check acceptChoice and the mapping sheet by themselves.
 */
#include "import/imp_xml.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "databases/opendatabase.h"
#include "foundation/settings/access.h"
#include "foundation/tables/db_settings.h"
#include "foundation/settings/global.h"
#include "foundation/text/xbase_text.h"
#include "imp_xml_fixture.h"
#include "import_fixture.h"
#include "import_front/import.h"
#include "platform/paths/paths.h"
#include "platform/table/work_area.h"
#include "species/flora.h"

namespace {

// Turns the DOS form of the path into that of the platform and makes it end in a slash, so that
// callers can append a name directly.
std::string popupFolder() { return paths::withSlash(paths::fromDos(OACCESS()->cPopUpDir)); }

// Species number -> trimmed name of a species list's table.
std::map<long, std::string> speciesNames(const std::string& list)
{
  std::map<long, std::string> names;
  // Numbers arrive as text with decimals, such as 53.000000; stol stops at the point and gives 53.
  for (const auto& [none, row] : table(OFLORA()->listFolder(list) + "species.dbf"))
    names[std::stol(row.at("SPECIES_NR"))] = row.at("ABBREVIAT");
  return names;
}

// The species records of a database as {relevé, species name, cover, layer}.
std::multiset<std::vector<std::string>> speciesByName(const DbEntry& database, const std::string& list)
{
  // Names make two databases comparable that number their species differently. A number that the
  // list does not have becomes "?", and the multiset keeps records that are equal in all four
  // values.
  const std::map<long, std::string> names = speciesNames(list);
  std::multiset<std::vector<std::string>> rows;
  for (const auto& [releve, row] : table(database.folder + "qdabund.dbf")) {
    const auto name = names.find(std::stol(row.at("SPECIES_NR")));
    rows.insert({std::to_string(releve), name == names.end() ? "?" : name->second, row.at("COVER_CODE"), row.at("LAYER")});
  }
  return rows;
}

// Replaces the first occurrence. ASSERT leaves just this helper, so when the text is not found the
// test is marked as failed but the caller goes on with the text unchanged.
void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

TEST_F(ImpXml, NewSpeciesListAndDictionaryAreMadeFromTheFile)
{
  // The sender's dictionary names the cover scale field otherwise.
  std::string text = TempDir::read(exportDemo());
  replaceOnce(text, "field_desc=\"Cover scale\"", "field_desc=\"Cover scale of the sender\"");
  const std::string file = dir.path() + "fresh.xml";
  std::ofstream(file, std::ios::binary) << text;
  const DbEntry copy = emptyDatabase("Fresh");
  std::vector<std::string> offeredLists;
  // The handler stands in for the window: it notes what is offered, fills in the choice and
  // returns the verdict of acceptChoice, which asks the questions. It captures local variables by
  // reference, so it must not run after the test has ended.
  imp_xml::importDialog() = [&](XmlImportChoice& choice) {
    offeredLists = choice.speciesLists;
    EXPECT_EQ(choice.fileDictionary, "Default dictionary");
    // The trailing blank has to disappear: the question and the settings below are expected to say
    // "Fromxml".
    choice.speciesList = "Fromxml ";
    choice.dictionary = "Fromxml";
    choice.updateSpeciesList = true;
    return imp_xml::acceptChoice(choice);
  };
  bool newOffered = false;
  imp_xml::mappingDialog() = [&](std::vector<SpeciesMappingRow>& rows, const std::string&, bool allowNew) {
    newOffered = allowNew;
    // Each row is set to "new", so that the species of the file go into the fresh list instead of
    // being matched.
    for (SpeciesMappingRow& row : rows)
      row.action = "new";
    return true;
  };
  // The answers are queued in advance: the file name, then a yes for the new list and one for the
  // new dictionary. Although updateSpeciesList is set, a list that is still to be created brings
  // no question about updating. This test enters through IMPORT_; the others call the parser
  // directly.
  ui.answerText(file);
  ui.answerYes(2);
  IMPORT_(13);
  EXPECT_EQ(ui.texts("yesno"), (std::vector<std::string>{
                                   "Are you sure you want to create a new species list called 'Fromxml'?",
                                   "Are you sure you want to create a new database dictionary called 'Fromxml'?"}));
  EXPECT_TRUE(ui.texts("stop").empty()) << ui.texts("stop").front();
  EXPECT_TRUE(newOffered);
  EXPECT_NE(std::find(offeredLists.begin(), offeredLists.end(), source.speciesList), offeredLists.end());
  // The database names the new list and dictionary, on disk and in the open entry.
  DbSettings settings;
  ASSERT_TRUE(readDbSettings(copy.folder, settings));
  EXPECT_EQ(settings.speciesList, "Fromxml");
  EXPECT_EQ(settings.dictionary, "Fromxml");
  EXPECT_EQ(OGLOBAL()->aDbfSels.front().speciesList, "Fromxml");
  EXPECT_EQ(OGLOBAL()->cDefDict, "Fromxml");
  EXPECT_EQ(remarks(), sourceRemarks);
  // Closed first, so that the checks below read finished files and not tables in use.
  CLOSEDATABASE();
  // The same species under the new list's numbers: every one of the file was added once.
  const auto imported = speciesByName(copy, "Fromxml");
  EXPECT_EQ(imported, speciesByName(source, source.speciesList));
  EXPECT_EQ(std::count_if(imported.begin(), imported.end(), [](const auto& r) { return r[1] == "?"; }), 0);
  std::set<std::string> added;
  // insert() reports false in its second part when the name is already in the set, which reveals a
  // species that was added twice.
  for (const auto& [nr, name] : speciesNames("Fromxml"))
    EXPECT_TRUE(added.insert(name).second) << name << " added twice";
  // The dictionary holds the file's template.
  const auto files = records(popupFolder() + "Fromxml/files.dbf");
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files, records(popupFolder() + "files.dbf"));
  const auto made = records(popupFolder() + "Fromxml/dbasedic.dbf");
  const auto sent = records(popupFolder() + "dbasedic.dbf");
  // Equal sizes are asserted because the loop indexes both lists. Exactly one record may differ,
  // the one whose description was changed in the XML text, which proves that the template came
  // from the file and was not just copied from the installation.
  ASSERT_EQ(made.size(), sent.size());
  size_t differing = 0;
  for (size_t i = 0; i < made.size(); ++i)
    if (made[i] != sent[i]) {
      ++differing;
      EXPECT_NE(made[i].find("|Cover scale of the sender"), std::string::npos) << made[i];
    }
  EXPECT_EQ(differing, 1u);
}

TEST_F(ImpXml, PopupListsAndCoverScalesGrowFromTheFileOnlyWhenAsked)
{
  std::string text = TempDir::read(exportDemo({1}));
  // An author this installation lacks under a code that it uses for another,
  // a scale it lacks under a used code, and a code its own scale lacks.
  replaceOnce(text, "<author_record code=\"0002\" description=\"Westhoff\"/>",
              "<author_record code=\"0002\" description=\"Westhoff\"/>\r\n\t\t\t"
              "<author_record code=\"0001\" description=\"Nobody here\"/>");
  // The new scale goes to the front of the list, and the searches below rely on that: the first
  // closing coverscale_record is its own, so what follows belongs to the sender's first scale.
  replaceOnce(text, "<Coverscale_list>",
              "<Coverscale_list>\r\n\t\t\t<coverscale_record>\r\n\t\t\t\t<code>01</code>\r\n\t\t\t\t"
              "<description>Decimal scale</description>\r\n\t\t\t\t<data_record code=\"1\" percentage=\"5\"/>\r\n\t\t\t\t"
              "<data_record code=\"2\" percentage=\"15\"/>\r\n\t\t\t</coverscale_record>");
  const size_t firstData = text.find("<data_record", text.find("</coverscale_record>"));
  ASSERT_NE(firstData, std::string::npos);
  text.insert(firstData, "<data_record code=\"9z\" percentage=\"99\"/>\r\n\t\t\t\t");
  // The 13 is the length of the opening tag, so scaleName is the position of the first character
  // of the text. The ampersand is unescaped because the log shows the plain name.
  const size_t scaleName = text.find("<description>", text.find("</coverscale_record>")) + 13;
  const std::string ownScale =
      xbase_text::replaceAll(text.substr(scaleName, text.find('<', scaleName) - scaleName), "&amp;", "&");
  const std::string file = dir.path() + "grow.xml";
  std::ofstream(file, std::ios::binary) << text;

  const std::string authors = popupFolder() + "authors.dbf";
  const std::string scales = popupFolder() + "qdscale.dbf";
  // The pass without updating comes first, while the lists still lack the new entries; after the
  // other pass they would be found and nothing would be logged as missing.
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "updated" : "not updated");
    const auto authorsBefore = records(authors);
    const auto scalesBefore = records(scales);
    emptyDatabase(update ? "Grown" : "Kept");
    imp_xml::importDialog() = [&](XmlImportChoice& choice) {
      choice.updatePopupLists = update;
      return imp_xml::acceptChoice(choice);
    };
    ui.clear();
    // Meant for the single question about the dictionary; the pass without updating expects no
    // question.
    if (update)
      ui.answerYes();
    TXmlParser parser;
    ASSERT_TRUE(parser.Read(file));
    CLOSEDATABASE();
    const std::vector<std::string> messages = logged();
    const auto wasLogged = [&](const std::string& m) {
      return std::find(messages.begin(), messages.end(), m) != messages.end();
    };
    // The flag goes with the update: true after the pass that extended the popup tables, false
    // after the other.
    EXPECT_EQ(parser.lReLoad, update);
    if (!update) {
      EXPECT_TRUE(ui.texts("yesno").empty());
      EXPECT_EQ(records(authors), authorsBefore);
      EXPECT_EQ(records(scales), scalesBefore);
      EXPECT_TRUE(wasLogged("Code (0001) not found in popup list (AUTHOR)"));
      EXPECT_TRUE(wasLogged("Cover abundance method (Decimal scale) not found"));
      EXPECT_TRUE(wasLogged("Cover code (9z) not found for method '" + ownScale + "'"));
      continue;
    }
    EXPECT_EQ(ui.texts("yesno"),
              std::vector<std::string>{"Are you sure you want to update the database dictionary 'Default dictionary'?"});
    const auto grownAuthors = records(authors);
    ASSERT_EQ(grownAuthors.size(), authorsBefore.size() + 1);
    // The sender's 0001 belongs to another author here, so the new one gets a different code of
    // four characters, and TranslateValue maps the sender's code to it.
    const std::string newCode = parser.TranslateValue("author", "0001");
    EXPECT_EQ(newCode.size(), 4u);
    EXPECT_NE(newCode, "0001");
    // Five characters for the code and the bar, eleven for the name.
    EXPECT_EQ(grownAuthors.back().substr(0, 5 + 11), newCode + "|Nobody here");
    EXPECT_TRUE(wasLogged("New record (" + newCode + "=Nobody here) added to popup list (AUTHOR)"));
    const auto grownScales = records(scales);
    ASSERT_EQ(grownScales.size(), scalesBefore.size() + 1);
    const std::string scaleCode = parser.TranslateValue("coverscale", "01");
    EXPECT_EQ(scaleCode, "07") << "the next code below the program's own scales";
    EXPECT_EQ(grownScales.back().rfind(scaleCode + "|Decimal scale ", 0), 0u) << grownScales.back();
    // In the record a code is padded to two characters and followed by its percentage and two more
    // numbers, so code 1 with 5 percent comes directly before code 2 with 15.
    EXPECT_NE(grownScales.back().find("|1 |5.000000|0.000000|0.000000|2 |15.000000|"), std::string::npos);
    EXPECT_TRUE(wasLogged("New cover abundance method (Decimal scale) added"));
    // A code lacking in a scale that exists here has a message of its own, worded differently from
    // the one without updating.
    EXPECT_TRUE(wasLogged("New cover code (9z) should be added to method '" + ownScale + "'"));
  }
}

TEST_F(ImpXml, AnUnsafeTemplateIsRefusedBeforeAnythingIsWritten)
{
  const std::string good = TempDir::read(exportDemo({1}));
  const size_t dic = good.find("<record file_nr=\"2\"");
  ASSERT_NE(dic, std::string::npos);
  // The line is cut out together with its closing "/>", hence the 2 added to the position found.
  const std::string dicLine = good.substr(dic, good.find("/>", dic) + 2 - dic);
  const size_t files = good.find("<record table_nr=\"7\"");
  ASSERT_NE(files, std::string::npos);
  const std::string filesLine = good.substr(files, good.find("/>", files) + 2 - files);
  // Edits the line by itself and puts it back in a copy of the file, so that the same attribute on
  // another line is not hit by mistake. EXPECT is used because ASSERT cannot stand in a function
  // that returns a value.
  const auto changed = [&](const std::string& line, const std::string& from, const std::string& to) {
    std::string edited = line;
    const size_t at = edited.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      edited.replace(at, from.size(), to);
    std::string text = good;
    text.replace(text.find(line), line.size(), edited);
    return text;
  };
  // The 12 covers the attribute's name, the equals sign and the opening quote.
  const size_t nameAt = dicLine.find("field_name=\"") + 12;
  const std::string fieldName = dicLine.substr(nameAt, dicLine.find('"', nameAt) - nameAt);
  // Each case spoils one attribute and gives the exact refusal. CHECK_5() shows that the place
  // counts as well: the function is refused because it stands in field_when.
  const struct
  {
    const char* name;
    std::string text;
    std::string refusal;
  } cases[] = {
      {"field name", changed(dicLine, "field_name=\"" + fieldName + "\"", "field_name=\"A;B\""),
       "The XML file defines a field that cannot be added: 'A;B'"},
      {"validator outside the validation text", changed(dicLine, "field_when=\"\"", "field_when=\"CHECK_5()\""),
       "The XML file holds an expression that cannot be used: 'CHECK_5()'"},
      {"unknown function", changed(dicLine, "field_def=\"\"", "field_def=\"RUNPROGRAM('rm')\""),
       "The XML file holds an expression that cannot be used: 'RUNPROGRAM('rm')'"},
      {"table outside the folder", changed(filesLine, "file_name=\"country\"", "file_name=\"../country\""),
       "The XML file names a table that cannot be used: '../country'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.path() + "template.xml";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    const DbEntry copy = emptyDatabase("Unsafe");
    DbSettings before;
    ASSERT_TRUE(readDbSettings(copy.folder, before));
    imp_xml::importDialog() = [](XmlImportChoice& choice) {
      choice.speciesList = "Neverlist";
      choice.dictionary = "Neverdict";
      return imp_xml::acceptChoice(choice);
    };
    ui.clear();
    // Neither name exists yet and both questions get a yes, so the refusal comes from the template
    // and not from the user. The folders must be missing afterwards even though their creation was
    // agreed to.
    ui.answerYes(2);
    TXmlParser parser;
    EXPECT_FALSE(parser.Read(file));
    EXPECT_EQ(ui.texts("stop"), std::vector<std::string>{c.refusal});
    EXPECT_FALSE(paths::exists(popupFolder() + "Neverdict"));
    EXPECT_FALSE(paths::exists(OFLORA()->listFolder("Neverlist")));
    DbSettings after;
    ASSERT_TRUE(readDbSettings(copy.folder, after));
    EXPECT_EQ(after.speciesList, before.speciesList);
    CLOSEDATABASE();
    EXPECT_TRUE(table(copy.folder + "qdhabita.dbf").empty());
  }
}

// The value of attribute `name` of the line at `at` set to `value`.
void setAttribute(std::string& text, size_t at, const std::string& name, const std::string& value)
{
  // The blank in front of the name keeps "name" from matching inside "valid_name". The 3 stands
  // for that blank, the equals sign and the opening quote. The line must have the attribute, since
  // the search does not stop at the end of the line.
  const size_t start = text.find(" " + name + "=\"", at) + name.size() + 3;
  text.replace(start, text.find('"', start) - start, value);
}

std::string attributeOf(const std::string& text, size_t at, const std::string& name)
{
  // Finds the value the way setAttribute does and returns it as written in the file, with XML
  // escapes left in place.
  const size_t start = text.find(" " + name + "=\"", at) + name.size() + 3;
  return text.substr(start, text.find('"', start) - start);
}

// Species list rows by name: {number, letter code, short name, synonym, valid number}.
std::map<std::string, std::vector<std::string>> listRows(const std::string& list)
{
  std::map<std::string, std::vector<std::string>> rows;
  // The column VALID_NR may be missing from a list, and its place is then empty. Of two species
  // with the same name the last one read is kept.
  for (const auto& [none, row] : table(OFLORA()->listFolder(list) + "species.dbf"))
    rows[row.at("ABBREVIAT")] = {row.at("SPECIES_NR"), row.at("LETTERCODE"), row.at("SHORTNAME"), row.at("SYNONYM"),
                                 row.count("VALID_NR") ? row.at("VALID_NR") : ""};
  return rows;
}

TEST_F(ImpXml, NewSynonymsFindOrBringTheirValidSpecies)
{
  std::string text = TempDir::read(exportDemo({1}));
  std::vector<size_t> records;
  // Records with a negative number are passed over, so the ones edited below have a regular
  // species number.
  for (size_t at = text.find("<species_record nr=\""); at != std::string::npos; at = text.find("<species_record nr=\"", at + 1))
    if (attributeOf(text, at, "nr")[0] != '-')
      records.push_back(at);
  ASSERT_GE(records.size(), 3u);
  // Read before the edits, because the checks at the end need the original name, code and numbers.
  const std::string knownValid = attributeOf(text, records[1], "name");
  const std::string takenCode = attributeOf(text, records[0], "code");
  const std::string firstNr = attributeOf(text, records[0], "nr");
  const std::string thirdNr = attributeOf(text, records[2], "nr");
  // Edited from the last so that the positions stay valid.
  setAttribute(text, records[2], "synonym", "yes");
  setAttribute(text, records[2], "valid_name", "Planta nova");
  setAttribute(text, records[2], "valid_author", "Novus");
  // The author changes along with the name, since a species with the same author under the same
  // number would be taken for the one in the list.
  setAttribute(text, records[2], "author", "Nemo");
  setAttribute(text, records[2], "name", "Planta falsa");
  // The first record becomes a synonym of the second, which the list knows, whereas the third was
  // made a synonym of a species that it lacks.
  setAttribute(text, records[0], "synonym", "yes");
  setAttribute(text, records[0], "valid_name", knownValid);
  setAttribute(text, records[0], "author", "Nemo");
  setAttribute(text, records[0], "name", "Erica vulgaris");
  const std::string file = dir.path() + "synonyms.xml";
  std::ofstream(file, std::ios::binary) << text;

  const auto before = listRows(source.speciesList);
  // New species are numbered on from the highest number in the list, so with 900 as the highest
  // the first would get 901.
  long highest = 0;
  for (const auto& [name, row] : before)
    highest = std::max(highest, std::stol(row[0]));
  const DbEntry copy = emptyDatabase("Synonyms");
  imp_xml::importDialog() = [](XmlImportChoice& choice) {
    choice.updateSpeciesList = true;
    return imp_xml::acceptChoice(choice);
  };
  imp_xml::mappingDialog() = [](std::vector<SpeciesMappingRow>& rows, const std::string&, bool) {
    // A listNr of 0 marks a row without a counterpart in the list. Rows that were matched keep the
    // action proposed for them.
    for (SpeciesMappingRow& row : rows)
      if (row.listNr == 0)
        row.action = "new";
    return true;
  };
  ui.answerYes();  // update the species list
  TXmlParser parser;
  ASSERT_TRUE(parser.Read(file));
  CLOSEDATABASE();
  const auto after = listRows(source.speciesList);
  // Two edited records give three new rows: Erica vulgaris, Planta falsa, and Planta nova as the
  // valid species of the latter.
  ASSERT_EQ(after.size(), before.size() + 3);
  // A synonym of a species of the list takes its short name and number.
  const auto& erica = after.at("Erica vulgaris");
  EXPECT_EQ(std::stol(erica[0]), highest + 1);
  EXPECT_EQ(erica[3], "T");
  EXPECT_EQ(erica[2], before.at(knownValid)[2]);
  // Checked only when the row has a valid number, as listRows gives an empty text for a list
  // without that column.
  if (!erica[4].empty()) {
    EXPECT_EQ(erica[4], before.at(knownValid)[0]);
  }
  // Its code was taken: the seventh character makes it unique.
  EXPECT_EQ(erica[1], takenCode.substr(0, 6) + "A");
  // A synonym of an unknown species brings that species along.
  const auto& falsa = after.at("Planta falsa");
  const auto& nova = after.at("Planta nova");
  EXPECT_EQ(falsa[3], "T");
  EXPECT_EQ(nova[3], "F");
  EXPECT_EQ(falsa[2], "Planta nova");
  // The synonym is numbered first, and the valid species that it brings along gets the next
  // number.
  EXPECT_EQ(std::stol(nova[0]), std::stol(falsa[0]) + 1);
  const std::vector<std::string> messages = logged();
  for (const char* line : {"New synonym added (Erica vulgaris)", "New synonym added (Planta falsa)", "New species added (Planta nova)"})
    EXPECT_NE(std::find(messages.begin(), messages.end(), line), messages.end()) << line;
  // The relevé names the synonym of a known species, and the valid species of a new one.
  std::set<long> numbers;
  for (const auto& [releve, row] : table(copy.folder + "qdabund.dbf"))
    numbers.insert(std::stol(row.at("SPECIES_NR")));
  EXPECT_TRUE(numbers.count(std::stol(erica[0])));
  EXPECT_TRUE(numbers.count(std::stol(nova[0])));
  // The file's numbers must not reach the relevé, because in this list they still belong to the
  // species whose names were replaced in the XML text.
  EXPECT_FALSE(numbers.count(std::stol(firstNr)));
  EXPECT_FALSE(numbers.count(std::stol(thirdNr)));
}

TEST_F(ImpXml, ASpeciesListLockedElsewhereGetsNoSpeciesAndTheRelevesNoUnknownNumbers)
{
  std::string text = TempDir::read(exportDemo({1}));
  const size_t record = text.find("<species_record nr=\"");
  ASSERT_NE(record, std::string::npos);
  const std::string nr = attributeOf(text, record, "nr");
  // With author and name both changed the row finds no match, so it is marked as new and the
  // import has to write to the list.
  setAttribute(text, record, "author", "Nemo");
  setAttribute(text, record, "name", "Planta ignota");
  const std::string file = dir.path() + "locked.xml";
  std::ofstream(file, std::ios::binary) << text;
  const DbEntry copy = emptyDatabase("Locked");
  imp_xml::importDialog() = [](XmlImportChoice& choice) {
    choice.updateSpeciesList = true;
    return imp_xml::acceptChoice(choice);
  };
  imp_xml::mappingDialog() = [&](std::vector<SpeciesMappingRow>& rows, const std::string&, bool) {
    for (SpeciesMappingRow& row : rows)
      if (row.listNr == 0)
        row.action = "new";
    return true;
  };
  const auto before = listRows(source.speciesList);
  TableStatus status;
  // A second handle on the table takes the file lock, as another user would, and holds it until
  // the import is over.
  auto other = WorkArea::open(OFLORA()->listFolder(source.speciesList) + "species.dbf", "other", {true, false}, status);
  ASSERT_TRUE(other && other->lockFile().isOk());
  ui.answerYes();
  TXmlParser parser;
  // The import as a whole still succeeds: the failed lock goes to the log, and the relevé's
  // records do without the file's number for this species.
  ASSERT_TRUE(parser.Read(file));
  // Gives up the handle and its lock before the list is read again for the comparison.
  other.reset();
  CLOSEDATABASE();
  EXPECT_EQ(listRows(source.speciesList).size(), before.size());
  const std::vector<std::string> messages = logged();
  EXPECT_NE(std::find(messages.begin(), messages.end(), "Unable to lock the species list for updating"), messages.end());
  // The comparison is between texts, so the number gets the six decimals with which it is read
  // from the table.
  for (const auto& [releve, row] : table(copy.folder + "qdabund.dbf"))
    EXPECT_NE(row.at("SPECIES_NR"), nr + ".000000");
}

TEST_F(ImpXml, ASpeciesWithTheSameAuthorIsTakenUnderItsNumber)
{
  std::string text = TempDir::read(exportDemo({1}));
  const size_t record = text.find("<species_record nr=\"");
  const std::string nr = attributeOf(text, record, "nr");
  // The match rests on the author, so the record must have one for the test to mean anything.
  ASSERT_FALSE(attributeOf(text, record, "author").empty());
  setAttribute(text, record, "name", "Nomen alienum");
  const std::string file = dir.path() + "author.xml";
  std::ofstream(file, std::ios::binary) << text;
  emptyDatabase("Author");
  std::vector<SpeciesMappingRow> shown;
  // The rows are copied so that they can be checked after the import. New species are not on
  // offer, as this test does not ask for the list to be updated.
  imp_xml::mappingDialog() = [&](std::vector<SpeciesMappingRow>& rows, const std::string&, bool allowNew) {
    EXPECT_FALSE(allowNew);
    shown = rows;
    return true;
  };
  TXmlParser parser;
  ASSERT_TRUE(parser.Read(file));
  CLOSEDATABASE();
  const auto row = std::find_if(shown.begin(), shown.end(), [&](const SpeciesMappingRow& r) { return r.fileNr == std::stol(nr); });
  ASSERT_NE(row, shown.end());
  // The name is foreign, but the list has the same author under this number, so the row proposes
  // the list's species and the parser keeps the number as it is.
  EXPECT_EQ(row->action, "replace");
  EXPECT_EQ(row->listNr, std::stol(nr));
  EXPECT_EQ(parser.aSpeciesList.at(std::stol(nr)).here, std::stol(nr));
}

TEST_F(ImpXml, WithoutReleveDataOnlyTheListsAreRead)
{
  const std::string file = exportDemo({1});
  const DbEntry copy = emptyDatabase("Lists");
  bool mapped = false;
  // The assignment does two things: it notes that the dialog was shown, and its value true would
  // let the import go on.
  imp_xml::mappingDialog() = [&](std::vector<SpeciesMappingRow>&, const std::string&, bool) { return mapped = true; };
  imp_xml::importDialog() = [](XmlImportChoice& choice) {
    choice.importReleveData = false;
    return imp_xml::acceptChoice(choice);
  };
  TXmlParser parser;
  ASSERT_TRUE(parser.Read(file));
  CLOSEDATABASE();
  EXPECT_FALSE(mapped);
  // The species part of the file was read even so, as the species not found are filled in, though
  // nobody was asked to map them.
  EXPECT_FALSE(parser.aSpeciesNotFound.empty());
  EXPECT_TRUE(table(copy.folder + "qdhabita.dbf").empty());
  EXPECT_TRUE(table(copy.folder + "qdabund.dbf").empty());
}

TEST_F(ImpXml, ANewDictionaryWithoutTemplateKeepsTheCopiedTables)
{
  std::string text = TempDir::read(exportDemo({1}));
  const size_t from = text.find("\t<Template>");
  const size_t to = text.find("</Template>\r\n");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // Takes out the whole element with its leading tab; 13 is the length of the closing tag and its
  // CRLF.
  text.erase(from, to + 13 - from);
  const std::string file = dir.path() + "plain.xml";
  std::ofstream(file, std::ios::binary) << text;
  emptyDatabase("Plain");
  imp_xml::importDialog() = [](XmlImportChoice& choice) {
    choice.dictionary = "Plaindict";
    return imp_xml::acceptChoice(choice);
  };
  ui.answerYes();
  TXmlParser parser;
  ASSERT_TRUE(parser.Read(file));
  CLOSEDATABASE();
  EXPECT_EQ(ui.texts("yesno"),
            std::vector<std::string>{"Are you sure you want to create a new database dictionary called 'Plaindict'?"});
  // With no template to apply, the tables in the new folder must equal those of the installation's
  // popup folder, record for record.
  for (const char* tableName : {"dbasedic.dbf", "files.dbf", "qdscale.dbf"}) {
    SCOPED_TRACE(tableName);
    const auto made = records(popupFolder() + "Plaindict/" + tableName);
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(made, records(popupFolder() + tableName));
  }
}

TEST(ImpXmlChoice, ChecksAskBeforeCreatingOrUpdatingAndRefuseBadNames)
{
  TestUi ui;
  XmlImportChoice offer;
  offer.fileSpeciesList = "W_europe";
  offer.fileDictionary = "Default dictionary";
  offer.speciesLists = {"W_europe", "Nederlnd"};
  offer.dictionaries = {"Default dictionary", "Heath"};
  // Names are compared without regard to case, so w_europe counts as known. Updating the popup
  // lists brings a question when the file's own dictionary is chosen and none for another one. A
  // bad name gives an alert and no question, even though "a/b" would be a new list.
  const struct
  {
    const char* name;
    std::string list, dictionary;
    bool updateList, updatePopups;
    std::vector<bool> answers;
    std::vector<std::string> questions;
    std::vector<std::string> alerts;
    bool accepted;
  } cases[] = {
      {"known names, nothing updated", "w_europe", "heath", false, false, {}, {}, {}, true},
      {"new list, yes", "Fresh  ", "Heath", false, false, {true},
       {"Are you sure you want to create a new species list called 'Fresh'?"}, {}, true},
      {"new list, no", "Fresh", "Heath", false, false, {false},
       {"Are you sure you want to create a new species list called 'Fresh'?"}, {}, false},
      {"list updated", "Nederlnd", "Heath", true, false, {true},
       {"Are you sure you want to update the species list 'Nederlnd'?"}, {}, true},
      {"new dictionary, no", "W_europe", "Moor", false, false, {false},
       {"Are you sure you want to create a new database dictionary called 'Moor'?"}, {}, false},
      {"the file's dictionary updated", "W_europe", "Default dictionary", false, true, {true},
       {"Are you sure you want to update the database dictionary 'Default dictionary'?"}, {}, true},
      {"another dictionary updated: no question", "W_europe", "Heath", false, true, {}, {}, {}, true},
      {"folder outside", "W_europe", "..", false, false, {}, {}, {"Illegal folder name (..)"}, false},
      {"separator", "a/b", "Heath", false, false, {}, {}, {"Illegal character in name (/)"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui.clear();
    // Queued in the order in which the questions come; a case without answers expects none to be
    // asked.
    for (const bool yes : c.answers)
      yes ? ui.answerYes() : ui.answerNo();
    // A fresh copy for each case, because acceptChoice trims the names in place and the next case
    // must not see that.
    XmlImportChoice choice = offer;
    choice.speciesList = c.list;
    choice.dictionary = c.dictionary;
    choice.updateSpeciesList = c.updateList;
    choice.updatePopupLists = c.updatePopups;
    EXPECT_EQ(imp_xml::acceptChoice(choice), c.accepted);
    EXPECT_EQ(ui.texts("yesno"), c.questions);
    EXPECT_EQ(ui.texts("alert"), c.alerts);
    if (c.accepted) {
      // Trailing blanks are gone but the spelling stays as typed: w_europe is not turned into
      // W_europe.
      EXPECT_EQ(choice.speciesList, xbase_text::trimRight(c.list));
    }
  }
}

TEST(ImpXmlChoice, MappingSheetHasTheHeaderAndOneLineARow)
{
  using codepage::OemText;
  // The second row has no counterpart in the list, so its name is empty and its number 0. The
  // third holds the same word from two code pages, the accented e being 82 in OEM and E9 in ANSI.
  const std::vector<SpeciesMappingRow> rows = {
      {53, OemText::stored("Calluna vulgaris"), OemText::stored("Calluna vulgaris"), 53, "replace"},
      {-1, OemText::stored("[Cladonia sp.]"), {}, 0, "ignore"},
      {7, OemText::stored("Cr\x82pis"), OemText::fromAnsi("Cr\xE9pis"), 7, "replace"}};
  // Tabs separate the columns, and each line ends in CRLF, the last one included. Both names of
  // the third row come out in ANSI, and the empty name still keeps its column.
  EXPECT_EQ(imp_xml::mappingSheet(rows),
            "Nr in XML file\tSpecies name in XML file\tQuadrell species name\tQuadrell species nr\tAction\r\n"
            "53\tCalluna vulgaris\tCalluna vulgaris\t53\treplace\r\n"
            "-1\t[Cladonia sp.]\t\t0\tignore\r\n"
            "7\tCr\xE9pis\tCr\xE9pis\t7\treplace\r\n");
}

} // namespace
