#pragma once
// TSalt: the salt-marsh key, a fixed decision list that gives a relevé a vegetation type of the salt typology and a main group.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "identification/salt_codes.h"

class Meter;
class WorkArea;

class TSalt
{
public:
  // Salt codes, or group names, in the order a rule lists them.
  using CodeList = std::vector<std::string>;
  // A row of the details window: the salt code (or the species name of a
  // species without one), its cover as a whole percentage, and its groups.
  struct DetailRow
  {
    std::string code;
    std::string cover;
    std::string groups;
  };

  // New: reads the groups and opens the species list of `saltDir` (the base
  // folder's Salt folder when empty). `details` is the one-relevé mode.
  explicit TSalt(bool details = false, const std::string& saltDir = {});
  // Destroy.
  ~TSalt();
  TSalt(const TSalt&) = delete;
  TSalt& operator=(const TSalt&) = delete;

  // The batch dialog; it calls Identify on Execute. Nothing without a GUI.
  void Dialog();
  // Keys every relevé of the open header table under `meter` (total,
  // position, text and stop flag). False when nothing was keyed: the field
  // could not be added or the table could not be locked.
  bool Identify(Meter& meter);
  bool OpenSaltSpeciesList();
  void CloseSaltSpeciesList();
  bool ReadSpeciesGroups();
  // The details window over aReleve.
  void ShowResult();

  double CS(const std::string& code) const;
  double CG(const std::string& group, const std::string& leaveOut = {}) const;
  double CG(const CodeList& list, const std::string& leaveOut = {}) const;
  CodeList MergeGroups(const CodeList& groups) const;
  std::string ExistsInGroups(const std::string& code) const;
  bool OnlyInGroup(const CodeList& list) const;
  bool HighestCoverInGroup(const std::string& code, const std::string& group);
  bool HighestCoverInGroup(const std::string& code, const CodeList& list) const;
  bool HighestCoverInGroupEx(const CodeList& codes, const std::string& group);
  bool HighestCoverInGroupEx(const CodeList& codes, const CodeList& list) const;
  double HighestCoverInGroupExx(const std::string& group) const;
  bool HighestCoverInReleve(const std::string& code) const;
  bool MinNrOfSpeciesInGroup(const CodeList& list, int n) const;
  bool MinNrOfSpeciesAndMinCoverInGroup(const CodeList& list, int n, double c) const;

  // Reads the current relevé of the header table (hab, abu).
  void ReadReleve();
  void IdentifyReleve();
  bool Criterium00();
  bool Criterium0();
  bool Criterium1();
  bool Criterium2();
  bool Criterium3();
  bool Criterium4();
  bool Criterium5();
  bool Criterium6();
  bool Criterium7();
  bool Criterium8();

  // Installed by the GUI: the batch dialog and the details window.
  static std::function<void(TSalt&)> dialog;
  static std::function<void(const TSalt&)> resultWindow;

  std::string cSaltDir;
  std::map<std::string, double> hReleve;
  std::map<std::string, CodeList> hSpeciesGroups;
  bool lOke = true;
  std::string cResult;
  std::vector<DetailRow> aReleve;
  std::string cReleve;
  double nTotalCover = 0;
  int nMainGroup = -1;
  bool lDetails = false;

private:
  // The rules' terms over the named codes and groups.
  double S(SaltCode code) const;
  double G(SaltGroup group) const;
  double G(SaltGroup group, SaltCode leaveOut) const;
  double G(const CodeList& list) const { return CG(list); }
  const CodeList& members(SaltGroup group) const;
  CodeList merged(std::initializer_list<SaltGroup> groups) const;
  static CodeList plus(CodeList list, std::initializer_list<SaltCode> codes);
  bool N(const CodeList& list, int n) const { return MinNrOfSpeciesInGroup(list, n); }
  bool N(SaltGroup group, int n) const { return MinNrOfSpeciesInGroup(members(group), n); }
  bool N(const CodeList& list, int n, double c) const { return MinNrOfSpeciesAndMinCoverInGroup(list, n, c); }
  bool Top(SaltCode code, SaltGroup group);
  bool Top(SaltCode code, const CodeList& list) const;
  bool Top(SaltCode code) const;
  double Max(SaltGroup group) const;
  size_t codes() const { return hReleve.size(); }
  // Sets the relevé's main group and type; true, so a row can end with it.
  bool decide(int mainGroup, const std::string& type);

  bool inGroup(const std::string& code, const CodeList& list) const;
  bool highestIn(const std::string& code, double cover, const CodeList& list) const;
  void logOutsideGroup(const std::string& code, const std::string& group) const;
  std::optional<std::string> saltCodeOf(int species) const;
  bool addResultField(Meter& meter);
  void keyAll(WorkArea& hab, Meter& meter, std::vector<long>& changed);

  std::vector<std::string> m_groupOrder;  // the group names in the order they were read
  long m_releveNr = 0;
};

// Keys every relevé of the single open database through the batch dialog.
void SALTIDENTIFICATION();
// Keys the current relevé of the header browse and shows its species with
// their codes, covers and groups; writes nothing.
void SALTIDENTIFICATION_();
