# The removals check refuses every object that imports a removal or a
# replacing rename, however its source spells the call and whether it declares
# the function weak, naming the object and the symbol, and passes objects whose
# look-alikes remove nothing (a member of our own named remove, the std::remove
# algorithm, QString::remove, QList::removeAll) and the object of
# platform/Removal.cpp itself. It refuses too every object but its makers' that
# makes a proof of the user's word (rt::UserNamedPath, rt::ConfirmedOverwrite):
# one whose class takes a maker's name to reach the constructor, one that
# defines the constructor again; it passes the makers' own objects and an
# object that only copies a proof. Beside that check it refuses every object
# that installs an interaction but the programs' start: one that installs the
# tests' interaction (rt::SetInteraction, also declared weak), which answers a
# dialog nobody saw and so could make such a proof for any path, one that
# installs an interaction of its own or one wrapping the programs' own through
# rt::SetProgramInteraction, and one that defines the interaction in use again;
# it passes the programs' start (files/ProgramWindows.cpp), which installs the
# programs' own, and the object that defines the seams.
#
# Each plant is checked on its own, beside the objects that pass: the check
# must fail for it and name it, so no refusal hides behind another's failure.
# It compiles small objects with the suite's compiler under WORK, laid out as
# the build lays out the objects of the programs, writes their list, and runs
# cmake/CheckRemovals.cmake of SOURCE over them; beside them a small source
# tree holds calls of syscall and system for the check's reading of the text.
# Run as: cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<compiler>
#   [-DLAUNCHER=<compiler launcher>] -DQT_HEADERS=<Qt's include folder> -DNM=<nm>
#   -P PlantedRemovals.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Planted.cmake)

set_property(GLOBAL PROPERTY planted_failed FALSE)
function(fail text)
  message("FAILED: ${text}")
  set_property(GLOBAL PROPERTY planted_failed TRUE)
endfunction()

if(NOT LAUNCHER)
  set(LAUNCHER "")
endif()
file(REMOVE_RECURSE ${WORK})
set(build ${WORK}/build)
set(product_objects ${build}/CMakeFiles/q_reader.dir/reader)
set(removal_object ${build}/CMakeFiles/q_platform.dir/platform/Removal.cpp.o)

# Compiles text (a source) into the object ${product_objects}/<name>.cpp.o,
# or into the object given after the text.
function(compile_object name text)
  set(source ${WORK}/sources/${name}.cpp)
  set(object ${product_objects}/${name}.cpp.o)
  if(ARGN)
    set(object ${ARGN})
  endif()
  file(WRITE ${source} "${text}")
  get_filename_component(folder ${object} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  execute_process(COMMAND ${LAUNCHER} ${CXX} -std=c++20 -fPIC -I${SOURCE} -I${QT_HEADERS} -I${QT_HEADERS}/QtCore
                          -c ${source} -o ${object}
                  RESULT_VARIABLE code OUTPUT_VARIABLE errors ERROR_VARIABLE errors)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "Cannot compile the planted ${name}.cpp:\n${errors}")
  endif()
endfunction()

# The object ${product_objects}/<name>.cpp.o is a plant of its own: checked
# beside the objects that pass, it must be refused with a line beginning with
# each text of ARGN (after the object's name and ": "), and with no other.
function(expect name)
  set(lines "")
  foreach(text IN LISTS ARGN)
    list(APPEND lines "CMakeFiles/q_reader.dir/reader/${name}.cpp.o: ${text}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY planted_cases ${name})
  set_property(GLOBAL PROPERTY planted_${name} ${lines})
endfunction()

# Plants text as the object <name>.cpp.o of a program's library; the check
# must name it with each of the symbols listed after the text, and nothing else.
function(plant name text)
  compile_object(${name} "${text}")
  set(lines "")
  foreach(symbol IN LISTS ARGN)
    list(APPEND lines "imports ${symbol} outside platform/Removal.cpp")
  endforeach()
  expect(${name} ${lines})
endfunction()

# --- the C library, one object per form: each imports the same few names ---

plant(unlink_call [=[
#include <unistd.h>
int Drop(const char* path) { return ::unlink(path); }
]=] unlink)
plant(unlink_macro [=[
#include <unistd.h>
#define discard ::unlink
int Drop(const char* path) { return discard(path); }
]=] unlink)
plant(unlink_pointer [=[
#include <unistd.h>
using Dropper = int (*)(const char*);
Dropper Chosen() { auto p = &::unlink; return p; }
]=] unlink)
plant(unlink_parenthesised [=[
#include <unistd.h>
int Drop(const char* path) { return (::unlink)(path); }
]=] unlink)
plant(unlink_split [=[
#include <unistd.h>
int Drop(const char* path)
{
    return ::
        unlink
        (path);
}
]=] unlink)
plant(unlinkat [=[
#include <fcntl.h>
#include <unistd.h>
int Drop(int folder, const char* name) { return ::unlinkat(folder, name, AT_REMOVEDIR); }
]=] unlinkat)
plant(rmdir [=[
#include <unistd.h>
int Drop(const char* path) { return rmdir(path); }
]=] rmdir)
plant(remove_global [=[
#include <cstdio>
int Drop(const char* path) { return ::remove(path); }
]=] remove)
plant(remove_std [=[
#include <cstdio>
int Drop(const char* path) { return std::remove(path); }
]=] remove)
plant(rename_std [=[
#include <cstdio>
int Move(const char* from, const char* to) { return std::rename(from, to); }
]=] rename)
plant(renameat [=[
#include <cstdio>
#include <fcntl.h>
int Move(const char* from, const char* to) { return ::renameat(AT_FDCWD, from, AT_FDCWD, to); }
]=] renameat)
plant(renameat2 [=[
#include <cstdio>
#include <fcntl.h>
int Move(const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); }
]=] renameat2)
# A declaration of its own, weak: the symbol stays undefined in the object,
# and the program linked with the C library calls it.
plant(unlink_weak [=[
extern "C" int unlink(const char* path) __attribute__((weak));
int Drop(const char* path) { return unlink ? unlink(path) : -1; }
]=] unlink)

# --- Qt and std::filesystem in one object, each form its own symbol, beside
# the look-alikes of Qt, which import names of their own --------------------

plant(qt_and_filesystem [=[
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <filesystem>
#include <string>
#include <system_error>

void ThroughQt(const QString& x, const QString& d, const QString& n)
{
    QFile f(x);
    f.remove();
    QDir dir(d);
    dir.remove(n);
    QFile::moveToTrash(x);
    f.moveToTrash();
    QDir(d).removeRecursively();
    QFile::remove(n);
    QFile::rename(x, n);
    f.rename(n);
    dir.rmdir(n);
    dir.rmpath(n);
    dir.rename(x, n);
}

namespace f = std::filesystem;

void ThroughFilesystem(const std::string& p, const std::string& q)
{
    f::remove(p);
    std::error_code error;
    std::filesystem::remove(p, error);
    std::filesystem::remove_all(p);
    f::remove_all(p, error);
    std::filesystem::rename(p, q);
    f::rename(p, q, error);
}

int LookAlikes(QString& text, QList<int>& list)
{
    text.remove(QLatin1Char('x'));
    text.remove(0, 1);
    return static_cast<int>(list.removeAll(4));
}
]=]
  "QFile::remove()"
  "QDir::remove(QString const&)"
  "QFile::moveToTrash(QString const&, QString*)"
  "QFile::moveToTrash()"
  "QDir::removeRecursively()"
  "QFile::remove(QString const&)"
  "QFile::rename(QString const&, QString const&)"
  "QFile::rename(QString const&)"
  "QDir::rmdir(QString const&) const"
  "QDir::rmpath(QString const&) const"
  "QDir::rename(QString const&, QString const&)"
  # As libstdc++ names them.
  "std::filesystem::remove(std::filesystem::__cxx11::path const&)"
  "std::filesystem::remove(std::filesystem::__cxx11::path const&, std::error_code&)"
  "std::filesystem::remove_all(std::filesystem::__cxx11::path const&)"
  "std::filesystem::remove_all(std::filesystem::__cxx11::path const&, std::error_code&)"
  "std::filesystem::rename(std::filesystem::__cxx11::path const&, std::filesystem::__cxx11::path const&)"
  "std::filesystem::rename(std::filesystem::__cxx11::path const&, std::filesystem::__cxx11::path const&, std::error_code&)")

# --- an object of look-alikes only: members and functions of our own named
# remove and rename (defined elsewhere, so imported), the std::remove algorithm

compile_object(lookalikes [=[
#include <algorithm>
#include <string>
#include <vector>

class Shelf {
public:
    bool remove(int entry);
    bool rename(int entry, const std::string& title);
};
bool remove(int entry);
namespace ours {
int rename(const char* from, const char* to);
}

int Tidy(Shelf& shelf, std::vector<int>& items)
{
    shelf.remove(1);
    shelf.rename(1, "title");
    items.erase(std::remove(items.begin(), items.end(), 3), items.end());
    return remove(2) + ours::rename("a", "b");
}
]=])
set(lookalikes_object ${product_objects}/lookalikes.cpp.o)

# --- proofs of the user's word made outside their makers --------------------

# Each object below must be named as making the proof listed after it (the
# constructor's symbol as the compiler spells it follows in the line).
function(plant_proof name text proof)
  compile_object(${name} "${text}")
  expect(${name} "makes rt::${proof} (rt::${proof}::${proof}(")
endfunction()

set(forged_maker [=[
#include <string>
#include <utility>
#include "platform/UserNamedPath.h"
// A class of the reader that took the name of a dialog, a maker.
class cSharedFileSel {
public:
    static rt::UserNamedPath Forge(std::string path);
};
rt::UserNamedPath cSharedFileSel::Forge(std::string path) { return rt::UserNamedPath(std::move(path)); }
]=])
plant_proof(forged_user_named "${forged_maker}" UserNamedPath)
plant_proof(forged_confirmation [=[
#include <string>
#include "platform/UserNamedPath.h"
class frmMyBooks {
public:
    static rt::ConfirmedOverwrite Forge(const std::string& path);
};
rt::ConfirmedOverwrite frmMyBooks::Forge(const std::string& path) { return rt::ConfirmedOverwrite(path); }
]=] ConfirmedOverwrite)
plant_proof(second_definition [=[
#include <string>
#include <utility>
// The class as the header has it, and its constructor defined once more.
namespace rt {
class UserNamedPath {
public:
    explicit UserNamedPath(std::string path);
private:
    std::string path_;
};
UserNamedPath::UserNamedPath(std::string path) : path_(std::move(path)) {}
}
]=] UserNamedPath)

# --- an interaction installed outside the programs' start --------------------

# A window of the program that puts a scripted interaction in place of the
# program's own, whose save dialog would then name any path without a window;
# the same with the seam declared weak.
set(forged_interaction [=[
#include "platform/Interaction.h"
rt::IInteraction* Forged(rt::IInteraction& scripted) { return rt::SetInteraction(&scripted); }
]=])
set(seam_refused "imports rt::SetInteraction(rt::IInteraction*), the tests' interaction, outside the tests")
compile_object(installs_interaction "${forged_interaction}")
expect(installs_interaction "${seam_refused}")
compile_object(installs_interaction_weak [=[
#include "platform/Interaction.h"
namespace rt {
IInteraction* SetInteraction(IInteraction* replacement) __attribute__((weak));
}
rt::IInteraction* Forged(rt::IInteraction& scripted) { return rt::SetInteraction(&scripted); }
]=])
expect(installs_interaction_weak "${seam_refused}")
# A window that installs an interaction of its own as the programs' one, and
# one that installs a wrapper of the programs' own which answers every save
# dialog itself.
set(own_refused
    "imports rt::SetProgramInteraction(rt::IInteraction&), the programs' interaction, outside files/ProgramWindows.cpp")
compile_object(installs_own_interaction [=[
#include "platform/Interaction.h"
void Replace(rt::IInteraction& scripted) { rt::SetProgramInteraction(scripted); }
]=])
expect(installs_own_interaction "${own_refused}")
compile_object(wraps_program_interaction [=[
#include "platform/Interaction.h"
#include "platform/QtInteraction.h"
namespace {
class Wrapper : public rt::IInteraction {
public:
    rt::IInteraction& own = rt::QtInteraction();
    int MsgBox(const std::string& p, int s, const std::string& t) override { return own.MsgBox(p, s, t); }
    std::string InputBox(const std::string& p, const std::string& t, const std::string& d) override
    {
        return own.InputBox(p, t, d);
    }
    rt::FileDialogResult OpenFile(const rt::FileDialogRequest& r) override { return own.OpenFile(r); }
    rt::FileDialogResult SaveFile(const rt::FileDialogRequest&) override { return {true, {"/home/user/notes.txt"}, 1}; }
    std::string ChooseFolder(const std::string& t, const std::string& f) override { return own.ChooseFolder(t, f); }
    rt::ColorResult ChooseColor(rt::ColorRequest& r) override { return own.ChooseColor(r); }
    rt::FontResult ChooseFont(const rt::FontRequest& r) override { return own.ChooseFont(r); }
    bool PrintDialog(rt::PrintSettings& s) override { return own.PrintDialog(s); }
    bool PageSetupDialog(rt::PageSetupSettings& s) override { return own.PageSetupDialog(s); }
    int ShowModal(QDialog& d) override { return own.ShowModal(d); }
    bool OpenUrl(const std::string& a, std::function<void()> f) override { return own.OpenUrl(a, f); }
    bool OpenLocal(const std::string& p, std::function<void()> f) override { return own.OpenLocal(p, f); }
};
}
void Wrap()
{
    static Wrapper wrapper;
    rt::SetProgramInteraction(wrapper);
}
]=])
expect(wraps_program_interaction "${own_refused}")
# A second definition of the interaction in use.
compile_object(defines_interaction_again [=[
#include "platform/Interaction.h"
namespace rt {
IInteraction& Interaction()
{
    static IInteraction* scripted = nullptr;
    return *scripted;
}
}
]=])
expect(defines_interaction_again "defines rt::Interaction() outside platform/Interaction.cpp")

# The programs' start installs their own, and platform's object defines the
# seams.
set(program_start_object ${build}/CMakeFiles/q_files_widgets.dir/files/ProgramWindows.cpp.o)
compile_object(program_start [=[
#include "platform/Interaction.h"
void InstallProgramWindows(rt::IInteraction& own) { rt::SetProgramInteraction(own); }
]=] ${program_start_object})
set(interaction_object ${build}/CMakeFiles/q_platform.dir/platform/Interaction.cpp.o)
compile_object(defines_interaction [=[
#include "platform/Interaction.h"
namespace rt {
namespace { IInteraction* own = nullptr; IInteraction* installed = nullptr; }
IInteraction& Interaction() { return *installed; }
void SetProgramInteraction(IInteraction& programs) { own = installed = &programs; }
IInteraction* SetInteraction(IInteraction* replacement)
{
    IInteraction* before = installed;
    installed = replacement ? replacement : own;
    return before;
}
}
]=] ${interaction_object})

# The dialog's own object makes one, and an object that copies a proof and
# names a file within the folder it names makes none.
set(dialog_object ${build}/CMakeFiles/q_files_widgets.dir/files/cSharedFileSel.cpp.o)
compile_object(dialog "${forged_maker}" ${dialog_object})
compile_object(copies [=[
#include <optional>
#include <string>
#include "platform/UserNamedPath.h"
std::optional<rt::UserNamedPath> Keep(const rt::UserNamedPath& named, std::optional<rt::UserNamedPath>& kept)
{
    kept = named;
    rt::UserNamedPath copy = named;
    return copy.Within("book.txt");
}
]=])
set(copies_object ${product_objects}/copies.cpp.o)

# The object of platform/Removal.cpp imports every form and is let through.
get_filename_component(folder ${removal_object} DIRECTORY)
file(MAKE_DIRECTORY ${folder})
file(COPY_FILE ${product_objects}/qt_and_filesystem.cpp.o ${removal_object})

# --- syscall and system in the sources --------------------------------------

set(calls
    "    syscall(SYS_unlink, path.c_str())<semicolon>"
    "    ::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, 0)<semicolon>"
    "    std::system(\"rm -rf folder\")<semicolon>"
    "    if (system (command.c_str()) != 0) return<semicolon>")
set(call_names syscall syscall system system)
set(call_lookalikes
    "    locale = QLocale::system()<semicolon>"
    "    large = font->system() || ecosystem(1)<semicolon>"
    "    Log(\"system(rm) is refused\")<semicolon>"
    "    // syscall(SYS_unlink, path) is left to platform/Removal.cpp"
    "    x = 1<semicolon> /* never system(\"rm\") here */")

# Writes lines into file under root, with ";" for each "<semicolon>".
function(write_lines root file)
  list(JOIN ARGN "\n" text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  file(WRITE ${root}/${file} "${text}\n")
endfunction()

# Runs the check over the objects of ARGN and the source tree root; its
# result and the lines it wrote come back.
function(run_check root result lines)
  list(JOIN ARGN "\n" listed)
  file(WRITE ${WORK}/objects.txt "${listed}\n")
  run_check_script(CheckRemovals.cmake ${root} code out
                   -DBUILD=${build} -DOBJECTS=${WORK}/objects.txt -DNM=${NM})
  set(${result} ${code} PARENT_SCOPE)
  set(${lines} "${out}" PARENT_SCOPE)
endfunction()

# The objects that pass: the object of platform/Removal.cpp, the look-alikes,
# a maker's object, one that copies a proof, the programs' start and the
# object that defines the interaction's seams; with them, calls of syscall
# and system in platform/Removal.cpp, the tests and the benchmarks pass.
set(clean_objects ${removal_object} ${lookalikes_object} ${dialog_object} ${copies_object} ${program_start_object}
    ${interaction_object})
set(clean_root ${WORK}/clean)
make_tree(${clean_root})
write_lines(${clean_root} platform/Removal.cpp ${calls})
write_lines(${clean_root} reader/Planted.cpp ${call_lookalikes})
write_lines(${clean_root} tests/reader/PlantedTest.cpp ${calls})
write_lines(${clean_root} bench/Planted.cpp ${calls})
run_check(${clean_root} code lines ${clean_objects})
if(NOT code EQUAL 0)
  list(JOIN lines "\n" out)
  fail("the check refused objects whose removals are all in platform/Removal.cpp, whose proofs are made by their makers and which install no interaction but the programs' start:\n${out}")
endif()

# Runs the check over the source tree root and the objects of ARGN, beside
# the objects that pass: it must fail (what names the plant) with a line
# beginning with each of the texts listed in the variable named wanted, and
# refuse nothing else. The lines of the check come back with "<semicolon>"
# for each ";", and so are the expected ones written.
function(check_refused what root wanted)
  run_check(${root} code lines ${ARGN} ${clean_objects})
  if(code EQUAL 0)
    fail("the check passed ${what}")
  endif()
  set(met "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES ": (imports .* outside|calls .* outside|makes .* outside|defines .* outside|not built)")
      continue()
    endif()
    set(found FALSE)
    foreach(start IN LISTS ${wanted})
      string(FIND "${line}" "${start}" at)
      if(at EQUAL 0)
        set(found TRUE)
        list(APPEND met "${start}")
      endif()
    endforeach()
    if(NOT found)
      fail("refused beside ${what}: ${line}")
    endif()
  endforeach()
  foreach(start IN LISTS ${wanted})
    if(NOT start IN_LIST met)
      fail("not refused: ${start}")
    endif()
  endforeach()
endfunction()

# Each plant on its own.
get_property(cases GLOBAL PROPERTY planted_cases)
foreach(name IN LISTS cases)
  get_property(expected GLOBAL PROPERTY planted_${name})
  check_refused("the planted ${name}.cpp.o" ${clean_root} expected ${product_objects}/${name}.cpp.o)
endforeach()

# Every call of syscall and system, by its file and line.
set(root ${WORK}/planted)
make_tree(${root})
write_lines(${root} reader/Planted.cpp "// the lines below" ${calls} ${call_lookalikes})
set(expected "")
set(number 1)
foreach(line name IN ZIP_LISTS calls call_names)
  math(EXPR number "${number} + 1")
  string(STRIP "${line}" shown)
  list(APPEND expected "reader/Planted.cpp:${number}: calls ${name} outside platform/Removal.cpp: ${shown}")
endforeach()
check_refused("planted calls of syscall and system" ${root} expected)

# An object the build did not make.
set(expected "CMakeFiles/q_reader.dir/reader/Missing.cpp.o: not built")
check_refused("a missing object" ${clean_root} expected ${product_objects}/Missing.cpp.o)

# A list that leaves nothing to read is no pass.
foreach(listed "" ${removal_object})
  run_check(${clean_root} code lines ${listed})
  if(code EQUAL 0)
    fail("the check passed having read no object (listed: '${listed}')")
  endif()
endforeach()

get_property(failed GLOBAL PROPERTY planted_failed)
if(failed)
  message(FATAL_ERROR "The removals check let a removal, a proof made outside its makers or an interaction installed outside the programs' start through, or refused what does none of these")
endif()
message("The removals check refuses each planted removal, proof made outside its makers and interaction installed outside the programs' start on its own")
