#pragma once
// A temporary program folder with stand-in menu media (each file holding its own name, stored in
// other letter cases than the writers ask for), a theme, the real tollan, and a project of three games:
// two game folders and one game image made by the builder, two pictures of the same file name and a
// game without one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/uISOExtract.h"
#include "multigame/uMultigame.h"
#include "platform/AppPaths.h"
#include "platform/TextCodec.h"
#include "platform/Volume.h"
#include "support/BuildHelpers.h"
#include "support/ImageChecker.h"
#include "support/MenuMedia.h"
#include "support/RecordingDisplay.h"
#include "support/TestFolder.h"
#include "support/WorkOutcome.h"

namespace fs = std::filesystem;

inline std::string Q(const std::string& s) {
  return "\"" + s + "\"";
}

// The last state a work gave its item, as "item: state".
inline std::string LastStatus(const TRecordingDisplay& d) {
  return d.Statuses.empty() ? "" : d.Statuses.back().first + ": " + d.Statuses.back().second;
}

// Volume facts for the target checks.
struct TFakeVolumes : IVolumeFacts {
  uint64_t Free = uint64_t{1} << 40;
  std::string Type = "ext4";
  uint64_t FreeBytes(const std::string&) override { return Free; }
  std::string FileSystemType(const std::string&) override { return Type; }
  uint64_t VolumeKey(const std::string&) override { return 1; }
};

// Every path of an image as the program's reader lists it ("/"-joined stored names; folders end in "/").
inline std::map<std::string, const TDirEntry*> ReaderPaths(const TxISO& iso) {
  std::map<int32_t, std::string> folders{{0, ""}};
  std::map<std::string, const TDirEntry*> out;
  for (const TDirEntry& e : iso.Entries) {
    const std::string path = folders[e.ParentId] + std::string(e.NameBytes());
    if (e.IsFolder()) {
      if (e.FolderId > 0) folders[e.FolderId] = path + "/";
      out[path + "/"] = &e;
    } else {
      out[path] = &e;
    }
  }
  return out;
}

// The entry whose path equals `path` with a-z folded, as the console finds files.
inline const TDirEntry* FindOnDisc(const std::map<std::string, const TDirEntry*>& paths,
                                   const std::string& path) {
  for (const auto& [p, e] : paths)
    if (SameAsciiNoCase(p, path)) return e;
  return nullptr;
}

inline std::string SavePng(const std::string& path, QColor color, int w = 40, int h = 30,
                           const char* format = "PNG") {
  fs::create_directories(fs::path(path).parent_path());
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(color);
  EXPECT_TRUE(img.save(QString::fromStdString(path), format)) << path;
  return path;
}

struct TDiscWriterFixture : ::testing::Test {
  fs::path Dir = TestCaseFolder("multigame");
  std::string Prog = (Dir / "prog").string();
  AppPaths Paths = AppPaths::ForTest(Prog);
  std::string Games = (Dir / "games").string();
  std::string Alpha = Games + "/Alpha", Beta = Games + "/Über Beta", GammaIso = Games + "/gamma.iso";
  std::string PicA, PicB;
  uMultigame::TGameHolder Project;
  TRecordingDisplay Display;
  TFakeVolumes Volumes;
  uMultigame::TDiscWriterOptions Options;

  void SetUp() override {
    Options.Volumes = &Volumes;
    PutMenuMedia(Prog);
    fs::create_symlink(TOLLAN_PROGRAM, Prog + "/tollan");

    Put(Alpha + "/default.xbe", MakeXbe(u"Alpha"));
    Put(Alpha + "/data/level1.bin", Pattern("level1", 70000));
    Put(Beta + "/DEFAULT.XBE", MakeXbe(u"Beta"));
    Put(Beta + "/odd.bin", Pattern("odd", 5001));
    const std::string src = (Dir / "imgsrc").string();
    Put(src + "/default.xbe", MakeXbe(u"Gamma: Three!"));
    Put(src + "/maps/deep/map.bin", Pattern("map", 9000));
    TRecordingBuilder maker;
    ASSERT_TRUE(Finished(maker.Build(src, GammaIso)));

    PicA = SavePng((Dir / "pics/a/cover.png").string(), Qt::red);
    PicB = SavePng((Dir / "pics/b/cover.png").string(), Qt::blue);

    Project.SetDiscSizeMB(8000);
    Project.AddGame("Café Ünïcode 日本", "First game", Alpha, PicA);
    Project.AddGame("Beta & <Co>", "", Beta, PicB);
    Project.AddGame("Gamma", "Third\r\nTITLE=Evil", GammaIso, "");
  }

  static void Put(const std::string& path, const std::string& bytes) { PutFile(path, bytes); }

  std::string Image(const std::string& name = "multi.iso") const { return (Dir / name).string(); }

  // The private folders of the runs under "tmp"; every run removes its own.
  std::vector<std::string> RunFolders() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::directory_iterator(Paths.TmpDir(), ec); !ec && it != fs::directory_iterator(); ++it)
      out.push_back(it->path().filename().string());
    return out;
  }
};
