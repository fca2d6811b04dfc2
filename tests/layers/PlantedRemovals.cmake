# The removals check refuses every object that imports a removal or a
# replacing rename, however its source spells the call, naming the object and
# the symbol, and passes objects whose look-alikes remove nothing (a member of
# our own named remove, the std::remove algorithm, QString::remove,
# QList::removeAll) and the object of platform/Removal.cpp itself. It refuses
# too every object but its makers' that makes a proof of the user's word
# (rt::UserNamedPath, rt::ConfirmedOverwrite): one whose class takes a maker's
# name to reach the constructor, one that defines the constructor again; it
# passes the makers' own objects and an object that only copies a proof. Beside
# that check it refuses every object that installs the tests' interaction
# (rt::SetInteraction), which answers a dialog nobody saw and so could make
# such a proof for any path, and passes one that installs the program's own
# (rt::SetProgramInteraction) and the object that defines the seam. It
# compiles small objects with the suite's compiler under WORK, laid out as the
# build lays out the objects of the programs, writes their list, and runs
# cmake/CheckRemovals.cmake of SOURCE over them; beside them a small source
# tree holds calls of syscall and system for the check's reading of the text.
# Run as: cmake -DSOURCE=<source folder> -DWORK=<scratch folder> -DCXX=<compiler>
#   [-DLAUNCHER=<compiler launcher>] -DQT_HEADERS=<Qt's include folder> -DNM=<nm>
#   -P PlantedRemovals.cmake
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/Planted.cmake)

set(failed FALSE)
macro(fail text)
  message("FAILED: ${text}")
  set(failed TRUE)
endmacro()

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

# Plants text as the object <name>.cpp.o of a program's library; the check
# must name it with each of the symbols listed after the text, and nothing else.
set(objects "")
set(expected "")
function(plant name text)
  compile_object(${name} "${text}")
  set(objects ${objects} ${product_objects}/${name}.cpp.o PARENT_SCOPE)
  foreach(symbol IN LISTS ARGN)
    list(APPEND expected "CMakeFiles/q_reader.dir/reader/${name}.cpp.o: imports ${symbol} outside platform/Removal.cpp")
  endforeach()
  set(expected ${expected} PARENT_SCOPE)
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

plant(lookalikes [=[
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
set(proof_plants "")
set(proof_expected "")
function(plant_proof name text proof)
  compile_object(${name} "${text}")
  set(proof_plants ${proof_plants} ${product_objects}/${name}.cpp.o PARENT_SCOPE)
  set(proof_expected ${proof_expected}
      "CMakeFiles/q_reader.dir/reader/${name}.cpp.o: makes rt::${proof} (rt::${proof}::${proof}(" PARENT_SCOPE)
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

# --- the tests' interaction installed by a product object --------------------

# A window of the program that puts a scripted interaction in place of the
# program's own, whose save dialog would then name any path without a window.
set(forged_interaction [=[
#include "platform/Interaction.h"
rt::IInteraction* Forged(rt::IInteraction& scripted) { return rt::SetInteraction(&scripted); }
]=])
plant(installs_interaction "${forged_interaction}")
string(CONCAT seam_line "CMakeFiles/q_reader.dir/reader/installs_interaction.cpp.o: imports "
       "rt::SetInteraction(rt::IInteraction*), the tests' interaction, outside the tests")
list(APPEND expected "${seam_line}")
# The program's start installs its own, and platform's object defines the seam.
compile_object(own_interaction [=[
#include "platform/Interaction.h"
void Start(rt::IInteraction& own) { rt::SetProgramInteraction(own); }
]=])
set(own_interaction_object ${product_objects}/own_interaction.cpp.o)
set(interaction_object ${build}/CMakeFiles/q_platform.dir/platform/Interaction.cpp.o)
compile_object(defines_interaction [=[
#include "platform/Interaction.h"
namespace rt {
namespace { IInteraction* installed = nullptr; }
IInteraction* SetInteraction(IInteraction* replacement)
{
    IInteraction* before = installed;
    installed = replacement;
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

# Every planted form is refused by its object and symbol, every call of
# syscall and system by its file and line, an object the build did not make
# is named, and nothing else is refused. The lines of the check come back
# with "<semicolon>" for each ";", and so are the expected ones written.
set(root ${WORK}/planted)
make_tree(${root})
write_lines(${root} reader/Planted.cpp "// the lines below" ${calls} ${call_lookalikes})
set(number 1)
foreach(line name IN ZIP_LISTS calls call_names)
  math(EXPR number "${number} + 1")
  string(STRIP "${line}" shown)
  list(APPEND expected "reader/Planted.cpp:${number}: calls ${name} outside platform/Removal.cpp: ${shown}")
endforeach()
list(APPEND expected "CMakeFiles/q_reader.dir/reader/Missing.cpp.o: not built")
run_check(${root} code lines ${objects} ${proof_plants} ${removal_object} ${product_objects}/Missing.cpp.o)
if(code EQUAL 0)
  fail("the check passed planted removals")
endif()
foreach(line IN LISTS expected)
  if(NOT line IN_LIST lines)
    fail("not refused: ${line}")
  endif()
endforeach()
# A proof's line, by its beginning: the object, the proof and its constructor.
function(proof_line_expected line result)
  set(${result} FALSE PARENT_SCOPE)
  foreach(start IN LISTS proof_expected)
    string(FIND "${line}" "${start}" at)
    if(at EQUAL 0)
      set(${result} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()
foreach(start IN LISTS proof_expected)
  set(found FALSE)
  foreach(line IN LISTS lines)
    string(FIND "${line}" "${start}" at)
    if(at EQUAL 0)
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    fail("not refused: ${start}...")
  endif()
endforeach()
foreach(line IN LISTS lines)
  if(line MATCHES ": (imports .* outside|calls .* outside|not built)" AND NOT line IN_LIST expected)
    fail("refused what removes nothing: ${line}")
  endif()
  proof_line_expected("${line}" planted_proof)
  if(line MATCHES ": makes .* outside" AND NOT planted_proof)
    fail("refused what makes no proof outside its makers: ${line}")
  endif()
endforeach()

# The object of platform/Removal.cpp, the look-alikes, and calls of syscall
# and system in platform/Removal.cpp, the tests and the benchmarks pass.
set(root ${WORK}/clean)
make_tree(${root})
write_lines(${root} platform/Removal.cpp ${calls})
write_lines(${root} reader/Planted.cpp ${call_lookalikes})
write_lines(${root} tests/reader/PlantedTest.cpp ${calls})
write_lines(${root} bench/Planted.cpp ${calls})
run_check(${root} code lines ${removal_object} ${lookalikes_object} ${dialog_object} ${copies_object}
          ${own_interaction_object} ${interaction_object})
if(NOT code EQUAL 0)
  list(JOIN lines "\n" out)
  fail("the check refused objects whose removals are all in platform/Removal.cpp, whose proofs are made by their makers and which install no tests' interaction:\n${out}")
endif()

# A list that leaves nothing to read is no pass.
foreach(listed "" ${removal_object})
  run_check(${root} code lines ${listed})
  if(code EQUAL 0)
    fail("the check passed having read no object (listed: '${listed}')")
  endif()
endforeach()

if(failed)
  message(FATAL_ERROR "The removals check let a removal, a proof made outside its makers or an install of the tests' interaction through, or refused what removes nothing")
endif()
message("The removals check refuses every planted removal, every proof made outside its makers and every install of the tests' interaction")
