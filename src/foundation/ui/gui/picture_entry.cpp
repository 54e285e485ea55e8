#include "foundation/ui/gui/picture_entry.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

void applyPicture(QLineEdit* edit, const std::string& picture, bool numeric)
{
  if (numeric) {
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(R"(\s*-?\d*[.,]?\d*\s*)"), edit));
  }
  // A function part ("@!") precedes the template, separated by a blank.
  std::string templ = picture;
  if (picture.starts_with('@')) {
    const size_t blank = picture.find(' ');
    if (picture.find('!') < blank)
      QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const int at = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(at);
      });
    templ = blank == std::string::npos ? std::string() : picture.substr(blank + 1);
  }
  if (!templ.empty())
    edit->setMaxLength(static_cast<int>(templ.size()));
}
