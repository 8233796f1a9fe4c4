#pragma once
// Peers on 127.0.0.1 that hold a transfer in one waiting state for as long
// as the test lives: a listener whose queue is full, so a connection never
// completes; and a listener that takes connections and the bytes sent on
// them and never says a word, so neither a TLS handshake nor a request ever
// gets an answer.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CWinsock {
 public:
  CWinsock() { ready_ = WSAStartup(MAKEWORD(2, 2), &data_) == 0; }
  ~CWinsock() {
    if (ready_) WSACleanup();
  }
  CWinsock(const CWinsock&) = delete;
  CWinsock& operator=(const CWinsock&) = delete;
  bool Ready() const { return ready_; }

 private:
  WSADATA data_ = {};
  bool ready_ = false;
};

class CSocket {
 public:
  explicit CSocket(SOCKET socket = INVALID_SOCKET) : socket_(socket) {}
  ~CSocket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
  }
  CSocket(CSocket&& other) noexcept : socket_(other.socket_) { other.socket_ = INVALID_SOCKET; }
  CSocket& operator=(CSocket&& other) noexcept {
    std::swap(socket_, other.socket_);
    return *this;
  }
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;
  SOCKET Get() const { return socket_; }
  bool Valid() const { return socket_ != INVALID_SOCKET; }

 private:
  SOCKET socket_;
};

// A listener on 127.0.0.1 at a port the system picks.
class CLoopbackListener {
 public:
  explicit CLoopbackListener(int backlog) : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof address;
    ready_ = socket_.Valid() && bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(socket_.Get(), backlog) == 0 &&
             getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length) == 0;
    port_ = ntohs(address.sin_port);
  }
  bool Ready() const { return ready_; }
  int Port() const { return port_; }
  SOCKET Get() const { return socket_.Get(); }
  std::string Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port_) + "/held.bin";
  }

 private:
  CSocket socket_;
  bool ready_ = false;
  int port_ = 0;
};

// A listener whose queue is full of connections nobody takes: the system
// drops every further connection request, and the connecting side waits.
class CFullListener {
 public:
  CFullListener() : listener_(0) {
    for (int i = 0; listener_.Ready() && i < 4; ++i) {
      CSocket filler(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
      u_long nonBlocking = 1;
      sockaddr_in address = {};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<u_short>(listener_.Port()));
      if (!filler.Valid() || ioctlsocket(filler.Get(), FIONBIO, &nonBlocking) != 0) continue;
      connect(filler.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
      fillers_.push_back(std::move(filler));
    }
  }
  bool Ready() const { return listener_.Ready() && !fillers_.empty(); }
  std::string Url(const char* scheme) const { return listener_.Url(scheme); }

 private:
  CLoopbackListener listener_;
  std::vector<CSocket> fillers_;
};

// Takes every connection and reads what comes, answering nothing.
class CSilentServer {
 public:
  CSilentServer() : listener_(8) {
    if (listener_.Ready()) thread_ = std::thread([this] { Serve(); });
  }
  ~CSilentServer() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  CSilentServer(const CSilentServer&) = delete;
  CSilentServer& operator=(const CSilentServer&) = delete;

  bool Ready() const { return listener_.Ready(); }
  std::string Url(const char* scheme) const { return listener_.Url(scheme); }
  // Bytes received on all connections so far: a request or a ClientHello.
  size_t BytesReceived() const { return received_.load(); }

 private:
  void Serve() {
    std::vector<CSocket> held;
    while (!stop_) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(listener_.Get(), &readable);
      for (const CSocket& socket : held) FD_SET(socket.Get(), &readable);
      timeval wait = {0, 50000};
      if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
      if (FD_ISSET(listener_.Get(), &readable)) held.emplace_back(accept(listener_.Get(), nullptr, nullptr));
      for (size_t i = 0; i < held.size();) {
        const SOCKET socket = held[i].Get();
        char bytes[4096];
        const int count =
            socket != INVALID_SOCKET && FD_ISSET(socket, &readable) ? recv(socket, bytes, sizeof bytes, 0) : 1;
        if (count > 0) {
          if (FD_ISSET(socket, &readable)) received_ += static_cast<size_t>(count);
          ++i;
        } else {
          held.erase(held.begin() + static_cast<std::ptrdiff_t>(i));  // closed by the other side
        }
      }
    }
  }

  CLoopbackListener listener_;
  std::atomic<bool> stop_{false};
  std::atomic<size_t> received_{0};
  std::thread thread_;
};
