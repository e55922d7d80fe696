// Connections to a host that has addresses of both families.
#include <gtest/gtest.h>

#include "platform/Errors.h"
#include "platform/TcpStream.h"
#include "support/DualStackHost.h"
#include "support/ErrorOf.h"

// The boost data connection binds the control connection's IPv4 address; the host name gives
// IPv6 first. Only the addresses of the bound family are tried.
TEST(TcpStream, ALocalAddressPicksTheHostsAddressesOfItsFamily) {
  TDualStackHost host;
  TTcpListener listener = TTcpListener::Listen("127.0.0.1", 0);
  TTcpStream s = TTcpStream::Connect(TDualStackHost::kName, listener.Port(), 5000, "127.0.0.1", 0);
  EXPECT_EQ(s.LocalAddress(), "127.0.0.1");
  EXPECT_EQ(s.PeerPort(), listener.Port());
  TTcpStream accepted = listener.Accept(5000);
  EXPECT_EQ(accepted.PeerPort(), s.LocalPort());

  // Without a local address every address is tried in turn: ::1 refuses, 127.0.0.1 answers.
  TTcpStream any = TTcpStream::Connect(TDualStackHost::kName, listener.Port(), 5000);
  EXPECT_EQ(any.PeerAddress(), "127.0.0.1");
}

TEST(TcpStream, ABindThatFailsNamesItsRealReason) {
  TTcpListener listener = TTcpListener::Listen("127.0.0.1", 0);
  const std::string busy = std::to_string(listener.Port());
  EXPECT_EQ(
      ErrorOf([&] { TTcpStream::Connect("127.0.0.1", listener.Port(), 5000, "127.0.0.1", listener.Port()); }),
      "Cannot bind the local address 127.0.0.1:" + busy + ". " + SystemErrorText(EADDRINUSE));
  // An IPv6 local address for a host that has only IPv4 addresses.
  EXPECT_EQ(ErrorOf([&] { TTcpStream::Connect("127.0.0.1", listener.Port(), 5000, "::1", 0); }),
            "Cannot connect to 127.0.0.1:" + busy + " from ::1: the host has no address of that kind");
}
