/*
 * Reads a handheld file node by node with the libxml2 reader and sorts its leaf texts into
 * dictionary fields, plot records and species records. A stack of open elements gives the depth,
 * and the child of the root being read gives the section. When a leaf closes, its text goes to the
 * Collector, which relies on document order to tell where a field or record begins. Records read
 * before a fault stay in the result, so the returned status must be checked first.
 */
#include "import/handheld_file.h"

#include <fstream>

#include <libxml/xmlreader.h>

#include "foundation/text/xbase_text.h"
#include "platform/codepage/codepage.h"

namespace {

enum class Section { None, Dictionary, Plots, Species };

// One open element. The text is its own, without that of its children, and hasChildren tells a
// leaf from a container when it closes.
struct Frame
{
  std::string name;
  std::string text;
  bool hasChildren = false;
};

// Keeps libxml2 from printing its messages; a fault is noticed by the result of xmlTextReaderRead.
void ignoreStructuredError(void*, xmlErrorPtr) {}

std::string trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos)
    return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The element's text in the program's code page, line breaks as CR LF in remarks and as "; " elsewhere.
std::string GETCEVALUE(const Frame& leaf)
{
  // libxml2 hands over UTF-8 whatever the file's encoding. Trimming comes first, or line ends
  // around the text would turn into "; " as well. The parser has already made CR LF into LF, so
  // looking for LF is enough: two lines "a" and "b" become "a; b".
  const std::string text = codepage::utf8ToAnsi(trimmed(leaf.text));
  return xbase_text::replaceAll(text, "\n", leaf.name == "remarks" ? "\r\n" : "; ");
}

// The element's name in lower case.
std::string GETCEFIELD(const xmlTextReaderPtr reader)
{
  const xmlChar* name = xmlTextReaderConstLocalName(reader);
  return name ? codepage::lower(reinterpret_cast<const char*>(name)) : std::string();
}

class Collector
{
public:
  explicit Collector(HandheldFile& file) : m_file(file) {}

  void leaf(Section section, const Frame& frame)
  {
    const std::string value = GETCEVALUE(frame);
    if (section == Section::Dictionary)
      dictionaryLeaf(frame.name, value);
    else if (section != Section::None)
      recordLeaf(section == Section::Plots ? m_file.plots : m_file.species, frame.name, value);
  }

private:
  // Type and length are known by their place after `name`, not by their own element names.
  // m_pending counts the values still expected: 2 after a name, 1 after the type, 0 after the
  // length. Further leaves are then passed over until the next name. A name that comes early
  // starts a new field and leaves the missing values empty.
  void dictionaryLeaf(const std::string& name, const std::string& value)
  {
    if (name == "name") {
      m_file.dictionary.push_back({value, {}, {}});
      m_pending = 2;
    } else if (m_pending == 2) {
      m_file.dictionary.back().type = value;
      m_pending = 1;
    } else if (m_pending == 1) {
      m_file.dictionary.back().length = value;
      m_pending = 0;
    }
  }

  void recordLeaf(std::vector<HandheldRecord>& records, const std::string& name, const std::string& value)
  {
    // Values before the first `releve_nr` belong to no record and are dropped. A name that occurs
    // twice in a record is kept twice.
    if (name == "releve_nr")
      records.push_back({value, {}});
    else if (name != "id" && !records.empty())
      records.back().values.emplace_back(name, value);
  }

  HandheldFile& m_file;
  int m_pending = 0;
};

Section sectionOf(const std::string& name)
{
  if (name == "dictionary")
    return Section::Dictionary;
  if (name == "plots")
    return Section::Plots;
  if (name == "opnamen")
    return Section::Species;
  return Section::None;
}

// The reader, released on every path.
struct Reader
{
  // XML_PARSE_NONET keeps the parser from fetching anything over the network.
  explicit Reader(const std::string& path)
      : handle(xmlReaderForFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING))
  {
    if (handle)
      xmlTextReaderSetStructuredErrorHandler(handle, ignoreStructuredError, nullptr);
  }
  ~Reader()
  {
    if (handle)
      xmlFreeTextReader(handle);
  }
  // A copy would free the same reader twice.
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  xmlTextReaderPtr handle;
};

} // namespace

HandheldRead readHandheldFile(const std::string& path, HandheldFile& file, std::string& detail)
{
  // Clears the results of an earlier read, also when the file then turns out not to open.
  file = {};
  if (!std::ifstream(path, std::ios::binary))
    return HandheldRead::CannotOpen;
  Reader reader(path);
  if (!reader.handle)
    return HandheldRead::CannotOpen;
  Collector collector(file);
  std::vector<Frame> stack;
  Section section = Section::None;
  bool sawDictionary = false;
  bool sawRoot = false;
  int result = 0;
  while ((result = xmlTextReaderRead(reader.handle)) == 1) {
    const int type = xmlTextReaderNodeType(reader.handle);
    if (type == XML_READER_TYPE_ELEMENT) {
      const std::string name = GETCEFIELD(reader.handle);
      if (stack.empty() && name != "newdataset")
        return HandheldRead::NotHandheld;
      if (!stack.empty())
        stack.back().hasChildren = true;
      // One open element means that this is a child of the root, so a new section starts; deeper
      // elements leave the section alone.
      if (stack.size() == 1) {
        section = sectionOf(name);
        sawDictionary = sawDictionary || section == Section::Dictionary;
      }
      stack.push_back({name, {}, false});
      sawRoot = true;
      // An empty element such as <remarks/> gets no end node of its own, so it falls through to
      // the closing code below. The others wait for their end node.
      if (!xmlTextReaderIsEmptyElement(reader.handle))
        continue;
    } else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
               type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE || type == XML_READER_TYPE_WHITESPACE) {
      // Text can come in several pieces, for example around a CDATA part or a comment, so it is
      // added rather than set.
      if (!stack.empty())
        if (const xmlChar* value = xmlTextReaderConstValue(reader.handle))
          stack.back().text += reinterpret_cast<const char*>(value);
      continue;
    } else if (type != XML_READER_TYPE_END_ELEMENT) {
      continue;
    }
    // The end of an element (or an empty one).
    if (stack.empty())
      continue;
    const Frame frame = stack.back();
    stack.pop_back();
    // The closed element is already off the stack, so two left means the root and its section are
    // still open. A `releve_nr` within `plots` leaves two and is collected; an empty `plots`
    // leaves one and is not.
    if (stack.size() >= 2 && !frame.hasChildren)
      collector.leaf(section, frame);
  }
  // The reader returns 1 for a node, 0 at the end and a negative number on a fault.
  if (result != 0) {
    const int line = xmlTextReaderGetParserLineNumber(reader.handle);
    detail = line > 0 ? " (line " + std::to_string(line) + ")" : std::string();
    return HandheldRead::Damaged;
  }
  if (!stack.empty())
    return HandheldRead::Damaged;
  if (!sawRoot)
    return HandheldRead::NotHandheld;
  // A file without a dictionary still has its plots and species filled in, so the caller can
  // decide what to do with them.
  return sawDictionary ? HandheldRead::Ok : HandheldRead::NoDictionary;
}
