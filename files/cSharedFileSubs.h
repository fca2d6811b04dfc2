#pragma once
// The file and folder utilities: names and paths, existence tests, folders,
// attributes, erasing, runtime file numbers, whole-file text, copying,
// listings, dates, opening through the shell and block access.
//
// Names are code-page texts. The folder separator is "/"; the name functions
// that split a path (FileOnly, FileExPath, PathOnly, ExtractPath, LastFolder)
// also take "\". Drive letters ("C:") and network names ("\\server\share")
// keep their text rules where an input has them. A name is never a wildcard
// pattern. The instances keep no state for the name, existence and text
// members; the state belongs to copying and listing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/cSHAREDDelay.h"
#include "platform/UserNamedPath.h"

class cSHAREDFiletype;
namespace rt {
template <class T>
class Collection;
class FileReadAhead;
}

class cSharedFileSubs {
public:
    // The process-wide instance, created on first use.
    static cSharedFileSubs& Instance();

    cSharedFileSubs();
    ~cSharedFileSubs();
    cSharedFileSubs(const cSharedFileSubs&) = delete;
    cSharedFileSubs& operator=(const cSharedFileSubs&) = delete;

    // --- public variables ---------------------------------------------------
    // Set to stop the recursive listings at their next folder.
    bool StopFillFiles = false;
    // Size and progress of the running copy (bytes on the chunked code path,
    // thousands of bytes on the system-copy code path); 0 at the start of a
    // copy.
    double CopyFileSize = 0;
    double CopyFileProgress = 0;

    double ReadCopyFileSize();
    double ReadCopyFileProgress();

    // The short form of a path; "" when it has none.
    std::string GetShortName(const std::string& sLongFileName);

    // Draws a copy's progress bar: done of whole bytes, the source's name as
    // its text. A window's box gets one from the windows' part
    // (files/cSharedFileSubs_bar.h).
    using CopyBar = std::function<void(double done, double whole, const std::string& text)>;

    // Bar: the progress bar the copy draws, or nothing. A copy replaces the
    // file at its destination, so the destination is one the user named
    // (platform/UserNamedPath.h): a folder there takes the source's name in it.
    bool CopyFile(const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename, CopyBar Bar = nullptr);
    bool CopyFileIfNewer(const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename);
    // Never replaces a file at DestFilename, nor changes it. False, with
    // errno set to the reason, when the file was not moved.
    bool MoveFile(const std::string& Sourcefilename, const std::string& DestFilename);
    // Moves the file onto DestFilename, whose file the user confirmed may be
    // overwritten: that file goes only as the moved one takes its name (one
    // rename on the same file system; on another, a whole copy renamed over
    // it, then the source erased). False, with errno set to the reason, when
    // the file was not moved: DestFilename is then as it was, unless only the
    // source could not be erased (the copy then stands there and the source
    // stays too).
    bool MoveFileOver(const std::string& Sourcefilename, const rt::ConfirmedOverwrite& Dest);

    // --- existence, folders and attributes ----------------------------------
    // Read-only: the file has none of its write permission bits.
    bool isReadonly(const std::string& Filename);
    bool MakeFolderReadWrite(const std::string& Foldername);
    bool MakeReadWrite(const std::string& Filename);
    bool FileExists(const std::string& Filename);
    bool MkMissingDirNoRecurse(const std::string& Foldername);
    // True when it had to create something.
    bool MkMissingDir(const std::string& Foldername);
    bool FolderExists(const std::string& Foldername);

    std::string DriveOnly(const std::string& DrivePlusFolder);
    std::string FolderExDrive(const std::string& DrivePlusFolder);

    cSHAREDFiletype FileObject(const std::string& Filename);

    // --- names and paths ----------------------------------------------------
    std::string PathOnly(const std::string& PathPlusFile);
    std::string ExtractPath(const std::string& PathPlusFile);
    std::string ExtOnly(const std::string& Filename);
    std::string ExtOnlyWithDot(const std::string& Filename);
    std::string FileOnly(const std::string& PathPlusFile);

    // --- listings -----------------------------------------------------------
    void FillFolders(const std::string& BasePath, rt::Collection<std::string>& SubFolders);
    void FillFiles(const std::string& BasePath, const std::string& ValidExtensionList,
                   rt::Collection<std::string>& AllFiles);
    void FillFilesAfterDate(const std::string& BasePath, const std::string& ValidExtensionList,
                            rt::Collection<std::string>& AllFiles, double CutoffDate);
    void FillFilesBeforeDate(const std::string& BasePath, const std::string& ValidExtensionList,
                             rt::Collection<std::string>& AllFiles, double CutoffDate);
    void FillFileObjects(const std::string& BasePath, const std::string& ValidExtensionList,
                         rt::Collection<cSHAREDFiletype>& AllFiles);
    void FillFilesRecursed(const std::string& BasePath, const std::string& BaseFolder,
                           const std::string& ValidExtensionList, rt::Collection<std::string>& AllFiles);
    void FillFileObjectsRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                 const std::string& ValidExtensionList,
                                 rt::Collection<cSHAREDFiletype>& AllFiles);
    void FillFilesAfterDateRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                    const std::string& ValidExtensionList,
                                    rt::Collection<std::string>& AllFiles, double CutoffDate);
    void FillFilesBeforeDateRecursed(const std::string& BasePath, const std::string& BaseFolder,
                                     const std::string& ValidExtensionList,
                                     rt::Collection<std::string>& AllFiles, double CutoffDate);
    void FillFoldersRecursed(const std::string& BasePath, const std::string& BaseFolder,
                             rt::Collection<std::string>& AllFolders);

    std::string FileWithoutExt(const std::string& Filename);
    std::string Fileroot(const std::string& Filename);
    std::string FileExPath(const std::string& Filename);
    // Makes a text usable as a file name, in place.
    void CleanString(std::string& StringToClean);

    // --- whole-file text ----------------------------------------------------
    std::int32_t LinesInFile(const std::string& Filename);

    // --- dates (date values, local time, whole seconds) ---------------------
    double FileDate(const std::string& Filename);
    double FolderDate(const std::string& Foldername);

    bool ReadTextFile(const std::string& Filename, std::string& TextString);
    bool LoadTextFile(const std::string& Filename, std::string& TextString);
    // The same, taking the bytes the read ahead of that file holds when they
    // are its bytes as it stands (rt::FileReadAhead::Take) instead of reading
    // it again.
    bool LoadTextFile(const std::string& Filename, std::string& TextString, rt::FileReadAhead readAhead);
    bool SaveTextFile(const std::string& Filename, const std::string& TextString);
    bool WriteTextFile(const std::string& Filename, const std::string& TextString);
    void AppendToTextFile(const std::string& Filename, const std::string& TextString);

    // --- runtime file numbers (-1: nothing opened; the caller closes) -------
    std::int16_t OpenOutputFile(const std::string& Filename);
    std::int16_t CreateOutputFile(const std::string& Filename);
    std::int16_t OpenFile(const std::string& Filename);
    std::int16_t OpenAppendFile(const std::string& Filename);
    std::int32_t FileSize(const std::string& Filename);
    // Why EraseFile may remove a file (platform/Removal.h).
    enum class EraseReason {
        UserDiscards, // the user asked for it to go (an overwrite the user confirmed)
        OwnFixedFile, // one of the program's own fixed files (rt::IsOwnFixedFileName)
    };
    bool EraseFile(const std::string& Filename, EraseReason Why);
    // Removes an empty folder the user asked to erase.
    bool EraseFolder(const std::string& Foldername);

    // --- opening through the shell ------------------------------------------
    std::int32_t RunFile(const std::string& Filename, const std::string& Path);
    std::int32_t RunFileWithParam(const std::string& Filename, const std::string& Param,
                                  const std::string& Path, bool Hidden);
    void RunFileHidden(const std::string& Filename, const std::string& Path);

    std::string AddForwardSlashIfMissing(const std::string& Url);
    std::string AddSlashIfMissing(const std::string& Path);
    std::string ExtractUNCShare(const std::string& StringToCheck);
    std::string ExtractUNCPath(const std::string& StringToCheck);
    std::string LastFolder(const std::string& StringToCheck);

    bool SetFileDateTime(const std::string& Filename, double TheDate);

    // --- copying ------------------------------------------------------------
    void CopyFolder(const std::string& SourceFolder, const rt::UserNamedPath& DestFolder,
                    const std::string& ExtensionList, double AfterDate);
    // 0 copied, 53 no source, 75 read-only destination, 1 system copy failed,
    // else the failure's number.
    std::int32_t CopyFileWithRetCode(const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename,
                                     CopyBar Bar = nullptr);

    std::string RemoveSlashFromEnd(const std::string& Path);

    // --- block access through file handles (positions and sizes in bytes) ---
    void API_OpenFile(const std::string& Filename, std::int32_t& FileNumber, std::int64_t& FileSize);
    void API_FileSize(std::int32_t FileNumber, std::int64_t& FileSize);
    void API_ReadFile(std::int32_t FileNumber, std::int64_t Position, std::int32_t& BlockSize,
                      std::vector<unsigned char>& Data);
    void API_CloseFile(std::int32_t FileNumber);
    void API_WriteFile(std::int32_t FileNumber, std::int64_t Position, std::int32_t& BlockSize,
                       const std::vector<unsigned char>& Data);
    void API_SetEndOfFile(std::int32_t FileNumber, std::int64_t Position);
    std::string VolumeLabel(const std::string& Drive);
    // Thousands of bytes, the fraction kept.
    double DiskFree(const std::string& Driveletter);
    double DiskSize(const std::string& Driveletter);

    std::string Combine(const std::string& Path, const std::string& PathOrFile);

    // --- events -------------------------------------------------------------
    // Raised by the chunked copy: destination, bytes done, whole length.
    std::function<void(const std::string& Filename, std::int32_t DoneSoFar, std::int32_t Total)> Progress;
    // Raised by the recursive file listings with the number of items so far.
    std::function<void(std::int32_t lCount)> Count;

private:
    // The instance's own message pacer, created on first use.
    cSHAREDDelay& Pacer() { return pacer_; }

    bool CopyFileWithProgress(const std::string& Sourcefilename, const rt::UserNamedPath& DestFilename,
                              bool UseProgress);
    // Clears what moves cut short by the end of their process left in the
    // folders of a move's source and destination.
    void RemoveDeadStaging(const std::string& Sourcefilename, const std::string& DestFilename);
    // MoveFile (over null: nothing is ever replaced) and MoveFileOver (over:
    // the one path the user confirmed may be overwritten, DestFilename).
    bool MoveFileWorker(const std::string& Sourcefilename, const std::string& DestFilename,
                        const rt::ConfirmedOverwrite* over);
    // Copies the whole of the open Source into the open Target in chunks,
    // gives it the source's permissions and date and flushes it to the disk;
    // raises the runtime failure of a read or write.
    void CopyContents(int Source, int Target, const std::string& Sourcefilename, const std::string& DestFilename,
                      bool UseProgress);
    void FillFilesWorker(const std::string& BasePath, const std::string& ValidExtensionList,
                         rt::Collection<std::string>* AllFiles, rt::Collection<cSHAREDFiletype>* AllObjects,
                         bool AfterCutoff, bool BeforeCutoff, double CutoffDate);
    void FillFilesRecursedWorker(const std::string& BasePath, const std::string& BaseFolder,
                                 const std::string& ValidExtensionList, rt::Collection<std::string>* AllFiles,
                                 rt::Collection<cSHAREDFiletype>* AllObjects, bool AfterCutoff,
                                 bool BeforeCutoff, double CutoffDate);
    static void SplitFilePosition(std::int64_t Position, std::int32_t& Low, std::int32_t& High);
    static std::int64_t JoinFilePosition(std::int32_t Low, std::int32_t High);
    std::int32_t DriveTypeOfPath(const std::string& Path);

    cSHAREDDelay pacer_; // this service's own pace of message processing
    CopyBar copyBar_; // the progress bar of the current copy
};
