#pragma once
// IDENTIFY: assigns the selected relevés to syntaxa through ASSOCIA or SynDiaT and shows the stored results.

#include <functional>
#include <string>
#include <vector>

#include "identification/identify_files.h"

class Meter;
struct DbEntry;

// The choices of the ASSOCIA dialog and its options dialog (section "ASSOCIA").
struct AssociaOptions
{
  int method = 3;
  bool ignoreAbsent = true;
  double presenceWeight = 1;
  double extraWeight = 0;
  double power = 0.6;
  int maxDifference = 20;
  int alternatives = 10;
  std::string system = "PG-01-43";
  bool save = false;
  bool diagnostic = false;
  std::string folder;
};

// The choices of the SynDiaT dialog (section "SYNDIAT").
struct SyndiatOptions
{
  std::string system;
  std::string options;
  bool batch = true;
  int store = 2;
  bool save = false;
  std::string folder;
};

// Where a classification program is and how it is started (ini settings
// "Program", "Launcher", "Version", "TimeOut" of its section).
struct ProgramSetting
{
  std::string program;
  std::string launcher;  // e.g. "wine"; empty: the program is started itself
  int version = 0;       // ASSOCIA's year; 0: the program file's date decides
  double timeoutSeconds = 3600;
};

class IDENTIFY
{
public:
  // The header columns of the results: prefix and type, numbered 01 to nStore.
  inline static const std::vector<std::pair<std::string, char>> kAssociaColumns = {
      {"Associa_", 'C'}, {"norm_lh_", 'N'}, {"incompl_", 'N'}, {"weirdne_", 'N'}};
  inline static const std::vector<std::pair<std::string, char>> kSyndiatColumns = {{"Syndiat_", 'C'}};

  // New: the members from the settings; `databaseFolder` empty: the open database's.
  explicit IDENTIFY(const std::string& databaseFolder = {});

  void Run();
  // The work of the dialogs' Execute: false when nothing was stored.
  bool ExecAssocia(const AssociaOptions& options, Meter& meter);
  bool ExecSyndiat(Meter& meter, bool& lStop, const SyndiatOptions& options);
  // Writes the selected relevés as "qdexport.cc!" into `folder`; false when no file came.
  bool CreateCornell(const std::string& folder);
  bool ReadAssResults(Meter& meter, int nMethod, int nAlternatives, bool& lStop);
  bool ReadSynResults(Meter& meter, bool& lStop);
  void Write2Syndiat(const identify_files::SyndiatReleve& releve);
  void ClearFilter();

  // The result table of the open database (alias "associa").
  bool Open(bool lKeepEmpty = false, const std::string& cFolder = {});
  bool BOpen(bool lKeepEmpty = false);
  bool CreateAssDbf();
  // The stored results of the current relevé of "hab".
  std::string Refresh(bool lIndent = true);
  // SynDiaT's name (ANSI) of result row `row` (1-based) of the current relevé
  // of "hab" when that row's syntaxon is `code` (a header column's value as
  // stored); empty for another code, a missing row or ASSOCIA's results.
  std::string SyntaxonName(int row, const std::string& code);
  struct EvaluateRow
  {
    std::string code;
    double values[4] = {0, 0, 0, 0};
    std::string name;
  };
  std::vector<EvaluateRow> Evaluate();
  void Close();

  // Starts the configured program in the work folder with `arguments` after
  // the program path (and `input` as its standard input) and waits for it.
  bool runProgramFor(const std::vector<std::string>& arguments, Meter& meter, bool& lStop, const std::string& input);
  // The work folder of the running identification.
  const std::string& workFolder() const { return m_work; }

  // Settings of the two dialogs and of the programs (the ini file).
  static AssociaOptions readAssociaOptions();
  static void writeAssociaOptions(const AssociaOptions& options);
  static SyndiatOptions readSyndiatOptions();
  static void writeSyndiatOptions(const SyndiatOptions& options);
  static ProgramSetting programSetting(int program);
  // The reference systems of the dialogs.
  std::vector<std::string> associaSystems() const;
  std::vector<std::string> syndiatSystems(const std::string& extension) const;
  // False with the message shown when the options cannot be run.
  bool checkAssociaOptions(const AssociaOptions& options) const;

  // Installed by the GUI: the program's dialog, which calls ExecAssocia /
  // ExecSyndiat on Execute. Without them Run stops after its checks.
  static std::function<void(IDENTIFY&)> dialogAssocia;
  static std::function<void(IDENTIFY&)> dialogSyndiat;

  int nProg = 1;
  std::string cProgram;
  int nStore = 0;
  bool lSave = false;
  bool lAssocia = false;
  bool lAssocia2005 = false;
  bool lAssocia2006 = false;
  bool lNewSysTable = false;
  bool lSelected = false;
  std::string cWriteDir;
  bool lIsOpen = false;
  std::string cAssFile;
  long nDeleted = 0;
  std::string cSystem;
  bool lMultipleDbfs = false;
  bool lGo = false;
  bool lDiagn = false;

private:
  ProgramSetting m_setting;
  std::string m_work;                       // the work folder of this run, trailing separator
  std::vector<std::string> m_created;       // the files this run made there
  bool m_privateWork = false;
  bool m_readOnly = false;
  bool m_syndiatColumns = false;
  long m_oldRows = 0;
  AssociaOptions m_associa;

  bool prepareWork(bool save, const std::string& folder);
  void endWork(const std::vector<std::string>& keptResults);
  std::string seenPath(const std::string& path) const;
  bool isWineLauncher() const;
  bool writeWorkFile(const std::string& name, const std::string& text);
  bool runProgram(const std::vector<std::string>& arguments, const std::string& commandFile, Meter& meter,
                  bool& lStop, const std::string& input = {});
  bool associaOneDatabase(DbEntry& entry, Meter& meter, bool& lStop);
public:
  // Adds the missing result columns 01 to nStore to the open header table;
  // false (after the alert) when they could not be added.
  bool extendHeader(const std::vector<std::pair<std::string, char>>& prefixes);
private:
  bool lockTables();
  void restoreDatabase();
  void unlockTables();
  std::string resultTable() const;
};

// Runs the identification over the open databases: CLASSIFY's way in.
void IDENTIFY_();
// Starts ASSOCIA and waits: the work of the classification program's batch file.
bool EXECASSOCIA__(IDENTIFY& identify, Meter& meter, bool& lStop);
