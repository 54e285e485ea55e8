#pragma once
// A dBASE III / FoxPro table file (.dbf): header, field descriptors and fixed-length records.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/table/table_file.h"
#include "platform/table/table_status.h"

// One field of a table. `offset` is its position in the record (the deletion
// flag is byte 0); the engine sets it.
struct DbfField
{
  std::string name;  // up to 10 characters
  char type = 'C';   // C, N, F, D, L, M (others read from foreign tables as raw bytes)
  int length = 0;    // bytes; C up to 65,535, N and F up to 20, D 8, L 1, M 10
  int decimals = 0;  // N and F only
  int offset = 0;
};

class DbfFile
{
public:
  static constexpr int kMaxFields = 2046;
  // The widest N or F field, in characters.
  static constexpr int kMaxNumberLength = 20;
  // Record deletion flag: blank, or "*" for a deleted record.
  static constexpr char kDeleted = '*';
  // Header byte of the language driver mark, which names the code page of the table's text.
  static constexpr size_t kLanguageDriverAt = 29;

  // Writes an empty table with these fields (a table with memo fields gets the
  // FoxPro-with-memo version byte; its .fpt is made by the caller). A table
  // that another handle has open is not replaced (InUse).
  static TableStatus create(const std::string& path, const std::vector<DbfField>& fields);
  // Writes an empty table with the header and fields of `model` (pack, copy structure).
  static TableStatus createLike(const DbfFile& model, const std::string& path);
  // Checks a field list for create and sets the offsets; the message names `path`.
  static TableStatus checkFields(std::vector<DbfField>& fields, const std::string& path);
  // Opens a table; `exclusive` (no other handle has it open) lets appends
  // gather in memory and reads go through a mapping.
  static std::unique_ptr<DbfFile> open(const std::string& path, bool readOnly, bool exclusive, TableStatus& status);
  ~DbfFile();

  const std::string& path() const { return m_file.path(); }
  int fd() const { return m_file.fd(); }
  bool readOnly() const { return m_file.readOnly(); }
  // The file now goes by `path` (renamed while open).
  void movedTo(const std::string& path) { m_file.movedTo(path); }
  uint8_t version() const { return m_version; }
  // The language driver mark of the header (0 when the writer declared none).
  uint8_t languageDriver() const { return m_languageDriver; }
  const std::vector<DbfField>& fields() const { return m_fields; }
  int fieldIndex(std::string_view name) const;
  int recordLength() const { return m_recordLength; }
  uint32_t recordCount() const { return m_count; }
  bool hasMemo() const;

  // Copies record `recno` (1-based, at most recordCount()) into `buf`.
  TableStatus readRecord(uint32_t recno, char* buf);
  // Copies records first .. first + count - 1 side by side into `buf`.
  TableStatus readRecords(uint32_t first, uint32_t count, char* buf);
  TableStatus writeRecord(uint32_t recno, const char* buf);
  // Adds a record after the last one. The record is written before the header
  // count, so a crash between the two leaves the table as it was.
  TableStatus appendRecord(const char* buf);
  // Reads the record count again (another handle may have appended) and drops cached records.
  TableStatus reloadHeader();
  void dropCache();
  // Writes gathered appends and the header.
  TableStatus flush();
  // While on, writes of adjacent records gather in memory and go to the file
  // a run at a time (at the latest by flush); turning it off writes them.
  TableStatus gatherWrites(bool on);
  // Cuts the table to its first `count` records (zap uses 0).
  TableStatus truncateRecords(uint32_t count);

private:
  DbfFile() = default;
  static TableStatus writeNew(const std::string& path, const std::vector<unsigned char>& header);
  TableStatus readHeader();
  TableStatus parseFields(const std::vector<unsigned char>& header);
  TableStatus writeHeaderCount();
  TableStatus writePending();
  TableStatus writeAt(uint32_t recno, const char* buf, size_t count);
  TableStatus writeGathered();
  TableStatus loadCache(uint32_t recno, bool forward);
  TableStatus readAlone(uint32_t recno, char* buf);
  bool mapFile();
  void unmap();
  TableStatus corrupt(const std::string& fault) const;

  TableFile m_file;
  std::vector<DbfField> m_fields;
  uint8_t m_version = 0;
  uint8_t m_languageDriver = 0;
  uint16_t m_headerLength = 0;
  uint16_t m_recordLength = 0;
  uint32_t m_count = 0;
  bool m_exclusive = false;
  bool m_buffered = false;
  bool m_dateStamped = false;
  std::vector<char> m_cache;
  uint32_t m_cacheFirst = 0;
  uint32_t m_cacheCount = 0;
  uint32_t m_lastRead = 0;  // a read next to the last one fills the cache ahead
  uint32_t m_blockRecords = 0;  // records the cache took last; the next block takes twice as many
  // Exclusive opens read through a mapping of the file (no other handle can
  // shorten it); writes go through the hooks and the page cache keeps both equal.
  const char* m_map = nullptr;
  size_t m_mapBytes = 0;
  uint32_t m_mapRecords = 0;
  std::vector<char> m_pending;  // appended records not yet written
  uint32_t m_pendingFirst = 0;  // record number of the first of them
  bool m_gather = false;
  std::vector<char> m_gathered;  // changed records, adjacent, not yet written
  uint32_t m_gatheredFirst = 0;  // record number of the first of them
};
