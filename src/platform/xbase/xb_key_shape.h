#pragma once
// Index keys of the common shapes compiled to byte work on the record: text fields, UPPER, STR, DTOS, joined by +.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/record_key.h"

class XbKeyShape : public RecordKey
{
public:
  // The shape of `text` over the fields of `area`: terms joined by "+",
  // each a text field, UPPER(text field), STR(number field [, width [,
  // decimals]]) with whole-number literals, or DTOS(date field). Null for
  // any other text, which the general evaluator then computes. The key is
  // the same bytes the evaluator gives.
  static std::shared_ptr<const XbKeyShape> compile(std::string_view text, const WorkArea& area);
  // Whether `text` is "! Deleted()" written in any of its forms.
  static bool isNotDeleted(std::string_view text);

  size_t length() const override { return m_length; }
  void write(const char* record, char* out) const override;

private:
  enum class Op
  {
    Bytes,  // the stored bytes
    Upper,  // the stored bytes folded to upper case
    Str,    // the number written in `width` with `decimals`
    Dtos,   // the date as yyyymmdd
  };
  struct Term
  {
    Op op;
    int field;
    int width;     // bytes of the term in the key
    int decimals;  // Str only
    size_t offset = 0;  // of the field in the record
    int length = 0;     // of the field
  };

  std::vector<Term> m_terms;
  size_t m_length = 0;
};
