#pragma once
// EXP_XML_CE: the project file "qdexportce.xml" for the handheld edition, and its hand-over to the transfer tool.

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

class Meter;

// The options of the handheld project file, as its dialog fills the option array.
struct XmlCeOptions
{
  std::string folder;                                   // slot 1
  bool skipWithoutSpecies = false;                      // slot 3
  std::string characterSet = "Windows-1252 (Latin 1)";  // slot 5
  bool includeSpeciesList = true;                       // slot 9
  bool headerOnly = false;                              // slot 10
  bool copyToDevice = false;                            // slot 11
  int names = 1;                                        // slot 12: 1 scientific, 2 native
  bool ecological = false;                              // slot 13
  bool synonyms = false;                                // slot 14

  static XmlCeOptions fromInfo(const std::vector<XbValue>& info);
  // Fills every slot 1 to 14 (slot 2 empty, 4 false, 6 true, 7 false, 8 80 blanks).
  void toInfo(std::vector<XbValue>& info) const;
  // The encoding name of the declaration: the character-set text before " (".
  std::string encodingName() const;
};

// The name of the project file in its folder.
inline constexpr const char* kHandheldProjectFile = "qdexportce.xml";

// Writes the project file of the relevés of the first open database that
// are in the selection. `progress` counts the selection's rows, then the
// species list's records; its cancel flag stops the run, and a cancelled
// run leaves no file, starts nothing and tells nothing. With `copyToDevice`
// the file is written to the hand-over folder shared with the transfer tool,
// which is then started with "export" and waited for; otherwise the user is
// told where to copy it. Returns the path written, empty when none was.
std::string EXP_XML_CE(Meter& progress, const XmlCeOptions& options);

// The declaration line for a quoted encoding name, without its line end.
std::string XMLHEADER(const std::string& quotedEncoding);
// A number's text; of a text its digits and points, in order.
std::string EXTRACTNUMBER(const XbValue& value);
// Erases in `folder` the files a project-file export leaves there (the
// file and a half-written one), never any other XML file.
void DELETEXMLFILES(const std::string& folder);
