/*
 * Implements the server's TCP sockets over POSIX calls: each read or write is a non-blocking call
 * that, on EAGAIN, falls back to wait(), a poll on the descriptor and the stop event bounded by a
 * time limit. A connected socket keeps a 1024-byte receive buffer that fill() refills only once it
 * is empty; receiveLine and takeBuffered consume it, while receiveSome uses it first and otherwise
 * reads straight into the caller's string. Copies share the descriptor through a shared holder, so
 * close() on one copy shuts the connection for every copy and wakes their polls. The listener
 * tries a dual-stack IPv6 socket before plain IPv4.
 */
#include "network/corvidwebserver/socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Milliseconds from now until `until` for poll, rounded up, at least 0; -1 for no limit.
int pollTimeout(Socket::Clock::time_point until) {
  // The maximum time point means no deadline, and poll takes -1 as waiting without limit.
  if (until == Socket::Clock::time_point::max()) return -1;
  const auto left = until - Socket::Clock::now();
  if (left <= Socket::Clock::duration::zero()) return 0;
  // Rounding up keeps poll from waking just before the deadline: 1.2 ms left waits 2 ms, not 1.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  // A distant but finite deadline would overflow int; after at most this many milliseconds wait
  // polls again.
  return static_cast<int>(std::min<int64_t>(ms, 1'000'000'000));
}

}  // namespace

// A family other than IPv4 or IPv6 returns the all-zero key, so all such peers count as one
// client.
ClientKey clientKeyOf(const sockaddr_storage& peer) {
  ClientKey key;
  const uint8_t* address = nullptr;
  size_t bytes = 0;
  if (peer.ss_family == AF_INET) {
    address =
        reinterpret_cast<const uint8_t*>(&reinterpret_cast<const sockaddr_in&>(peer).sin_addr);
    bytes = 4;
  } else if (peer.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer);
    const bool mapped = IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr);
    address = in6.sin6_addr.s6_addr + (mapped ? 12 : 0);
    bytes = mapped ? 4 : 16;
    if (IN6_IS_ADDR_LINKLOCAL(&in6.sin6_addr)) key.scope = in6.sin6_scope_id;
  }
  if (!address) return key;
  key.family = static_cast<uint8_t>(bytes == 4 ? AF_INET : AF_INET6);
  // The bytes past the copied ones stay zero, so IPv4 keys compare on their four bytes alone.
  std::memcpy(key.bits.data(), address, bytes);
  return key;
}

// --- Socket::SocketHolder

Socket::SocketHolder::~SocketHolder() {
  if (fd_ >= 0) ::close(fd_);
}

void Socket::SocketHolder::close() {
  // The exchange lets only the first close shut down; shutdown rather than close keeps the
  // descriptor number taken while other copies still poll it, and wakes those polls.
  if (fd_ >= 0 && valid_.exchange(false, std::memory_order_acq_rel)) ::shutdown(fd_, SHUT_RDWR);
}

// --- Socket

Socket::Socket(int fd, int stopEvent)
    : holder_(std::make_shared<SocketHolder>(fd)), stopEvent_(stopEvent) {}

Socket::Socket(const Socket& other)
    : holder_(other.holder_),
      stopEvent_(other.stopEvent_),
      peer_(other.peer_),
      deadline_(other.deadline_),
      sendTimeout_(other.sendTimeout_) {}

Socket& Socket::operator=(const Socket& other) {
  if (this != &other) {
    holder_ = other.holder_;
    stopEvent_ = other.stopEvent_;
    peer_ = other.peer_;
    deadline_ = other.deadline_;
    sendTimeout_ = other.sendTimeout_;
    // Unread buffered bytes of this socket are dropped; the copy starts reading from the
    // descriptor.
    readPos_ = end_ = 0;
  }
  return *this;
}

void Socket::close() {
  if (holder_) holder_->close();
}

std::string Socket::peerText() const {
  if (peer_.ss_family == AF_INET)
    return peerAddress() + ":" +
           std::to_string(ntohs(reinterpret_cast<const sockaddr_in&>(peer_).sin_port));
  if (peer_.ss_family == AF_INET6)
    return peerAddress() + ":" +
           std::to_string(ntohs(reinterpret_cast<const sockaddr_in6&>(peer_).sin6_port));
  return "?";
}

std::string Socket::peerAddress() const {
  // Starts as "?" so a failed inet_ntop still yields readable text.
  char text[INET6_ADDRSTRLEN] = "?";
  if (peer_.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(peer_).sin_addr, text, sizeof text);
    return text;
  }
  if (peer_.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(peer_);
    if (IN6_IS_ADDR_V4MAPPED(&in6.sin6_addr)) {
      inet_ntop(AF_INET, &in6.sin6_addr.s6_addr[12], text, sizeof text);
      return text;
    }
    inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
    return "[" + std::string(text) + "]";
  }
  return "?";
}

Socket::Io Socket::wait(short events, Clock::time_point until) const {
  for (;;) {
    pollfd fds[2] = {{fd(), events, 0}, {stopEvent_, POLLIN, 0}};
    // Without a stop event only the socket is polled.
    const int ready = ::poll(fds, stopEvent_ >= 0 ? 2 : 1, pollTimeout(until));
    if (ready < 0) {
      if (errno == EINTR) continue;
      // Any poll failure other than an interrupt is reported as a closed connection.
      return Io::Closed;
    }
    // Readiness of the socket wins over the stop: a response that can go out still goes.
    if (fds[0].revents != 0) return Io::Ok;
    if (stopEvent_ >= 0 && (fds[1].revents & POLLIN)) return Io::Stopped;
    // Otherwise poll woke for another reason with time left, and the loop polls again.
    if (ready == 0 || pollTimeout(until) == 0) return Io::TimedOut;
  }
}

Socket::Io Socket::fill() {
  // Resetting discards any unread bytes, so callers call this only when the buffer is used up.
  readPos_ = end_ = 0;
  for (;;) {
    if (!isValid()) return Io::Closed;
    const ssize_t n = ::recv(fd(), buffer_, kBufferSize, MSG_DONTWAIT);
    if (n > 0) {
      end_ = static_cast<size_t>(n);
      return Io::Ok;
    }
    // recv returning 0 means the peer closed its side.
    if (n == 0) return Io::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return Io::Closed;
    if (const Io waited = wait(POLLIN, deadline_); waited != Io::Ok) return waited;
  }
}

Socket::Io Socket::receiveLine(std::string& line, size_t maxBytes) {
  for (;;) {
    const char* begin = buffer_ + readPos_;
    const char* end = buffer_ + end_;
    const char* lf = std::find(begin, end, '\n');
    const size_t take = static_cast<size_t>(lf - begin) + (lf != end ? 1 : 0);
    // With maxBytes 8, an 8-byte line ending in a line feed fits; 8 bytes with no line feed yet
    // are TooLong, since the feed would make 9. On TooLong nothing is appended or consumed.
    if (line.size() + take > maxBytes || (lf == end && line.size() + take == maxBytes))
      return Io::TooLong;
    line.append(begin, take);
    readPos_ += take;
    if (lf != end) return Io::Ok;
    // Reached only when every buffered byte was appended, so fill may reset the buffer.
    if (const Io filled = fill(); filled != Io::Ok) return filled;
  }
}

std::string Socket::takeBuffered(size_t n) {
  const size_t take = std::min(n, end_ - readPos_);
  std::string out(buffer_ + readPos_, take);
  readPos_ += take;
  if (readPos_ == end_) readPos_ = end_ = 0;
  return out;
}

Socket::Io Socket::receiveSome(std::string& out, size_t count) {
  if (count == 0) return Io::Ok;
  // Buffered bytes are returned alone, even when fewer than count, without touching the socket.
  if (readPos_ < end_) {
    out += takeBuffered(count);
    return Io::Ok;
  }
  const size_t old = out.size();
  // In steps, so that a long body is not zero-filled again for every piece that arrives.
  count = std::min<size_t>(count, 64 * 1024);
  out.resize(old + count);
  for (;;) {
    if (!isValid()) break;
    const ssize_t n = ::recv(fd(), out.data() + old, count, MSG_DONTWAIT);
    if (n > 0) {
      out.resize(old + static_cast<size_t>(n));
      return Io::Ok;
    }
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) break;
    if (const Io waited = wait(POLLIN, deadline_); waited != Io::Ok) {
      // Every failure restores out to its old size, so it never keeps unfilled bytes.
      out.resize(old);
      return waited;
    }
  }
  out.resize(old);
  return Io::Closed;
}

void Socket::drain(size_t maxBytes, Clock::time_point until) {
  // Buffered bytes are discarded too. The limit is checked before each recv, so up to one more
  // buffer of bytes may be read past maxBytes.
  readPos_ = end_ = 0;
  size_t total = 0;
  while (total < maxBytes && isValid()) {
    const ssize_t n = ::recv(fd(), buffer_, kBufferSize, MSG_DONTWAIT);
    if (n > 0) {
      total += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return;
    // Time-out, stop and failure all just end the drain; it reports nothing.
    if (wait(POLLIN, until) != Io::Ok) return;
  }
}

bool Socket::sendLine(std::string_view text) {
  std::string line;
  // The text and its line feed go out through one sendBytes call.
  line.reserve(text.size() + 1);
  line.append(text);
  line += '\n';
  return sendBytes(line);
}

bool Socket::sendBytes(std::string_view text) {
  while (!text.empty()) {
    if (!isValid()) return false;
    // In pieces no larger than a socket buffer takes: a call is not charged for the whole rest.
    const size_t piece = std::min<size_t>(text.size(), 1 << 20);
    // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error, returned as false, instead
    // of a signal.
    const ssize_t n = ::send(fd(), text.data(), piece, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      text.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    // The limit restarts after each piece that goes out, so a slow but moving peer is not cut off
    // by the send time-out.
    if (wait(POLLOUT, Clock::now() + sendTimeout_) != Io::Ok) return false;
  }
  return true;
}

void Socket::shutdownSending() {
  // Only the sending side is shut, so the socket can still read, for example to drain.
  if (isValid()) ::shutdown(fd(), SHUT_WR);
}

// --- SocketServer

std::unique_ptr<SocketServer> SocketServer::listenOn(int port, int stopEvent) {
  // Only the low 16 bits of port are used.
  const auto portBits = htons(static_cast<uint16_t>(port & 0xFFFF));
  const int one = 1;
  const int zero = 0;
  // Dual stack where the system has IPv6, so that the IPv6 links offered to observers work too.
  int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd >= 0) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_any;
    address.sin6_port = portBits;
    // V6ONLY off lets IPv4 clients reach the IPv6 socket as mapped addresses; SO_REUSEADDR lets
    // the port be bound again while old connections of a previous listener linger.
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      // A port in use stays in use for IPv4 too; anything else falls back to IPv4 alone.
      const bool inUse = errno == EADDRINUSE || errno == EACCES;
      ::close(fd);
      fd = -1;
      if (inUse) return nullptr;
    }
  }
  // Reached when IPv6 sockets are not available or its setup failed for another reason.
  if (fd < 0) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return nullptr;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = portBits;
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd);
      return nullptr;
    }
  }
  if (::listen(fd, SOMAXCONN) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<SocketServer>(fd, stopEvent);
}

int SocketServer::localPort() const {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  // A failed lookup, or a family other than IPv4 or IPv6, reports port 0.
  if (::getsockname(fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  if (address.ss_family == AF_INET6)
    return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
  if (address.ss_family == AF_INET)
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
  return 0;
}

SocketServer::Accept SocketServer::accept(Socket& connection) {
  for (;;) {
    if (!isValid()) return Accept::Failed;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    // accept4 sets non-blocking and close-on-exec as it accepts, with no window between.
    const int fd = ::accept4(this->fd(), reinterpret_cast<sockaddr*>(&peer), &length,
                             SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0) {
      // The assignment drops the connection's previous descriptor share and any unread buffered
      // bytes.
      connection = Socket(fd, stopEvent());
      connection.setPeer(peer);
      return Accept::Connection;
    }
    switch (errno) {
      case EINTR:
      case ECONNABORTED:  // the client gave up before we took it
        continue;
      case EAGAIN:
        // The listener is non-blocking, so EAGAIN means no connection is pending.
        return Accept::Retry;
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        return Accept::Exhausted;
      default:
        // Errors of the new connection that Linux passes on through accept.
        if (errno == ENETDOWN || errno == EPROTO || errno == ENOPROTOOPT || errno == EHOSTDOWN ||
            errno == ENONET || errno == EHOSTUNREACH || errno == EOPNOTSUPP ||
            errno == ENETUNREACH || errno == EPERM)
          continue;
        // Any other error, such as a closed listener's descriptor, is returned as Failed.
        return Accept::Failed;
    }
  }
}
