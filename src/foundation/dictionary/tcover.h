#pragma once
// One cover-abundance scale at a time: code and percentage conversions, stored and shown forms, validation and combined covers.

#include <string>
#include <string_view>
#include <variant>
#include <vector>

// One field value of a cover-scale record: text (as stored, OEM) or number.
using CoverScaleValue = std::variant<std::string, double>;
// The fields of one cover-scale record in table order: scale code, name,
// databank identifiers, then per code either {SCHn, MEANn, MINn, MAXn} or,
// in the older layout, {SCHn, DECn}. The row ends after its last code.
using CoverScaleRow = std::vector<CoverScaleValue>;
// The loaded cover-scale list (the first popup list), one row per scale.
using CoverScaleList = std::vector<CoverScaleRow>;

class TCOVER
{
public:
  // New. `scales` is the loaded cover-scale list; it is read on every Set
  // and must outlive the object.
  explicit TCOVER(const CoverScaleList& scales);

  bool Set(const std::string& cScaleCode);
  std::string Code2Code(std::string_view stored) const;
  double Code2Num(std::string_view code);
  double Code2Min(std::string_view code);
  double Code2Max(std::string_view code);
  std::string Num2Code(double perc) const;
  std::string Num2CodeEx(double perc) const;
  std::string SaveCode(std::string_view shown) const;
  std::string RestCode(std::string_view stored) const;
  std::string RestCodeEx(std::string_view stored) const;
  bool Valid(std::string_view code, bool lEmptyAllowed = false) const;
  // Lets the user pick one of the scale's codes; false on Cancel.
  bool SelectCover(std::string& code) const;
  static double SumCovers(double cover1, double cover2);
  std::string Method() const;

  const std::vector<std::string>& aCode() const { return m_aCode; }
  const std::vector<double>& aPerc() const { return m_aPerc; }
  const std::vector<double>& aMin() const { return m_aMin; }
  const std::vector<double>& aMax() const { return m_aMax; }
  const std::vector<double>& aPercPlus() const { return m_aPercPlus; }
  const std::string& cPict() const { return m_cPict; }
  bool lPerc() const { return m_lPerc; }
  bool lNumb() const { return m_lNumb; }
  const std::string& cName() const { return m_cName; }
  const std::string& cIdentityScale() const { return m_cIdentityScale; }
  const std::string& cIdentityCode() const { return m_cIdentityCode; }
  const std::string& cScale() const { return m_cScale; }
  bool lWrongCode() const { return m_lWrongCode; }
  int nMaxWidth() const { return m_nMaxWidth; }
  bool lMinMax() const { return m_lMinMax; }

private:
  enum class Bound { Mean, Min, Max };
  double codeToValue(std::string_view code, Bound bound);
  long storedNumber(std::string_view stored) const;
  std::string percentageCode(double perc) const;
  void loadCodes(const CoverScaleRow& row);
  void takeIdentity(const CoverScaleRow& row);

  const CoverScaleList& m_scales;
  std::vector<std::string> m_aCode;
  std::vector<double> m_aPerc;
  std::vector<double> m_aMin;
  std::vector<double> m_aMax;
  std::vector<double> m_aPercPlus;
  std::string m_cPict = "XX";
  bool m_lPerc = false;
  bool m_lNumb = false;
  std::string m_cName;
  std::string m_cIdentityScale;
  std::string m_cIdentityCode;
  std::string m_cScale = "xx";
  bool m_lWrongCode = false;
  int m_nMaxWidth = 1;
  bool m_lMinMax = false;
  bool m_found = false;
};

// Two covers of one species merged into one layer: the smaller of 99 and the
// combined cover, rounded to 2 decimals.
double MAXCOVER(double cover1, double cover2);

// Counts of the "99" scale (0 to 24000) packed in two bytes: the first three
// of the five digits plus 1, the last two plus 1. Bytes are never code-page converted.
std::string SQZN2(long number);
long UNSQZN2(std::string_view bytes);
// Counts of the "98" scale (0 to 65024) packed in two bytes: n div 255 plus 1, n mod 255 plus 1.
std::string WORD2BIN(long number);
long BIN2WORD(std::string_view bytes);
