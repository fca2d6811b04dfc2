#pragma once
// A fresh folder for one test, removed afterwards; paths come back as code-page text.
#include <QStringList>
#include <QTemporaryDir>

#include <string>

class TempDir {
public:
    TempDir() = default;
    std::string path() const { return dir_.path().toStdString(); }
    std::string file(const std::string& name) const { return path() + "/" + name; }

private:
    QTemporaryDir dir_;
};

// Reads or writes a whole file as bytes (test-side helpers, independent of the code under test).
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// The names of the files in a folder (hidden ones too, no folders), sorted.
QStringList FilesIn(const std::string& folder);
