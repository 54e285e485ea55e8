#include "databank/mysql_greeting.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The packet header: a three-byte little-endian payload length and a sequence number.
constexpr size_t kHeaderBytes = 4;
// The payload of a greeting: protocol version, the server's version as a
// NUL-terminated text, a four-byte connection id, eight bytes of the
// authentication challenge, one filler byte, then the lower two bytes of the
// capability flags.
constexpr unsigned char kProtocol10 = 10;
constexpr size_t kAfterVersion = 4 + 8 + 1;
constexpr uint16_t kCapabilitySsl = 0x0800;
// A greeting is some hundred bytes; more is never needed to reach the flags.
constexpr size_t kMostRead = 1024;

struct Socket
{
  int fd = -1;
  ~Socket()
  {
    if (fd >= 0)
      ::close(fd);
  }
};

bool waitFor(int fd, short events, int waitMs)
{
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, waitMs) == 1 && (p.revents & events) != 0;
}

// A non-blocking connection to one address, made within `waitMs`.
bool connectTo(Socket& s, const addrinfo& address, int waitMs)
{
  s.fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
  if (s.fd < 0)
    return false;
  if (::connect(s.fd, address.ai_addr, address.ai_addrlen) == 0)
    return true;
  if (errno != EINPROGRESS || !waitFor(s.fd, POLLOUT, waitMs))
    return false;
  int error = 0;
  socklen_t length = sizeof error;
  return ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// The first packet the server sends, or as much of it as came within `waitMs`.
std::string firstPacket(int fd, int waitMs)
{
  std::string packet;
  size_t wanted = kHeaderBytes;
  char buffer[kMostRead];
  while (packet.size() < wanted && waitFor(fd, POLLIN, waitMs)) {
    const ssize_t n = ::recv(fd, buffer, std::min(sizeof buffer, wanted - packet.size()), 0);
    if (n <= 0)
      break;
    packet.append(buffer, static_cast<size_t>(n));
    if (wanted == kHeaderBytes && packet.size() >= kHeaderBytes) {
      const auto* p = reinterpret_cast<const unsigned char*>(packet.data());
      wanted = std::min(kMostRead, kHeaderBytes + (p[0] | (p[1] << 8) | (static_cast<size_t>(p[2]) << 16)));
    }
  }
  return packet;
}

} // namespace

namespace mysql_greeting {

bool offersTls(std::string_view packet)
{
  if (packet.size() <= kHeaderBytes)
    return false;
  const std::string_view payload = packet.substr(kHeaderBytes);
  if (static_cast<unsigned char>(payload[0]) != kProtocol10)
    return false;
  const size_t end = payload.find('\0', 1);
  if (end == std::string_view::npos || payload.size() < end + 1 + kAfterVersion + 2)
    return false;
  const auto* flags = reinterpret_cast<const unsigned char*>(payload.data() + end + 1 + kAfterVersion);
  return ((flags[0] | (flags[1] << 8)) & kCapabilitySsl) != 0;
}

bool serverOffersTls(const std::string& host, int port, int waitMs)
{
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
    return false;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, &::freeaddrinfo);
  for (const addrinfo* a = found; a; a = a->ai_next) {
    Socket s;
    if (connectTo(s, *a, waitMs))
      return offersTls(firstPacket(s.fd, waitMs));
  }
  return false;
}

} // namespace mysql_greeting
