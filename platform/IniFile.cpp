#include "platform/IniFile.h"

#include "platform/Errors.h"
#include "platform/FileStream.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Settings and job files are small; a bigger file is not one of ours.
constexpr uint64_t kMaxIniBytes = 64u << 20;

std::string Trim(const std::string &s)
{
    const char *ws = " \t\r\n\f\v";
    const size_t a = s.find_first_not_of(ws);
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(ws);
    return s.substr(a, b - a + 1);
}

// The name of a section header line, or false when the line is not one.
bool HeaderName(const std::string &line, std::string &name)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    const size_t close = t.find(']');
    if (close == std::string::npos) return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Splits a key line; false for comments, blank lines and lines without "=".
bool KeyLine(const std::string &line, std::string &key, std::string &value)
{
    const std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    const size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    return !key.empty();
}

std::string OneLine(const std::string &value)
{
    std::string v = value;
    for (char &c : v)
        if (c == '\r' || c == '\n') c = ' ';
    return v;
}

} // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path))
{
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return; // missing: empty
    auto f = TFileStream::OpenRead(path_);
    const uint64_t size = f.Size();
    if (size > kMaxIniBytes)
        throw EZevroError("Cannot open file \"" + path_ + "\". " + SystemErrorText(EFBIG));
    std::string data(size, '\0');
    data.resize(f.Read(data.data(), data.size()));
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) data.erase(0, 3);
    if (!IsValidUtf8(data)) data = Cp1252ToUtf8(data);
    size_t start = 0;
    while (start < data.size()) {
        size_t nl = data.find('\n', start);
        if (nl == std::string::npos) nl = data.size();
        std::string line = data.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
            crlf_ = true;
        }
        lines_.push_back(std::move(line));
        start = nl + 1;
    }
}

long TIniFile::SectionHeader(const std::string &section, long from) const
{
    std::string name;
    for (long i = from; i < long(lines_.size()); ++i)
        if (HeaderName(lines_[i], name) && SameTextNoCase(name, Trim(section))) return i;
    return -1;
}

long TIniFile::SectionEnd(long header) const
{
    std::string name;
    long i = header + 1;
    while (i < long(lines_.size()) && !HeaderName(lines_[i], name)) ++i;
    return i;
}

TIniFile::Found TIniFile::Find(const std::string &section, const std::string &key) const
{
    Found f;
    f.section = SectionHeader(section, 0);
    if (f.section < 0) return f;
    f.end = SectionEnd(f.section);
    std::string k, v;
    for (long i = f.section + 1; i < f.end; ++i)
        if (KeyLine(lines_[i], k, v) && SameTextNoCase(k, Trim(key))) {
            f.key = i;
            break;
        }
    return f;
}

std::string TIniFile::ReadString(const std::string &section, const std::string &key, const std::string &def) const
{
    const Found f = Find(section, key);
    if (f.key < 0) return def;
    std::string k, v;
    KeyLine(lines_[f.key], k, v);
    return v;
}

bool TIniFile::ParseInt64(const std::string &text, int64_t &out)
{
    const std::string t = Trim(text);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) neg = t[i++] == '-';
    int base = 10;
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    }
    if (i >= t.size()) return false;
    unsigned __int128 v = 0;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return false;
        v = v * base + d;
        if (v > (unsigned __int128)INT64_MAX + 1) return false;
    }
    if (!neg && v > (unsigned __int128)INT64_MAX) return false;
    out = neg ? int64_t(-(__int128)v) : int64_t(v);
    return true;
}

int64_t TIniFile::ReadInt64(const std::string &section, const std::string &key, int64_t def) const
{
    int64_t v;
    return ParseInt64(ReadString(section, key, ""), v) ? v : def;
}

int TIniFile::ReadInteger(const std::string &section, const std::string &key, int def) const
{
    const int64_t v = ReadInt64(section, key, int64_t(INT64_MIN));
    if (v == INT64_MIN || v < INT_MIN || v > INT_MAX) return def;
    return int(v);
}

bool TIniFile::ReadBool(const std::string &section, const std::string &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniFile::WriteString(const std::string &section, const std::string &key, const std::string &value)
{
    const std::string sec = OneLine(Trim(section));
    const std::string k = OneLine(Trim(key));
    const std::string line = k + "=" + OneLine(value);
    const Found f = Find(sec, k);
    if (f.key >= 0) {
        if (lines_[f.key] != line) {
            lines_[f.key] = line;
            modified_ = true;
        }
        return;
    }
    if (f.section >= 0) {
        // After the section's last non-blank line, so a blank separator line stays before the next header.
        long at = f.end;
        while (at > f.section + 1 && Trim(lines_[at - 1]).empty()) --at;
        lines_.insert(lines_.begin() + at, line);
    } else {
        if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.push_back("");
        lines_.push_back("[" + sec + "]");
        lines_.push_back(line);
    }
    modified_ = true;
}

void TIniFile::WriteInteger(const std::string &section, const std::string &key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteInt64(const std::string &section, const std::string &key, int64_t value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool TIniFile::SectionExists(const std::string &section) const
{
    return !ReadSectionKeys(section).empty();
}

bool TIniFile::ValueExists(const std::string &section, const std::string &key) const
{
    return Find(section, key).key >= 0;
}

std::vector<std::string> TIniFile::ReadSections() const
{
    std::vector<std::string> out;
    std::string name;
    for (const auto &l : lines_) {
        if (!HeaderName(l, name)) continue;
        bool seen = false;
        for (const auto &o : out) seen = seen || SameTextNoCase(o, name);
        if (!seen) out.push_back(name);
    }
    return out;
}

std::vector<std::string> TIniFile::ReadSectionKeys(const std::string &section) const
{
    std::vector<std::string> out;
    const long h = SectionHeader(section, 0);
    if (h < 0) return out;
    const long end = SectionEnd(h);
    std::string k, v;
    for (long i = h + 1; i < end; ++i)
        if (KeyLine(lines_[i], k, v)) out.push_back(k);
    return out;
}

void TIniFile::EraseSection(const std::string &section)
{
    for (long h = SectionHeader(section, 0); h >= 0; h = SectionHeader(section, h)) {
        lines_.erase(lines_.begin() + h, lines_.begin() + SectionEnd(h));
        modified_ = true;
    }
}

void TIniFile::DeleteKey(const std::string &section, const std::string &key)
{
    const Found f = Find(section, key);
    if (f.key < 0) return;
    lines_.erase(lines_.begin() + f.key);
    modified_ = true;
}

void TIniFile::UpdateFile()
{
    if (!modified_) return;
    namespace fs = std::filesystem;
    const auto fail = [this]() -> void { throw EZevroError("Unable to write to " + path_); };

    // A linked file is written where the link points, and the link stays.
    std::error_code ec;
    fs::path target = path_;
    if (fs::is_symlink(target, ec)) {
        target = fs::weakly_canonical(target, ec);
        if (ec) fail();
    }
    std::string data;
    const char *eol = crlf_ ? "\r\n" : "\n";
    for (const auto &l : lines_) {
        data += l;
        data += eol;
    }

    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string tmpl = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) fail();
    ::close(fd);
    try {
        {
            auto f = TFileStream::OpenReadWrite(tmpl);
            f.Write(data.data(), data.size());
            struct stat st {};
            mode_t mode;
            if (::stat(target.c_str(), &st) == 0) {
                mode = st.st_mode & 07777;
            } else {
                const mode_t mask = ::umask(0);
                ::umask(mask);
                mode = 0666 & ~mask;
            }
            ::fchmod(f.Fd(), mode);
            f.Sync();
        }
        if (::rename(tmpl.c_str(), target.c_str()) != 0) fail();
    } catch (...) {
        ::unlink(tmpl.c_str());
        fail();
    }
    modified_ = false;
}
