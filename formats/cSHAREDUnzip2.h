#pragma once
// One zip archive: its member table (Directory) and the extraction of the
// selected members, or of all of them, into a folder (Unzip). The archive is
// read through the suite's archive layer (platform/Archive.h), which keeps
// every member inside the destination folder.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Archive.h"

class cSHAREDUnzip2 {
public:
    // CancelRequest(member, cancel): raised after each member that Directory
    // reads, and by Unzip each time another stretch of a member has been
    // written (rt::archive::kBytesBetweenAsks), with the stored name; setting
    // cancel ends the listing or the extraction there (80).
    using CancelRequestHandler = rt::archive::CancelRequest;
    CancelRequestHandler CancelRequest;

    // Keep the stored folders below UnzipFolder; otherwise members land in it
    // directly under their file names.
    bool UseFolderNames() const { return useFolderNames_; }
    void UseFolderNames(bool bState) { useFolderNames_ = bState; }
    // Replace files that exist; otherwise an existing file is left as it is.
    bool OverwriteExisting() const { return overwriteExisting_; }
    void OverwriteExisting(bool bState) { overwriteExisting_ = bState; }
    // Where Unzip put the last member it wrote.
    const rt::archive::Placement& Placed() const { return placed_; }
    // What Unzip may write, in place of the archive layer's general limits.
    void ExtractLimits(const rt::archive::Limits& limits) { limits_ = limits; }

    long FileCount() const { return static_cast<long>(members_.size()); }
    // Per-member properties, lIndex from 1 to FileCount (error 9 outside).
    std::string Filename(long lIndex) const;
    std::string FileDirectory(long lIndex) const;
    long long FileSize(long lIndex) const;
    // FileCompressionRatio x FileSize / 100, the remainder dropped: the bytes
    // the member takes in the archive, to within a hundredth of its size.
    long long FilePackedSize(long lIndex) const;
    // The packed size as a whole percentage of the size (0 for an empty member).
    long FileCompressionRatio(long lIndex) const;
    double FileDate(long lIndex) const;
    // The CRC-32 the archive stores for the member, 0 to 4294967295.
    long FileCRC(long lIndex) const;
    std::string FileCompressionMethod(long lIndex) const;
    bool FileEncrypted(long lIndex) const;
    bool FileSelected(long lIndex) const;
    void FileSelected(long lIndex, bool bState);

    // Appends every member of Zipfile to the table (folder entries left out).
    // 0 when the whole archive was read (an empty one too); otherwise the
    // members read so far stay in the table and the result is the zip
    // reader's: 9 not a zip archive, 2 damaged, 82 an encrypted directory,
    // 80 the listing was cancelled (CancelRequest).
    long Directory();
    // Extracts the selected members (all of them when every member, or no
    // member, is in the table) into UnzipFolder. 0 for success, otherwise the
    // zip reader's result: 1 a member was refused (unsafe name or link),
    // 2 damaged archive, 9 not a zip archive, 50 a member too large or a file
    // that could not be written, 80 cancelled (CancelRequest), 82 an encrypted
    // member. With members in the table but none selected it extracts nothing
    // and gives 0. UnzipStatus tells the failure apart.
    int Unzip();
    // How the latest Unzip ended.
    rt::archive::Status UnzipStatus() const { return unzipStatus_; }

    void UnzipFolder(const std::string& sFolder) { unzipFolder_ = sFolder; }
    const std::string& UnzipFolder() const { return unzipFolder_; }
    // An open descriptor of UnzipFolder that the caller holds (-1 for none):
    // the members are written through it, never through the folder's name.
    void UnzipFolderFd(int fd) { unzipFolderFd_ = fd; }
    // The file name the one member selected is written under in place of its
    // own (rt::archive::ExtractOptions::copyName); "" for its own.
    void CopyName(std::string name) { copyName_ = std::move(name); }
    const std::string& Zipfile() const { return zipfile_; }
    // Sets the archive and empties the member table.
    void Zipfile(const std::string& sFIle);

    // Stored name of a member as the archive knows it: folder, "/", name.
    static std::string BuildZipName(const std::string& folder, const std::string& name);

private:
    struct Entry {
        std::string name;
        std::string folder;
        long long size = 0;
        long factor = 0;
        std::string method;
        double date = 0;
        long crc = 0;
        bool encrypted = false;
        bool selected = true;
    };
    const Entry& At(long lIndex) const;
    void AddFileEntry(Entry entry);

    std::string zipfile_;
    std::string unzipFolder_;
    int unzipFolderFd_ = -1;
    std::string copyName_;
    bool useFolderNames_ = false;
    bool overwriteExisting_ = false;
    rt::archive::Placement placed_;
    std::optional<rt::archive::Limits> limits_;
    rt::archive::Status unzipStatus_ = rt::archive::Status::Ok;
    std::vector<Entry> members_;
};
