#pragma once
// A fresh folder below the temporary folder, removed with everything in it at the end.
#include <filesystem>
#include <string>

namespace orvo::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string readWholeFile(const std::filesystem::path& file);

}  // namespace orvo::testing
