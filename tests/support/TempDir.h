#pragma once
// A fresh folder under the test scratch root (ZT_TEST_TMP), removed when the object goes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class TTempDir {
public:
    explicit TTempDir(const std::string &tag = "t")
    {
        const char *root = std::getenv("ZT_TEST_TMP");
        std::filesystem::path base = root && *root ? root : std::filesystem::temp_directory_path().string();
        std::filesystem::create_directories(base);
        std::string tmpl = (base / (tag + ".XXXXXX")).string();
        if (!::mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TTempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TTempDir(const TTempDir &) = delete;
    TTempDir &operator=(const TTempDir &) = delete;

    const std::string &Path() const { return path_; }
    std::string operator/(const std::string &name) const { return path_ + "/" + name; }

    // Writes bytes to a file below the folder (parents made) and gives its path.
    std::string Write(const std::string &name, const std::string &bytes) const
    {
        const std::string p = *this / name;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::string path_;
};

inline std::string ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
