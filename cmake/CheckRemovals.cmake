# Fails when an object of the programs or their libraries, other than the one
# compiled from platform/Removal.cpp (the module whose operations each say why
# a file may go), imports a function that removes a file or folder or renames
# in a way that may replace a file. What counts is what the compiler made, not
# how the call is spelled: a macro, an alias, a pointer to the function or a
# call split over lines all leave the same undefined symbol in the object,
# while a member of our own named remove, the std::remove algorithm or
# QString::remove leave none of these. Every undefined symbol is an import,
# whatever its kind: one declared weak (nm's "w" or "v") is called all the
# same where the program is linked with its definition. Refused imports (as
# nm -C shows them): unlink, unlinkat, rmdir, remove, rename, renameat,
# renameat2; QFile::remove, QFile::rename and QFile::moveToTrash (member and
# static); QDir::remove, QDir::rename, QDir::rmdir, QDir::rmpath and
# QDir::removeRecursively; remove, remove_all and rename of std::filesystem in
# any of their overloads and in the namespaces the standard libraries put them
# in. Each is named with its object. The check fails too when it reads no
# object, or an object listed is missing (the check runs after the build).
#
# The proofs that a file may be replaced for the user's word are held the same
# way (platform/UserNamedPath.h): the constructors of rt::UserNamedPath (a
# path the user named) and rt::ConfirmedOverwrite (the user's yes to
# overwriting a file), defined out of line, may be imported or defined only by
# the objects of their makers, the code that takes a path from the user; any
# other object that imports or defines one (a class that took a maker's name,
# a second definition) is named with the symbol. Copying a proof is free.
#
# A maker takes the path from the dialog the user saw only while the programs'
# interaction is the one installed, so what installs an interaction is held
# the same way. The programs' start (files/ProgramWindows.cpp, which each
# program calls before its first window) alone installs the programs' own
# (rt::SetProgramInteraction): any other object that imports it could install
# an interaction of its own, or one wrapping the programs' own, whose save
# dialog names any path without a window. The seam that replaces it
# (rt::SetInteraction) is the tests' scripted one: no object of the programs
# or their libraries imports it (the tests and benchmarks, whose objects are
# not listed, do). platform/Interaction.cpp alone defines these two and the
# interaction in use (rt::Interaction()); another definition would take
# their place.
#
# A call through syscall or a command run by system leaves no such import, so
# the sources of the programs (the folders of cmake/layers.txt) are also read
# for "syscall(" and "system(" called bare, through "::" or "std::", outside
# comments ("//" to the end of the line, "/* */" within a line) and string and
# character literals; each is named by file and line.
#
# Run as: cmake -DROOT=<source folder> -DBUILD=<build folder>
#   -DOBJECTS=<file listing the objects, one a line> -DNM=<nm> -P CheckRemovals.cmake
cmake_policy(VERSION 3.25)
foreach(setting ROOT BUILD OBJECTS NM)
  if(NOT ${setting})
    message(FATAL_ERROR "${setting} is not set")
  endif()
endforeach()
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
quirelle_read_layers(${ROOT})

set(allowed_source platform/Removal.cpp)
string(REPLACE "." "\\." allowed_object "/${allowed_source}.o$")
# The one object that installs the programs' interaction, and the one that
# defines the interaction's seams.
set(program_start_source files/ProgramWindows.cpp)
string(REPLACE "." "\\." program_start_object "/${program_start_source}.o$")
set(interaction_source platform/Interaction.cpp)
string(REPLACE "." "\\." interaction_object "/${interaction_source}.o$")
set(failures 0)

# The makers of each proof, by source.
set(proofs UserNamedPath ConfirmedOverwrite)
set(makers_UserNamedPath platform/UserNamedPath.cpp files/cSharedFileSel.cpp files/cSHAREDcDlg.cpp
    compiler/frmMain_compile.cpp)
set(makers_ConfirmedOverwrite platform/UserNamedPath.cpp collection/frmMyBooks_names.cpp)
foreach(proof IN LISTS proofs)
  set(maker_objects_${proof} "")
  foreach(source IN LISTS makers_${proof})
    string(REPLACE "." "\\." form "/${source}.o$")
    list(APPEND maker_objects_${proof} "${form}")
  endforeach()
endforeach()

# --- the objects ----------------------------------------------------------

set(refused_symbols
  "^(unlink|unlinkat|rmdir|remove|rename|renameat|renameat2)(@.*)?$"
  "^QFile::(remove|rename|moveToTrash)\\("
  "^QDir::(remove|rename|rmdir|rmpath|removeRecursively)\\("
  # libstdc++: std::filesystem::remove(...), std::experimental::filesystem::v1::...;
  # libc++: std::__1::__fs::filesystem::__remove(...).
  "^std::([A-Za-z0-9_]+::)*filesystem::([A-Za-z0-9_]+::)*(__)?(remove|remove_all|rename)\\(")
# A quick look (grep -E) for the lines worth matching one by one.
set(candidate "(unlink|rmdir|remove|rename|rmpath|Recursively|moveToTrash|UserNamedPath|ConfirmedOverwrite|SetInteraction|SetProgramInteraction|rt::Interaction\\()")
# The tests' seam that replaces the programs' interaction, the programs' own
# install, and the seams only platform/Interaction.cpp defines.
set(test_seam "^rt::SetInteraction\\(")
set(program_seam "^rt::SetProgramInteraction\\(")
set(interaction_seams "^rt::(SetInteraction|SetProgramInteraction|Interaction)\\([^)]*\\)$")
# The kinds nm gives an undefined symbol: an import, weak or not.
set(import_kinds "^[Uwv]$")

if(NOT EXISTS ${OBJECTS})
  message(FATAL_ERROR "The list of objects ${OBJECTS} is missing: configure the build first")
endif()
find_program(GREP grep REQUIRED)
file(STRINGS ${OBJECTS} listed)
list(REMOVE_DUPLICATES listed)
set(objects "")
set(others 0) # the objects other than ${allowed_source}'s
foreach(object IN LISTS listed)
  if(object STREQUAL "")
    continue()
  endif()
  cmake_path(NORMAL_PATH object)
  file(RELATIVE_PATH rel ${BUILD} ${object})
  if(NOT EXISTS ${object})
    message("${rel}: not built")
    math(EXPR failures "${failures} + 1")
  else()
    list(APPEND objects ${rel})
    if(NOT rel MATCHES "${allowed_object}")
      math(EXPR others "${others} + 1")
    endif()
  endif()
endforeach()

# nm names each object before its symbols (-A); the objects are read a batch
# at a time, by their names below BUILD, which hold no blank or colon.
while(objects)
  list(SUBLIST objects 0 200 batch)
  list(LENGTH batch taken)
  list(LENGTH objects left)
  if(left GREATER taken)
    list(SUBLIST objects ${taken} -1 objects)
  else()
    set(objects "")
  endif()
  execute_process(COMMAND ${NM} -C -A ${batch} COMMAND ${GREP} -E "${candidate}" WORKING_DIRECTORY ${BUILD}
                  RESULTS_VARIABLE codes OUTPUT_VARIABLE out ERROR_VARIABLE errors)
  list(GET codes 0 code)
  list(GET codes 1 found)
  if(NOT code EQUAL 0 OR found GREATER 1)
    message(FATAL_ERROR "${NM} could not read the objects:\n${errors}")
  endif()
  # One list element per line, the list's own separators and brackets kept
  # apart from the text first.
  string(REPLACE "[" "<open>" out "${out}")
  string(REPLACE "]" "<close>" out "${out}")
  string(REPLACE ";" "<semicolon>" out "${out}")
  string(REPLACE "\n" ";" out "${out}")
  foreach(line IN LISTS out)
    if(NOT line MATCHES "^([^ :]+): *([0-9a-fA-F]+)? ([A-Za-z]) (.+)$")
      continue()
    endif()
    set(object ${CMAKE_MATCH_1})
    set(type ${CMAKE_MATCH_3})
    set(symbol "${CMAKE_MATCH_4}")
    string(REPLACE "<semicolon>" ";" shown "${symbol}")
    string(REPLACE "<open>" "[" shown "${shown}")
    string(REPLACE "<close>" "]" shown "${shown}")
    set(imported FALSE)
    if(type MATCHES "${import_kinds}")
      set(imported TRUE)
    endif()
    if(imported AND NOT object MATCHES "${allowed_object}")
      foreach(form IN LISTS refused_symbols)
        if(symbol MATCHES "${form}")
          message("${object}: imports ${shown} outside ${allowed_source}")
          math(EXPR failures "${failures} + 1")
          break()
        endif()
      endforeach()
    endif()
    if(imported AND symbol MATCHES "${test_seam}")
      message("${object}: imports ${shown}, the tests' interaction, outside the tests")
      math(EXPR failures "${failures} + 1")
    endif()
    if(imported AND symbol MATCHES "${program_seam}" AND NOT object MATCHES "${program_start_object}")
      message("${object}: imports ${shown}, the programs' interaction, outside ${program_start_source}")
      math(EXPR failures "${failures} + 1")
    endif()
    if(NOT imported AND symbol MATCHES "${interaction_seams}" AND NOT object MATCHES "${interaction_object}")
      message("${object}: defines ${shown} outside ${interaction_source}")
      math(EXPR failures "${failures} + 1")
    endif()
    # A proof made: a constructor of its own but the copy and the move.
    foreach(proof IN LISTS proofs)
      if(NOT symbol MATCHES "^rt::${proof}::${proof}\\(" OR symbol MATCHES "\\(rt::${proof}( const)?&+\\)$")
        continue()
      endif()
      set(maker FALSE)
      foreach(form IN LISTS maker_objects_${proof})
        if(object MATCHES "${form}")
          set(maker TRUE)
        endif()
      endforeach()
      if(NOT maker)
        list(JOIN makers_${proof} ", " names)
        message("${object}: makes rt::${proof} (${shown}) outside its makers ${names}")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endwhile()
if(others EQUAL 0)
  message(FATAL_ERROR "No object but ${allowed_source}'s was read from the list in ${OBJECTS}: nothing was checked")
endif()

# --- the sources: syscall and system --------------------------------------

set(call_form "(^|[^A-Za-z0-9_.>:])(::|std::)?(syscall|system)[ \t]*\\(")
foreach(folder IN LISTS QUIRELLE_FOLDERS)
  file(GLOB_RECURSE sources ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.c)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH rel ${ROOT} ${source})
    if(rel STREQUAL allowed_source)
      continue()
    endif()
    file(STRINGS ${source} hits REGEX "(syscall|system)[ \t]*\\(")
    if(NOT hits)
      continue()
    endif()
    file(READ ${source} text)
    string(REPLACE "\\" "<backslash>" text "${text}")
    string(REPLACE "[" "<open>" text "${text}")
    string(REPLACE "]" "<close>" text "${text}")
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "\n" ";" text "${text}")
    set(number 0)
    foreach(line IN LISTS text)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "(syscall|system)")
        continue()
      endif()
      string(REGEX REPLACE "<backslash>(<backslash>|.)" "" code "${line}")
      string(REGEX REPLACE "\"[^\"]*\"" "\"\"" code "${code}")
      string(REGEX REPLACE "'[^']*'" "''" code "${code}")
      string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" " " code "${code}")
      string(REGEX REPLACE "//.*$" "" code "${code}")
      if(code MATCHES "${call_form}")
        string(REPLACE "<semicolon>" ";" shown "${line}")
        string(REPLACE "<backslash>" "\\" shown "${shown}")
        string(REPLACE "<open>" "[" shown "${shown}")
        string(REPLACE "<close>" "]" shown "${shown}")
        string(STRIP "${shown}" shown)
        message("${rel}:${number}: calls ${CMAKE_MATCH_3} outside ${allowed_source}: ${shown}")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} removal(s), rename(s), system calls or commands outside ${allowed_source}, proofs of the user's word made outside their makers, or interactions installed outside the programs' start: call its operations, which say why the file may go")
endif()
message("Every removal and rename of the ${others} objects other than ${allowed_source}'s goes through it, every proof of the user's word is made by its makers, and only the programs' start installs an interaction")
