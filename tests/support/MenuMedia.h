#pragma once
// Stand-in media of the outside menu programs for a temporary program folder: each file holds its
// menu's prefix and the name it is asked for by ("menux:screen.png"), stored in other letter cases
// than the writers ask for. A theme folder the same way.
#include <filesystem>
#include <string>

#include "support/TempDir.h"

// The media as they are stored here, and the name each is asked for by.
struct TStoredMedia {
  const char* Stored;
  const char* Canonical;
};
inline const TStoredMedia kStoredMenuXMedia[] = {
    {"media/AMBIENT.WMA", "ambient.wma"}, {"media/dn.png", "Dn.png"},
    {"media/FontB.xpr", "fontb.xpr"},     {"media/fontn.xpr", "fontn.xpr"},
    {"media/Icon1.PNG", "icon1.png"},     {"media/launch.wav", "launch.wav"},
    {"media/Menu.wav", "menu.wav"},       {"media/Screen.png", "screen.png"},
    {"media/UP.PNG", "Up.png"},           {"media/wait.png", "wait.png"},
    {"media/Default.xbe", "default.xbe"}, {"media/redir.xbe", "ReDir.xbe"},
    {"media/BackDir.xbe", "backdir.xbe"},
};
inline const TStoredMedia kStoredMXMMedia[] = {
    {"media/MXMenu/default.xbe", "default.xbe"},
    {"media/MXMenu/MXM.xml", "mxm.xml"},
    {"media/MXMenu/Skin/8pinmatrix.xpr", "skin/8PinMatrix.xpr"},
    {"media/MXMenu/Skin/zevrotool.png", "skin/Zevrotool.PNG"},
    {"media/MXMenu/Skin/fontb.xpr", "skin/fontb.xpr"},
    {"media/MXMenu/Skin/fontn.xpr", "skin/fontn.xpr"},
    {"media/MXMenu/Skin/Launch.wav", "skin/launch.wav"},
    {"media/MXMenu/Skin/menu.wav", "skin/menu.wav"},
    {"media/MXMenu/Skin/mxm_skin.xml", "skin/MXM_Skin.xml"},
    {"media/MXMenu/Skin/Screen.png", "skin/SCREEN.PNG"},
    {"media/MXMenu/Skin/Wait.png", "skin/WAIT.PNG"},
    {"media/MXMenu/icon1.png", "ICON1.PNG"},
};

// Writes bytes to path, its folders made.
inline void PutFile(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  WriteWholeFile(path, bytes);
}

// The MenuX and MXM media below the program folder Prog, and the theme "blue" in Prog/Themes.
inline void PutMenuMedia(const std::string& prog) {
  for (const auto& m : kStoredMenuXMedia) PutFile(prog + "/" + m.Stored, std::string("menux:") + m.Canonical);
  for (const auto& m : kStoredMXMMedia) PutFile(prog + "/" + m.Stored, std::string("mxm:") + m.Canonical);
  for (const char* f : {"SCREEN.png", "Wait.png", "ICON1.png"})
    PutFile(prog + "/Themes/blue/" + f, std::string("blue:") + f);
}
