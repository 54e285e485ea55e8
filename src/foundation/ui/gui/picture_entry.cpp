#include "foundation/ui/gui/picture_entry.h"

#include <string_view>

#include <QLineEdit>
#include <QRegularExpression>
#include <QValidator>

namespace {

// Template characters of a picture (in either case) and what each position takes.
char templateChar(char c)
{
  const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return std::string_view("9#ANXL!Y").find(upper) != std::string_view::npos ? upper : 0;
}

bool isTemplateChar(char c) { return templateChar(c) != 0; }

bool fits(char slot, QChar& c)
{
  switch (templateChar(slot)) {
  case '9':
  case '#':
    return c.isDigit();
  case 'A':
    return c.isLetter();
  case 'N':
    return c.isLetterOrNumber();
  case 'L':
    c = c.toUpper();
    return QString("TFYN").contains(c);
  case 'Y':
    c = c.toUpper();
    return c == 'Y' || c == 'N';
  case '!':
    c = c.toUpper();
    return true;
  default:  // X
    return true;
  }
}

// A text entry checked position by position against its template (none:
// any text); a literal of the template ("/" in "99/99") goes in by itself
// before the next key.
class TemplateValidator : public QValidator
{
public:
  TemplateValidator(std::string templ, bool upper, QObject* parent)
      : QValidator(parent), m_template(std::move(templ)), m_upper(upper)
  {
  }

  State validate(QString& input, int& pos) const override
  {
    if (m_upper)
      input = input.toUpper();
    if (m_template.empty())
      return Acceptable;
    for (int i = 0; i < input.size(); ++i) {
      if (i >= static_cast<int>(m_template.size()))
        return Invalid;
      const char slot = m_template[static_cast<size_t>(i)];
      if (!isTemplateChar(slot)) {
        if (input[i] != QChar(slot)) {
          input.insert(i, QChar(slot));
          if (pos > i)
            ++pos;
        }
        continue;
      }
      QChar c = input[i];
      if (!fits(slot, c))
        return Invalid;
      input[i] = c;
    }
    return Acceptable;
  }

private:
  std::string m_template;
  bool m_upper;
};

// A number: a sign, digits and one decimal sign, typed as a point or a comma
// and kept as a point.
class NumberValidator : public QValidator
{
public:
  using QValidator::QValidator;

  State validate(QString& input, int&) const override
  {
    input.replace(',', '.');
    static const QRegularExpression number(R"(^\s*[-+]?\d*\.?\d*\s*$)");
    return number.match(input).hasMatch() ? Acceptable : Invalid;
  }
};

} // namespace

void applyPicture(QLineEdit* edit, const std::string& picture, bool numeric)
{
  // A function part ("@!", "@R", "@K") precedes the template, separated by a blank.
  std::string templ = picture;
  std::string functions;
  if (picture.starts_with('@')) {
    const size_t blank = picture.find(' ');
    functions = picture.substr(1, blank == std::string::npos ? std::string::npos : blank - 1);
    templ = blank == std::string::npos ? std::string() : picture.substr(blank + 1);
  }
  // With "@R" the template's literals are shown, not stored: the entry takes the stored characters.
  if (functions.find('R') != std::string::npos)
    std::erase_if(templ, [](char c) { return !isTemplateChar(c); });
  if (numeric)
    edit->setValidator(new NumberValidator(edit));
  else if (!templ.empty() || functions.find('!') != std::string::npos)
    edit->setValidator(new TemplateValidator(templ, functions.find('!') != std::string::npos, edit));
  if (!templ.empty())
    edit->setMaxLength(static_cast<int>(templ.size()));
}
