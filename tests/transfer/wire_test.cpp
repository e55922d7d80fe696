// The exact command order of a standard folder job, on the scripted server.
#include <gtest/gtest.h>

#include "RecordingDisplay.h"
#include "UploadFixtures.h"
#include "ftp/FakeFtpServer.h"
#include "platform/FtpClient.h"
#include "transfer/UploadEngine.h"

using namespace fixtures;

TEST(StandardUploadWire, FolderJobInTheOrderTheConsoleSees) {
  auto source = ScratchDir("source");
  WriteFile(source / "Demo" / "default.xbe", Pattern(1000, 1));
  WriteFile(source / "Demo" / "media" / "intro.bik", Pattern(5000, 2));
  TFTPFileList job = FolderJob(source / "Demo", "/E/games/");

  TFakeFtpServer server;
  TFtpClient client;
  client.Host = "127.0.0.1";
  client.Port = server.Port();
  client.Username = server.User;
  client.Password = server.Password;
  client.ReadTimeoutMs = 20000;  // a stuck exchange fails the test instead of waiting minutes
  client.Passive = true;
  client.Connect(0);
  server.ClearTranscript();

  TRecordingDisplay display;
  upload::TUploadProgress progress(display);
  upload::TUploadEngine engine(client, progress, 0);
  engine.CheckFolderTarget(job);
  engine.UploadFolderJob(job);
  EXPECT_EQ(server.Transcript(), (std::vector<std::string>{
                                     "CWD /E/games/", "PWD", "PASV", "LIST", "MKD Demo", "CWD Demo", "PWD",
                                     // before the first file: the server's answer lacks the final "/"
                                     "PWD", "CWD /E/games/Demo/", "PWD", "PASV", "STOR /E/games/Demo/default.xbe",
                                     // the sub-folder is looked up in the level folder's listing
                                     "CWD /E/games/Demo/", "PASV", "LIST", "MKD /E/games/Demo/media",
                                     "CWD /E/games/Demo/media", "PWD", "PWD", "CWD /E/games/Demo/media/", "PWD",
                                     "PASV", "STOR /E/games/Demo/media/intro.bik"}));
  EXPECT_EQ(server.File("/E/games/Demo/media/intro.bik"), Pattern(5000, 2));
}
