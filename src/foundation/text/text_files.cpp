#include "foundation/text/text_files.h"

#include <map>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include "foundation/text/text_reader.h"
#include "platform/paths/paths.h"

namespace {

constexpr long kReaderBufferLength = 2048;

std::map<int, std::unique_ptr<TextReader>>& readers()
{
  static std::map<int, std::unique_ptr<TextReader>> open;
  return open;
}

long g_bufferLength = 0;

TextReader* readerOf(int handle)
{
  const auto it = readers().find(handle);
  return it == readers().end() ? nullptr : it->second.get();
}

int posixMode(int mode)
{
  switch (mode & 3) {
  case kFoWrite:
    return O_WRONLY;
  case kFoReadWrite:
    return O_RDWR;
  default:
    return O_RDONLY;
  }
}

} // namespace

int FOPEN_(const std::string& fileName, int mode)
{
  const std::string path = paths::resolve(paths::fromDos(fileName));
  const int fd = ::open(path.c_str(), posixMode(mode) | O_CLOEXEC);
  if (fd < 0)
    return -1;
  // A handle opened for writing alone has nothing to read: no line reader, so
  // the line functions see it as at its end and FCLOSE_ closes it.
  if ((mode & 3) == kFoWrite)
    return fd;
  if (g_bufferLength <= 0)
    g_bufferLength = kReaderBufferLength;
  auto reader = std::make_unique<TextReader>(fd, g_bufferLength);
  if (!reader->ok()) {
    ::close(fd);
    return -1;
  }
  readers()[fd] = std::move(reader);
  return fd;
}

void FCLOSE_(int handle)
{
  readers().erase(handle);
  if (handle >= 0)
    ::close(handle);
}

std::string FREADLINE(int handle)
{
  TextReader* r = readerOf(handle);
  return r ? r->readLine() : std::string();
}

void FGOTOP(int handle)
{
  if (TextReader* r = readerOf(handle))
    r->goTop();
}

void FADVANCE(int handle)
{
  if (TextReader* r = readerOf(handle))
    r->advance();
}

void FREWIND(int handle)
{
  if (TextReader* r = readerOf(handle))
    r->rewind();
}

bool FEOF(int handle)
{
  TextReader* r = readerOf(handle);
  return !r || r->atEnd();
}

bool FBOL(int handle)
{
  TextReader* r = readerOf(handle);
  return r && r->atBeginning();
}

void FSEEKLINE(int handle, long lineNumber)
{
  if (TextReader* r = readerOf(handle))
    r->seekLine(lineNumber);
}

int64_t FLOCATE(int handle, const std::string& text, int direction)
{
  TextReader* r = readerOf(handle);
  return r ? r->locate(text, direction == 1) : -1;
}

long FLINECOUNT(int handle)
{
  TextReader* r = readerOf(handle);
  return r ? r->lineCount() : 0;
}

void FLINELEN(long length) { g_bufferLength = length; }
