#pragma once
// FORMAT: the FORTRAN format line of a Cornell condensed file and the column layout of its data lines; CornellLines, the file read as lines.

#include <string>
#include <vector>

// A text file as lines (CR LF, LF or CR ends), read from the start with a
// step back of one line; the stand-in of a file handle.
class CornellLines
{
public:
  // Reads the file as program text (UTF-8 when it is UTF-8, else ANSI);
  // `isOpen()` tells whether that worked.
  explicit CornellLines(const std::string& path);
  // Lines of a program text in memory.
  static CornellLines fromText(const std::string& text);

  bool isOpen() const { return m_open; }
  // The next line without its end; false at the end of the file.
  bool next(std::string& line);
  // Steps back one line.
  void back();
  void rewind() { m_at = 0; }
  size_t position() const { return m_at; }
  size_t count() const { return m_lines.size(); }

private:
  CornellLines() = default;
  void split(const std::string& text);

  std::vector<std::string> m_lines;
  size_t m_at = 0;
  bool m_open = false;
};

// One couplet of a data line as the format reads it: blank fields stay empty.
struct CornellField
{
  std::string species;
  std::string value;
};

class FORMAT
{
public:
  FORMAT() { New(); }

  FORMAT& New();
  // Reads the title and the format line (the third line when the second is
  // no format); `file` null or closed sets IsWrong.
  void Scan(CornellLines* file);
  // Reads and parses the next line as the format line.
  void Read(CornellLines& file);

  // The relevé number of a data line; 0 for an empty line. False when a
  // field holds something other than a number.
  bool releveNumber(const std::string& line, long& number) const;
  // The couplets of a data line in column order.
  std::vector<CornellField> couplets(const std::string& line) const;

  int WidthRel = 0;
  int WasteSpace = 0;
  int Couplets = 0;
  int WidthSpec = 0;
  int WidthCov = 0;
  int Decimals = 0;
  bool IsThirdLine = false;
  bool IsVespan = false;
  bool IsWrong = false;
  std::vector<std::string> aLines;

private:
  bool parse(const std::string& line);
};

// A field of a data line as a number: blank is empty (false), so is anything
// that is not wholly a number; `ok` tells which.
bool cornellNumber(const std::string& field, double& value, bool& ok);
