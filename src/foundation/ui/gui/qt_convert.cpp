/*
 * Translates text, fonts, colours and file filters between the program's stored forms and Qt's.
 * Text passes through UTF-8 in both directions, and the font and filter functions build on toQt
 * and fromQt.
 */
#include "foundation/ui/gui/qt_convert.h"

#include <cmath>

#include "foundation/ui/get_file.h"
#include "platform/codepage/codepage.h"

namespace {

struct FaceMap
{
  const char* windows;
  const char* family;
};

// The names in the first column must be lower case, because fontFamilyFor lowers the requested
// face before comparing.
constexpr FaceMap kFaces[] = {
    {"ms sans serif", "Liberation Sans"},   {"microsoft sans serif", "Liberation Sans"},
    {"arial", "Liberation Sans"},           {"helvetica", "Liberation Sans"},
    {"tahoma", "Liberation Sans"},          {"verdana", "Liberation Sans"},
    {"segoe ui", "Liberation Sans"},        {"arial narrow", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"}, {"ms serif", "Liberation Serif"},
    {"times", "Liberation Serif"},          {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},         {"lucida console", "Liberation Mono"},
    {"consolas", "Liberation Mono"},
};

// At 96 pixels and 72 points to the inch, 12 points make 16 pixels.
constexpr double kPointsPerPixel = 72.0 / 96.0;

} // namespace

QString toQt(const std::string& ansi) { return QString::fromStdString(codepage::ansiToUtf8(ansi)); }

std::string fromQt(const QString& text) { return codepage::utf8ToAnsi(text.toStdString()); }

QString fontFamilyFor(const std::string& windowsFace)
{
  const std::string face = codepage::lower(windowsFace);
  for (const FaceMap& m : kFaces)
    if (face == m.windows)
      return QString::fromLatin1(m.family);
  return toQt(windowsFace);
}

QFont qtFont(const FontSpec& font)
{
  QFont f(fontFamilyFor(font.face));
  // The sign is dropped, so -12 and 12 both give 12 pixels; a height that rounds to 0 leaves Qt's
  // default size.
  const int pixels = static_cast<int>(std::lround(std::fabs(font.height)));
  if (pixels > 0)
    f.setPixelSize(pixels);
  f.setBold(font.bold);
  f.setItalic(font.italic);
  return f;
}

FontSpec fontSpecOf(const QFont& font, const FontSpec& previous)
{
  FontSpec wanted = previous;
  wanted.face = fromQt(font.family());
  // Qt reports a pixel size of -1 for a font set in points, so the size is then worked out from
  // the points.
  const double pixels = font.pixelSize() > 0 ? font.pixelSize() : std::round(font.pointSizeF() / kPointsPerPixel);
  wanted.height = -pixels;
  wanted.bold = font.bold();
  wanted.italic = font.italic();
  return wanted;
}

// 0x00804020 gives red 0x20, green 0x40 and blue 0x80; higher bits are ignored.
QColor qtColor(long colour) { return QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff); }

long colourNumber(const QColor& colour)
{
  return static_cast<long>(colour.red()) | (static_cast<long>(colour.green()) << 8) |
         (static_cast<long>(colour.blue()) << 16);
}

QStringList qtFilters(const std::string& filter)
{
  QStringList out;
  for (const FilterPair& pair : filterPairs(filter)) {
    QString description = toQt(pair.description).trimmed();
    // Qt reads the patterns from the last parentheses, so a description
    // that shows its own patterns gets them replaced by the real ones.
    if (description.endsWith(')') && description.contains('('))
      description = description.left(description.lastIndexOf('(')).trimmed();
    // "Images (*.bmp)" with the pattern "*.bmp;*.png" becomes "Images (*.bmp *.png)"; an empty
    // description shows the patterns instead.
    const QString patterns = toQt(pair.pattern).replace(';', ' ');
    out << (description.isEmpty() ? patterns : description) + " (" + patterns + ")";
  }
  return out;
}
