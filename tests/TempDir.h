/*
 * A random name is tried with create_directory, which fails for an existing path, so each object
 * gets a folder it made itself; the destructor takes that folder away.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with all its
// contents when the test ends.

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        auto base = std::filesystem::temp_directory_path();
        // After 100 names that exist already or cannot be made, construction throws.
        for (int i = 0; i < 100; ++i) {
            auto p = base / ("vantrelle-test-" + std::to_string(rd()));
            std::error_code ec;
            if (std::filesystem::create_directory(p, ec)) {
                m_path = p;
                return;
            }
        }
        throw std::runtime_error("cannot create a temporary folder");
    }
    ~TempDir()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
