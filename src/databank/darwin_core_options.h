#pragma once
// The options of the Darwin Core archive and the functions of its dialog: the option slots, the cleaning of texts, the metadata languages and the completeness check.

#include <string>
#include <vector>

#include "platform/xbase/xb_value.h"

// The options as the dialog fills the option array; the slot of each is given.
struct DarwinCoreOptions
{
  std::string folder;               // 1; empty: the program's temporary folder
  std::string givenName;            // 3
  std::string surname;              // 4
  std::string email;                // 5
  std::string institutionName;      // 6
  std::string institutionCode;      // 7
  std::string description;          // 8
  int longitudeField = 0;           // 9: position in the common header fields, 0 for none
  int latitudeField = 0;            // 10
  int precisionField = 0;           // 11
  int localityField = 0;            // 12
  bool sendMail = false;            // 13
  bool submit = false;              // 14 (the national node's server; it has no effect)
  std::string country = "?";        // 15: the dataset's country code, set by the first relevé
  std::string language;             // 16: a code, " - " and a description
  std::string characterSet = "Windows-1252 (Latin 1)";  // 17
  std::string position;             // 20
  bool lessAccuracy = false;        // 21
  std::string datasetName;          // 22
  std::string keywords;             // 23, separated by ";"
  std::string additionalInformation;  // 24
  std::string taxonomicCoverage;    // 25
  std::string purpose;              // 26
  std::string rights;               // 27
  std::string datasetId;            // 28

  static DarwinCoreOptions fromInfo(const std::vector<XbValue>& info);
  void toInfo(std::vector<XbValue>& info) const;
  // Every text cleaned with SAVESTRING.
  DarwinCoreOptions cleaned() const;
  // The encoding name of slot 17 (the text before " (") and the language code of slot 16 (before " - ").
  std::string encodingName() const;
  std::string languageCode() const;
};

// A text right-trimmed, with TAB, CR, LF and a CR LF pair as ", ", double blanks as one
// and " , " as ", ".
std::string SAVESTRING(const std::string& text);
// One <keyword> element per ";"-separated keyword, trimmed and escaped.
std::string KEYWORDS(const std::string& text);
// The metadata languages of the table Languages in the popup folder: "CODE - description"; empty when it is missing.
std::vector<std::string> LOADLANGUAGES();
// False after the alert "Sorry, the form is not completed" when a slot of
// the option array that is not a logical value is empty.
bool REQUEREDFIELDSFILLEDIN(const std::vector<XbValue>& info);
