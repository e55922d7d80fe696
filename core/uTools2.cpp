/*
 * Small helpers that put a fallback in front of platform services: a message box without an
 * installed UI, volume queries without a given facts object, and an old settings file that cannot
 * be read all still give an answer.
 */
#include "core/uTools2.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <cstdio>

// Without a UI the text goes to stderr and the call returns at once with an answer chosen from the
// buttons, so it does not wait for a user.
int ShowMessageBox(const std::string& text, TMsgKind kind, unsigned buttons, const std::string& caption) {
  const unsigned shown = MessageBoxButtons(buttons);
  const std::string title = caption.empty() ? kApplicationTitle : caption;
  IMessageBoxUI* ui = InstalledMessageBoxUI();
  if (!ui) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return MessageBoxSafeAnswer(shown);
  }
  return ui->Show(text, kind, shown, title);
}

uint64_t GetFreeDiskSpace(const std::string& path, IVolumeFacts* facts) {
  return (facts ? *facts : SystemVolumeFacts()).FreeBytes(path);
}

std::string GetDriveFileSystem(const std::string& path, IVolumeFacts* facts) {
  return (facts ? *facts : SystemVolumeFacts()).FileSystemType(path);
}

std::string SafeFileName(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case ':':
      case '*':
      case '?':
      case '/':
      case '>':
      case '<':
      case '|':
      case '"':
      case '!':
      case '\0':
        break;
      default:
        out += c;
    }
  }
  // Tested after the stripping, since that can produce such a name: ".?." becomes "..".
  if (out == "." || out == "..") out.clear();
  return out;
}

std::string IfThenStr(bool condition, const std::string& trueText, const std::string& falseText) {
  return condition ? trueText : falseText;
}

std::string ReadLegacySetting(const AppPaths& paths, const std::string& section, const std::string& key,
                              const std::string& def) {
  try {
    return TIniFile(paths.LegacyIni()).ReadString(section, key, def);
  } catch (const EZevroError&) {
    return def;
  }
}
