#pragma once
// The first packet of a MySQL or MariaDB server, read for whether it offers TLS before any account detail leaves.

#include <string>
#include <string_view>

namespace mysql_greeting {

// How long the probe waits for the connection and for the greeting.
constexpr int kWaitMs = 10000;

// Whether `packet` (the first packet as received: four header bytes, then the
// payload) is a protocol-10 greeting whose capabilities offer TLS. An error
// packet, another protocol or a packet cut short offers nothing.
bool offersTls(std::string_view packet);

// Connects to `host` on `port`, reads the server's greeting and closes the
// connection without answering it; true when the greeting offers TLS. A
// server that cannot be reached within `waitMs` offers nothing.
bool serverOffersTls(const std::string& host, int port, int waitMs = kWaitMs);

} // namespace mysql_greeting
