#pragma once
// The developer converter: renumbers a relevé species table from one species list to another through the number table of a Botanexus database (MariaDB).

#include <memory>
#include <string>

class OdbcConnection;

namespace botanexus {

// The connection to the Botanexus database. Kept apart from the database
// layer's CONVERTSPECIES, which renumbers through a conversion table.
class CONVERTSPECIES
{
public:
  CONVERTSPECIES();
  ~CONVERTSPECIES();
  CONVERTSPECIES(const CONVERTSPECIES&) = delete;
  CONVERTSPECIES& operator=(const CONVERTSPECIES&) = delete;

  // Connects to `database` on `server` (a host name, or the path of the
  // server's socket when it starts with "/") under the account given; any
  // error leaves it unconnected.
  bool Connect(const std::string& server, int port, const std::string& database, const std::string& user,
               const std::string& password);
  void Disconnect();
  // The number that species `nNumber` of list `nFromList` has in list
  // `nToList`, found through its Botanexus number (synonyms of the first
  // list are not taken); 0 when either step finds nothing.
  int Convert(int nNumber, int nFromList, int nToList);

  std::string cServer;
  std::string cDatabase;
  bool lIsConnected = false;

private:
  std::unique_ptr<OdbcConnection> oConnection;
};

} // namespace botanexus

// The job of "Convert using Botanexus Europe": the species table named in
// the settings (section [Botanexus] of the program's ini file: Server, Port,
// Database, User, Password, Species table, Fallback table, Report) is
// renumbered from list 2 to list 9; a number the database does not know is
// looked up in the fallback table (NED to LAT); a number found in neither
// keeps its value and is listed, once, in the report file. False, after the
// alert, when a table cannot be opened or the database not reached.
bool CONVERTUSINGBOTANEXUSEU();
